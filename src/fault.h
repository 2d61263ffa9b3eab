// The constructs open where a check stopped, for the fault's record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "rescan.h"
#include "result.h"
#include "symbols.h"

// The parser's restart for a fault (FaultFacts::Restart), if it gave one
// and `tokens`' text starts there a token of a kind the parser can note
// (else it is not the text checked).
const FaultFacts::Restart* RestartOf(const FaultFacts& fault, TextTokens& tokens);

// The constructs open in a correct beginning of a module, kept as its tokens
// are taken one by one: the keywords alone show them.
struct ConstructOutline {
  ConstructOutline() = default;
  // The outline just before the restart's token: the constructs it holds open.
  explicit ConstructOutline(const FaultFacts::Restart& restart);

  std::vector<FaultFacts::Open> open;  // outermost first; places not filled in
  std::vector<std::size_t> offsets;    // the byte offset of each one's keyword
  // What an END taken last closed; none after any other token.
  std::optional<FaultFacts::Construct> closedBefore;

  // Takes a token of kind `sym` that starts at byte `at`; a keyword that
  // opens a construct gives it that offset. Most tokens are no such
  // keyword: they only clear closedBefore, here, in the caller's loop.
  void Take(TSymbol sym, std::size_t at = 0) {
    closedBefore.reset();
    if (sym >= symProcedure) TakeKeyword(sym, at);  // no kind below PROCEDURE opens or closes one
  }
  std::optional<FaultFacts::Construct> Innermost() const {
    if (open.empty()) return std::nullopt;
    return open.back().kind;
  }

 private:
  void TakeKeyword(TSymbol sym, std::size_t at);
};

// The construct `kind` turns into at its BEGIN, THEN or DO, as the table of
// keywords has it: where a statement stands inside it. `kind` itself where
// none turns it.
FaultFacts::Construct InBody(FaultFacts::Construct kind);

// Fills in `fault.open` and `fault.closedBefore` for the token at fault,
// which starts at `at` in `text`, the checked source. Runs the scanner
// again over the text before that token from the parser's restart (else
// from the text's start), which the check read without an error: its
// keywords alone show which constructs are open there. Runs only
// after a check has ended (it uses the scanner's state), and only for a
// fault the parser recorded.
void NoteOpenConstructs(FaultFacts& fault, TextTokens& tokens, Position at);
