// The constructs open where a check stopped, for the fault's record.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "result.h"
#include "symbols.h"

// The constructs open in a correct beginning of a module, kept as its tokens
// are taken one by one: the keywords alone show them.
struct ConstructOutline {
  std::vector<FaultFacts::Open> open;  // outermost first
  // What an END taken last closed; none after any other token.
  std::optional<FaultFacts::Construct> closedBefore;

  // Takes a token of kind `sym` that starts at `at`; a keyword that opens a
  // construct gives it that place.
  void Take(TSymbol sym, Position at = {});
  std::optional<FaultFacts::Construct> Innermost() const {
    if (open.empty()) return std::nullopt;
    return open.back().kind;
  }
};

// Fills in `fault.open` and `fault.closedBefore` for the token at fault,
// which starts at `at` in `text`, the checked source. Runs the scanner
// again over the text before that token, which the check read without an
// error: its keywords alone show which constructs are open there. Runs only
// after a check has ended (it uses the scanner's state), and only for a
// fault the parser recorded.
void NoteOpenConstructs(FaultFacts& fault, std::string_view text, Position at);
