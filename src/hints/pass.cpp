#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "hints.h"
#include "hints/rules.h"

// The pass: the table of rules by finding code, and the one walk over a
// check's findings. Every rule looks at one kind of finding and gives a hint
// only when the finding and the text show the cause beyond doubt; where they
// do not, it gives none. The pass runs once, after the check, so nothing here is on
// the checker's path; but it follows a failed check at once, as the language
// server publishes it, so it reads the text from its start once for all the
// findings, and compares names in place.

namespace hinting {
namespace {

// Each code's rules, tried in order: the first that applies wins.
constexpr Rule kE0[] = {ByteOrderMark, QuoteCharacter, BangForNotEqual, CommentInBraces, LogicOfC,
                        CharacterShown};
constexpr Rule kE1[] = {
    NameCutShort, HexadecimalOfC, DecimalFraction, NumberBeforeName, CommentOfC,
    RelationOfOtherLanguages, AssignmentOfC, LogicWord, CommentNeverClosed, FileEndsEarly,
    EqualsForAssignment, BecomesWithBlank, BecomesInConstant, AnglesForNotEqual,
    SignAfterOperator, SignedConstant, ElseWithoutEnd, SemicolonBeforeElse, ElseIfAfterElse,
    MisspeltKeyword, KeywordTakenForName, KeywordAsName, TypeInDeclaration, BeginForgotten,
    DeclarationAfterBegin, ProcedureParentheses, ThenOrDoMissing, EndPunctuation, EndMissing,
    SemicolonMissing, VariableHidesCall, FileEndsHere};
constexpr Rule kE3[] = {ProcedureEndName};
constexpr Rule kE4[] = {NameCutShort,         ModuleNameUsed, DeclaredOutOfSight,
                        WordOfOtherLanguages, NotWord,        NameMisspelt};
constexpr Rule kE5[] = {NameHidden, ProcedureAsValue};
constexpr Rule kE8[] = {NameHidden, ConstantAssigned};
constexpr Rule kL1[] = {LiteralTooLarge};
constexpr Rule kF5[] = {NestedTooDeeply};
constexpr Rule kW1[] = {ModuleEndName};
constexpr Rule kW2[] = {CodeAfterEnd};

struct RulesOf {
  std::string_view code;
  std::span<const Rule> rules;
};

constexpr RulesOf kRuleTable[] = {{"E0", kE0}, {"E1", kE1}, {"E3", kE3}, {"E4", kE4}, {"E5", kE5},
                                  {"E8", kE8}, {"L1", kL1}, {"F5", kF5}, {"W1", kW1}, {"W2", kW2}};

void HintFinding(const Text& text, TextTokens& tokens, const FaultFacts& fault, Finding& finding) {
  const auto entry = std::find_if(std::begin(kRuleTable), std::end(kRuleTable),
                                  [&](const RulesOf& r) { return r.code == finding.code; });
  if (entry == std::end(kRuleTable)) return;
  if (!finding.span) return;  // every rule reads the token at fault
  const ScannedToken token{text.Offset(finding.span->start), text.Offset(finding.span->end)};
  const Scene scene{text, tokens, finding, fault, token};
  for (const Rule rule : entry->rules)
    if (rule(scene, finding.hints)) return;
}

}  // namespace
}  // namespace hinting

bool OneEditApart(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() - b.size() > 1) return false;
  std::size_t i = 0;
  while (i < b.size() && hinting::SameLetter(a[i], b[i])) ++i;
  if (i == b.size()) return a.size() != b.size();          // equal unless one is longer
  const std::size_t skipB = a.size() == b.size() ? 1 : 0;  // replace, or delete from a
  if (hinting::EqualFolded(a.substr(i + 1), b.substr(i + skipB))) return true;
  // Two neighbouring letters swapped: a slip of the fingers, as common as one
  // letter wrong.
  return a.size() == b.size() && i + 1 < a.size() && hinting::SameLetter(a[i], b[i + 1]) &&
         hinting::SameLetter(a[i + 1], b[i]) &&
         hinting::EqualFolded(a.substr(i + 2), b.substr(i + 2));
}

void AddHints(CheckResult& result, std::string_view source) {
  TextTokens tokens(source);
  AddHints(result, tokens);
}

void AddHints(CheckResult& result, TextTokens& tokens) {
  if (result.findings.empty()) return;
  const hinting::Text text(tokens.Text(), tokens);
  const FaultFacts none;
  // The first error and the warnings before it: the parser's facts are those
  // of the first error, and later errors come after recovery.
  const Finding* error = result.Error();
  for (Finding& finding : result.findings) {
    hinting::HintFinding(text, tokens, &finding == error ? result.fault : none, finding);
    if (&finding == error) break;
  }
}
