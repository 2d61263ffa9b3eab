#include <algorithm>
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

struct RulesOf {
  std::string_view code;
  std::vector<Rule> rules;  // tried in order; the first that applies wins
};

const std::vector<RulesOf>& RuleTable() {
  static const std::vector<RulesOf> table = {
      {"E0",
       {ByteOrderMark, QuoteCharacter, BangForNotEqual, CommentInBraces, LogicOfC,
        CharacterShown}},
      {"E1",
       {NameCutShort, HexadecimalOfC, DecimalFraction, NumberBeforeName, CommentOfC,
        RelationOfOtherLanguages, AssignmentOfC, LogicWord, CommentNeverClosed, FileEndsEarly,
        EqualsForAssignment, BecomesWithBlank, BecomesInConstant, AnglesForNotEqual,
        SignAfterOperator, SignedConstant, ElseWithoutEnd, SemicolonBeforeElse, ElseIfAfterElse,
        MisspeltKeyword, KeywordTakenForName, KeywordAsName, TypeInDeclaration, BeginForgotten,
        DeclarationAfterBegin, ProcedureParentheses, ThenOrDoMissing, EndPunctuation, EndMissing,
        SemicolonMissing, VariableHidesCall, FileEndsHere}},
      {"E3", {ProcedureEndName}},
      {"E4",
       {NameCutShort, ModuleNameUsed, DeclaredOutOfSight, WordOfOtherLanguages, NotWord,
        NameMisspelt}},
      {"E5", {NameHidden, ProcedureAsValue}},
      {"E8", {NameHidden, ConstantAssigned}},
      {"L1", {LiteralTooLarge}},
      {"F5", {NestedTooDeeply}},
      {"W1", {ModuleEndName}},
      {"W2", {CodeAfterEnd}},
  };
  return table;
}

void HintFinding(const Text& text, TextTokens& tokens, const FaultFacts& fault, Finding& finding) {
  const auto entry = std::find_if(RuleTable().begin(), RuleTable().end(),
                                  [&](const RulesOf& r) { return r.code == finding.code; });
  if (entry == RuleTable().end()) return;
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
