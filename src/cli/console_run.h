// The console form's run on the command line: the check of one file, its
// text written to standard output, and the wait for Enter at a terminal;
// and the same run on a source in memory, for tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Checks the file at `path` (standard input for the empty path), writes the
// console text to standard output, at once on a terminal and else when the
// run ends, waits for Enter when standard input is a terminal, and returns
// the exit status.
int RunConsole(const std::string& path, std::string_view program);

// A check of `source` in memory in the console form, as the command line
// would check a file holding it (with nobody at a terminal to wait for);
// `block` as for CheckText.
struct CheckOutcome {
  int exitStatus;
  std::string output;  // every byte the run writes to standard output
};
CheckOutcome CheckSource(std::string_view source, std::string_view program = "parser",
                         std::size_t block = 0);
