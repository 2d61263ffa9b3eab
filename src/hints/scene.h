// What every rule reads, and the shape of a rule.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "hints/text.h"
#include "result.h"

namespace hinting {

// ---- The finding at hand ----------------------------------------------------

using Construct = FaultFacts::Construct;

// What may start a factor, as the parser expects it.
constexpr TSymbol kFactorStart[] = {symIdent, symNumber, symLParen};

inline bool StartsFactor(TSymbol k) {
  return std::find(std::begin(kFactorStart), std::end(kFactorStart), k) != std::end(kFactorStart);
}

// The kinds that end a statement.
inline bool EndsStatement(TSymbol k) {
  return k == symSemicolon || k == symEnd || k == symElse || k == symElseIf || k == symNone;
}

// A construct with the offset of its opening keyword.
struct Opened {
  Construct kind;
  std::size_t keyword;
};

// An END and the construct it closed.
struct Closing {
  std::size_t end;  // the END's offset
  Opened closed;
};

// The constructs open before a token (outermost first), the
// statement that the innermost was in the middle of, and the ENDs right
// before the token (only ';' between them), with what each closed.
struct Outline {
  std::vector<Opened> open;
  std::vector<Closing> lastEnds;  // in the order of the text
  // Where the last statement of the innermost construct's body starts, if
  // that token stands in that body.
  std::optional<std::size_t> statementStart;
};

// What every rule reads: the text, the finding, what the parser knew at the
// fault, and the finding's token as offsets into the text.
struct Scene {
  const Text& text;
  TextTokens& tokens;  // shared by the findings of the check
  const Finding& finding;
  const FaultFacts& fault;  // the parser's facts for the error; empty for a warning
  ScannedToken token;              // the token at fault
  // The outline before the token at fault, once a rule has asked for it
  // (OutlineBefore, hints/structure.h).
  mutable std::optional<Outline> outlineAtFault = std::nullopt;

  std::string_view TokenText() const { return TextOf(token); }
  // The text of token `t`, as the student wrote it.
  std::string_view TextOf(ScannedToken t) const { return text.bytes.substr(t.begin, t.end - t.begin); }
  // Whether the parser expected exactly the kinds `expected`, in order.
  bool ExpectedIs(std::span<const TSymbol> expected) const {
    return std::equal(fault.expected.begin(), fault.expected.end(), expected.begin(),
                      expected.end());
  }
  bool ExpectedIs(std::initializer_list<TSymbol> expected) const {
    return ExpectedIs(std::span<const TSymbol>(expected.begin(), expected.size()));
  }
  // Whether the parser expected something and found a token of kind `found`.
  bool Found(TSymbol found) const { return !fault.expected.empty() && fault.found == found; }
  bool Expects(std::initializer_list<TSymbol> expected, TSymbol found) const {
    return ExpectedIs(expected) && Found(found);
  }
  // The innermost construct open at the fault, if any.
  std::optional<Construct> Innermost() const {
    if (fault.open.empty()) return std::nullopt;
    return fault.open.front().kind;
  }
};

using HintList = std::vector<Hint>;

// Whether ":=" or "=" follows the token at fault: a name there is assigned
// to (or meant to be), so it is no keyword and no call.
inline bool AssignedTo(const Scene& s) {
  const auto after = NextToken(s.text.bytes, s.token.end);
  return after && (after->kind == symBecomes || after->kind == symEql);
}

// A rule looks at one kind of finding and returns whether it applies; the
// first rule of a finding's code that applies gives the finding's hints.
using Rule = bool (*)(const Scene&, HintList&);

}  // namespace hinting

namespace hinting {

// Whether keyword `k` can stand right before a token of kind `next`
// (symNone: the text ends there), with `innermost` the construct open
// there, as the grammar reads it: a slip is offered a keyword only where
// that keyword can stand as written, so a name standing alone is no WRITE,
// IF or WHILE, which need a value after them, and an END must have
// something to close that what follows fits.
inline bool KeywordMayPrecede(TSymbol k, TSymbol next, std::optional<Construct> innermost) {
  static constexpr TSymbol kValueStart[] = {symIdent, symNumber, symLParen, symPlus, symMinus};
  static constexpr TSymbol kSequenceStart[] = {symIdent, symSemicolon, symBegin, symIf,
                                               symWhile, symWrite,     symEnd};
  static constexpr TSymbol kName[] = {symIdent};
  const auto among = [next](std::span<const TSymbol> kinds) {
    return std::find(kinds.begin(), kinds.end(), next) != kinds.end();
  };
  const bool statementOpen = innermost == Construct::Block || innermost == Construct::ThenBranch ||
                             innermost == Construct::ElseBranch ||
                             innermost == Construct::WhileBody;
  switch (k) {
    case symIf: case symElseIf: case symWhile: case symWrite: return among(kValueStart);
    // An empty body of the module or a procedure may be meant; an empty
    // block statement is no one's intent.
    case symBegin:
      return among(kSequenceStart) && (next != symEnd || innermost == Construct::ModuleHead ||
                                       innermost == Construct::ProcedureHead);
    case symThen: case symDo: case symElse: return among(kSequenceStart);
    case symEnd:
      // The END of the module or a procedure takes its name; a statement's
      // END is followed by what may follow a statement.
      if (next == symIdent)
        return innermost == Construct::ModuleBody || innermost == Construct::ProcedureBody;
      if (next == symElse || next == symElseIf) return innermost == Construct::ThenBranch;
      return (next == symSemicolon || next == symEnd) && statementOpen;
    case symVar: case symConst: case symProcedure: case symModule: return among(kName);
    default: return false;
  }
}

// The kind of the token after the token at fault; symNone at the text's end.
inline TSymbol KindAfter(const Scene& s) {
  const auto after = NextToken(s.text.bytes, s.token.end);
  return after ? after->kind : symNone;
}

// The innermost construct open before the token at `at`, as its keywords
// show it; also for the findings that the parser did not record (a
// character that the scanner stopped at).
inline std::optional<Construct> OpenAt(const Scene& s, std::size_t at) {
  if (s.fault.recorded) return s.Innermost();
  ConstructOutline outline;
  for (const ScannedToken& t : s.tokens.Before(at)) outline.Take(t.kind, t.begin);
  return outline.Innermost();
}

inline bool InCondition(std::optional<Construct> c) {
  return c == Construct::IfCondition || c == Construct::WhileCondition;
}


}  // namespace hinting
