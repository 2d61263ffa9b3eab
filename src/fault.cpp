#include "fault.h"

#include <utility>

#include "diagnostics.h"
#include "failure.h"
#include "scanner.h"
#include "source.h"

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

bool Before(Position a, Position b) {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

}  // namespace

void ConstructOutline::Take(TSymbol sym, Position at) {
  closedBefore.reset();
  if (sym == symEnd) {
    if (open.empty()) return;
    closedBefore = open.back().kind;
    open.pop_back();
    return;
  }
  for (const Step& step : kSteps) {
    if (step.keyword != sym) continue;
    if (!step.from)
      open.push_back({step.to, at, {}});
    else if (Innermost() == step.from)
      open.back().kind = step.to;
    else
      continue;
    return;
  }
}

void NoteOpenConstructs(FaultFacts& fault, std::string_view text, Position at) {
  CheckResult scratch;  // where a diagnostic would go; none arises before `at`
  ConstructOutline outline;
  bool nameNext = false;  // the token after MODULE or PROCEDURE names it
  bool reached = false;
  try {
    InitDiagnostics(scratch);
    OpenMemorySource(text, 0);
    StartScan();
    for (GetSymbol(); Sym != symNone; GetSymbol()) {
      const Position start = TokenSpan().start;
      if (!Before(start, at)) break;
      if (nameNext && Sym == symIdent) outline.open.back().name = Id;
      nameNext = Sym == symModule || Sym == symProcedure;
      outline.Take(Sym, start);
    }
    reached = true;
  } catch (const RunEnded&) {
  } catch (const Failure&) {
  }
  ReleaseSource();
  if (!reached) return;  // the text is not the one checked: no facts beat wrong ones
  fault.open.assign(std::make_move_iterator(outline.open.rbegin()),
                    std::make_move_iterator(outline.open.rend()));
  fault.closedBefore = outline.closedBefore;
}
