// Hints: a short sentence on the likely cause of a finding, for the forms
// that show more than the console line (GNU, JSON, the language server, the
// browser page). A pass of its own that runs after the check has ended, on
// the finished result and the source text, so that a clean check and the
// console form never pay for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rescan.h"
#include "result.h"

// Attaches hints to the findings of `result` (its first error and the warnings
// before it), read against `source`, the checked text, and
// the facts the parser recorded at the error (`result.fault`). A hint is
// given only where the finding and the text show its cause; most findings
// get none.
void AddHints(CheckResult& result, std::string_view source);

// The same with the tokens of the source read so far, as the run has them
// from the fault's record.
void AddHints(CheckResult& result, TextTokens& tokens);

// Whether `a` and `b` differ by exactly one inserted, deleted or replaced
// character, or by two neighbouring characters swapped, letter case aside.
bool OneEditApart(std::string_view a, std::string_view b);
