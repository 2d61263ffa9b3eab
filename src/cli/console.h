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
