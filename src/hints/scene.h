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

// What every rule reads: the text, the finding, what the parser knew at the
// fault, and the finding's token as offsets into the text.
struct Scene {
  const Text& text;
  Tokens& tokens;  // shared by the findings of the check
  const Finding& finding;
  const FaultFacts& fault;  // the parser's facts for the error; empty for a warning
  Token token;              // the token at fault

  std::string_view TokenText() const {
    return text.bytes.substr(token.begin, token.end - token.begin);
  }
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
  return after && (Is(s.text.bytes, *after, symBecomes) || Is(s.text.bytes, *after, symEql));
}

// A rule looks at one kind of finding and returns whether it applies; the
// first rule of a finding's code that applies gives the finding's hints.
using Rule = bool (*)(const Scene&, HintList&);

}  // namespace hinting
