// The driver: the run sequence of one check, its success line and the
// failure report, for the command line and for callers in the same process.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kSuccessLine =
    "Done, no syntax errors detected...";

// The outcome of a check run in memory.
struct CheckOutcome {
  int exitStatus;
  std::string output;  // every byte the run wrote to standard output
};

// Checks `source` as the command line would check a file holding it, with
// `input` as standard input for the wait for Enter and `module` as the
// program's name in a failure report; the source is handed over
// `sourceBlock` bytes at a time, as a file is read in blocks (0: all at
// once). Touches no process stream and never ends the process.
CheckOutcome CheckSource(std::string_view source, std::string_view input = {},
                         std::string_view module = "parser", std::size_t sourceBlock = 0);

// The whole program: checks the file named by argument 1 (standard input if
// there is none, or it is empty) and returns the exit status.
int RunCommandLine(int argc, char** argv);

// The failure report's text: "Exception <kind> in Modul <module> bei
// <address>.", a line feed and the message with its closing period, cut at
// 1024 characters.
struct Failure;
std::string FailureReport(const Failure& failure, std::string_view module);
