// The output forms of the command line beside the console form: each
// renders one file's result and nothing else.
#pragma once

#include <string>
#include <string_view>

#include "result.h"

// The GNU form: a line "FILE:LINE:COLUMN: error: MESSAGE" (or "warning:")
// per finding, a "FILE:LINE:COLUMN: note: HINT" line after it per hint, and
// "FILE: error: MESSAGE" for a failure without a position. Line feeds end
// the lines; a clean file without warnings gives nothing.
std::string GnuText(const CheckResult& result, std::string_view file);

// The JSON form: one object on one line (JSON Lines), ending in a line feed.
std::string JsonLine(const CheckResult& result, std::string_view file);
