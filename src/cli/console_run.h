// The console form's run on the command line: the check of one file, its
// text written to standard output, and the wait for Enter at a terminal.
#pragma once

#include <string>
#include <string_view>

// Checks the file at `path` (standard input for the empty path), writes the
// console text to standard output, at once on a terminal and else when the
// run ends, waits for Enter when standard input is a terminal, and returns
// the exit status.
int RunConsole(const std::string& path, std::string_view program);
