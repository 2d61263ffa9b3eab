// The constructs open where a check stopped, for the fault's record.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "rescan.h"
#include "result.h"
#include "symbols.h"

// The parser's restart for a fault (FaultFacts::Restart) as offsets into
// `tokens`' text: where a reading may start, the keywords of the module and
// the procedures open there, outermost first, and whether the innermost of
// them is in its body. None where the parser gave none, or where the text
// does not start there a token the parser could have started at (it is
// not the text checked).
struct RestartPoint {
  std::size_t at;
  std::vector<std::size_t> units;
  bool inBody;
};
std::optional<RestartPoint> RestartOf(const FaultFacts& fault, TextTokens& tokens);

// The constructs open in a correct beginning of a module, kept as its tokens
// are taken one by one: the keywords alone show them.
struct ConstructOutline {
  ConstructOutline() = default;
  // The outline just before the restart's token: the headings of the
  // module and the procedures around it are open, and the innermost unit's
  // body, where the restart is a statement of it.
  explicit ConstructOutline(const RestartPoint& restart);

  std::vector<FaultFacts::Open> open;  // outermost first; places not filled in
  std::vector<std::size_t> offsets;    // the byte offset of each one's keyword
  // What an END taken last closed; none after any other token.
  std::optional<FaultFacts::Construct> closedBefore;

  // Takes a token of kind `sym` that starts at byte `at`; a keyword that
  // opens a construct gives it that offset.
  void Take(TSymbol sym, std::size_t at = 0);
  std::optional<FaultFacts::Construct> Innermost() const {
    if (open.empty()) return std::nullopt;
    return open.back().kind;
  }
};

// Fills in `fault.open` and `fault.closedBefore` for the token at fault,
// which starts at `at` in `text`, the checked source. Runs the scanner
// again over the text before that token from the parser's restart (else
// from the text's start), which the check read without an error: its
// keywords alone show which constructs are open there. Runs only
// after a check has ended (it uses the scanner's state), and only for a
// fault the parser recorded.
void NoteOpenConstructs(FaultFacts& fault, TextTokens& tokens, Position at);
