// The console form: the exact text of a run as the checker has always
// written it, every line ended by a carriage return and a line feed.
#pragma once

#include <string>
#include <string_view>

#include "result.h"

inline constexpr std::string_view kSuccessLine = "Done, no syntax errors detected...";

// The console text of `result`: its warnings, then the success line, the
// diagnostic line or the two-line failure report naming `program`.
std::string ConsoleText(const CheckResult& result, std::string_view program = "parser");

// The console form's exit status: 1 after a failure report, else 0.
int ConsoleStatus(const CheckResult& result);

// The failure report's text: "Exception <kind> in Modul <program> bei
// <address>.", a line feed and the message with its closing period, cut at
// 1024 characters.
std::string FailureReport(const Failure& failure, std::string_view program);

// A check of `source` in memory in the console form, as the command line
// would check a file holding it (with nobody at a terminal to wait for);
// `block` as for CheckText.
struct CheckOutcome {
  int exitStatus;
  std::string output;  // every byte the run writes to standard output
};
CheckOutcome CheckSource(std::string_view source, std::string_view program = "parser",
                         std::size_t block = 0);

// A closed standard descriptor would be handed out again by the next open,
// so that a source file would pose as standard input or output: its slot is
// filled with /dev/null, and false says that it was closed.
bool ReserveStandardFd(int fd);

// Writes all of `bytes` to `fd`; false if any of it could not be written.
bool WriteAll(int fd, std::string_view bytes);

// The console run of the command line: checks the file at `path` (standard
// input for the empty path), writes the console text to standard output, at
// once on a terminal and else when the run ends, waits for Enter when
// standard input is a terminal, and returns the exit status.
int RunConsole(const std::string& path, std::string_view program);
