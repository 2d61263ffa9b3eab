// The console form: the exact text of a run as the checker has always
// written it, every line ended by a carriage return and a line feed. Text
// from a result only; the command line's run of it, with the process's own
// descriptors, and the same run on a source in memory are in console_run.h.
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
