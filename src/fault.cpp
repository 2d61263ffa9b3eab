#include "fault.h"

#include <algorithm>
#include <string>
#include <utility>

#include "line_index.h"
#include "rescan.h"
#include "scanner.h"

namespace {

using Construct = FaultFacts::Construct;

// What a keyword does to the open constructs: a row applies when the
// innermost is `from` (nullopt: whatever it is), and then the innermost
// becomes `to`, or, for no `from`, `to` opens inside it. END closes the
// innermost instead.
struct Step {
  TSymbol keyword;
  std::optional<Construct> from;
  Construct to;
};

constexpr Step kSteps[] = {
    {symModule, std::nullopt, Construct::ModuleHead},
    {symProcedure, std::nullopt, Construct::ProcedureHead},
    {symBegin, Construct::ModuleHead, Construct::ModuleBody},
    {symBegin, Construct::ProcedureHead, Construct::ProcedureBody},
    {symBegin, std::nullopt, Construct::Block},
    {symIf, std::nullopt, Construct::IfCondition},
    {symElseIf, std::nullopt, Construct::IfCondition},
    {symThen, Construct::IfCondition, Construct::ThenBranch},
    {symElse, std::nullopt, Construct::ElseBranch},
    {symWhile, std::nullopt, Construct::WhileCondition},
    {symDo, Construct::WhileCondition, Construct::WhileBody},
};

constexpr bool StepsStartAtProcedure() {
  for (const Step& step : kSteps)
    if (step.keyword < symProcedure) return false;
  return symEnd >= symProcedure;
}
static_assert(StepsStartAtProcedure(), "Take skips the kinds below PROCEDURE");

}  // namespace

void ConstructOutline::Take(TSymbol sym, std::size_t at) {
  closedBefore.reset();
  if (sym < symProcedure) return;  // no kind below PROCEDURE opens or closes one
  if (sym == symEnd) {
    if (open.empty()) return;
    closedBefore = open.back().kind;
    open.pop_back();
    offsets.pop_back();
    return;
  }
  for (const Step& step : kSteps) {
    if (step.keyword != sym) continue;
    if (!step.from) {
      open.push_back({step.to, {}, {}});
      offsets.push_back(at);
    } else if (Innermost() == step.from) {
      open.back().kind = step.to;
    } else {
      continue;
    }
    return;
  }
}

void NoteOpenConstructs(FaultFacts& fault, TextTokens& tokens, Position at) {
  const std::string_view text = tokens.Text();
  const LineIndex lines(text);
  ConstructOutline outline;
  bool nameNext = false;  // the token after MODULE or PROCEDURE names it
  for (const ScannedToken& t : tokens.Before(lines.Offset(at))) {
    // The text before the fault scans as the check read it, or it is not
    // the text checked: no facts beat wrong ones.
    if (t.kind == symUnknown) return;
    if (nameNext && t.kind == symIdent) {
      // Upper case and at most kMaxIdLength characters, as the scanner keeps it.
      std::string& name = outline.open.back().name;
      name = text.substr(t.begin, std::min(t.end - t.begin, kMaxIdLength));
      for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    nameNext = t.kind == symModule || t.kind == symProcedure;
    outline.Take(t.kind, t.begin);
  }
  for (std::size_t i = 0; i < outline.open.size(); ++i)
    outline.open[i].keyword = lines.Place(outline.offsets[i]);
  fault.open.assign(std::make_move_iterator(outline.open.rbegin()),
                    std::make_move_iterator(outline.open.rend()));
  fault.closedBefore = outline.closedBefore;
}
