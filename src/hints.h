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

#include "result.h"

// What the parser saw at the error that the text alone does not tell. Filled
// in on the parser's error path only, and only when hints are asked for.
struct HintContext {
  // A declared name and what it names, as the identifier table holds it.
  struct Name {
    enum Kind : std::uint8_t { Constant, Variable, Procedure };
    std::string name;  // upper case
    Kind kind;
  };
  // The names visible where an "Unknown Identifier" was found.
  std::vector<Name> visibleNames;
};

// Attaches hints to the findings of `result` (its first error and the
// warnings before it), read against `source`, the checked text. A
// hint is given only where the finding and the text show its cause; most
// findings get none.
void AddHints(CheckResult& result, std::string_view source,
              const HintContext& context = {});

// Whether `a` and `b` differ by exactly one inserted, deleted or replaced
// character, letter case aside.
bool OneEditApart(std::string_view a, std::string_view b);
