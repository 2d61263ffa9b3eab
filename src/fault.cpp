#include "fault.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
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

// Where the rows of each kind stand in kSteps: a keyword's rows follow one
// another, so Take looks only at those of the token's kind, the one row of
// most keywords. A kind without rows (below PROCEDURE, WRITE, END) has none.
struct StepRows {
  unsigned char first = 0, count = 0;
};

constexpr std::array<StepRows, kSymbolCount> kRowsOf = [] {
  std::array<StepRows, kSymbolCount> rows{};
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    StepRows& r = rows[kSteps[i].keyword];
    if (r.count == 0) r.first = static_cast<unsigned char>(i);
    ++r.count;
  }
  return rows;
}();

constexpr bool EachKeywordsRowsFollowOneAnother() {
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    const StepRows r = kRowsOf[kSteps[i].keyword];
    if (i < r.first || i >= r.first + r.count) return false;
  }
  return true;
}
static_assert(EachKeywordsRowsFollowOneAnother(), "Take reads a keyword's rows as one run");

constexpr bool NoRowsBelowProcedure() {
  for (int k = 0; k < symProcedure; ++k)
    if (kRowsOf[k].count != 0) return false;
  return kRowsOf[symEnd].count == 0;
}
static_assert(NoRowsBelowProcedure(), "Take skips the kinds below PROCEDURE, and END has its own way");

// What keyword `sym` does when the innermost open construct is
// `innermost`: opens `to` inside it, turns it into `to`, closes it, or
// nothing. Each outline applies it to its own stack.
struct Effect {
  enum What : std::uint8_t { None, Open, Turn, Close } what = None;
  Construct to{};
};

[[gnu::always_inline]] inline Effect EffectOf(TSymbol sym, std::optional<Construct> innermost) {
  if (sym == symEnd) return {innermost ? Effect::Close : Effect::None};
  const StepRows rows = kRowsOf[sym];
  for (const Step& step : std::span(kSteps).subspan(rows.first, rows.count)) {
    if (!step.from) return {Effect::Open, step.to};
    if (innermost == step.from) return {Effect::Turn, step.to};
  }
  return {};
}

// The name of the module or procedure whose keyword starts at `keyword`:
// the name that follows it, if it does before `end`; upper case and at
// most kMaxIdLength characters, as the scanner keeps it.
std::string NameAfter(std::string_view text, std::size_t keyword, std::size_t end) {
  TokenReader reader(text, keyword);
  ScannedToken t;
  if (!reader.Next(t) || !reader.Next(t) || t.kind != symIdent || t.begin >= end) return {};
  std::string name(text.substr(t.begin, std::min(t.end - t.begin, kMaxIdLength)));
  for (char& c : name) c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

void ConstructOutline::Take(TSymbol sym, std::size_t at) {
  closedBefore.reset();
  if (sym < symProcedure) return;  // no kind below PROCEDURE opens or closes one
  const Effect effect = EffectOf(sym, Innermost());
  switch (effect.what) {
    case Effect::None: break;
    case Effect::Open:
      open.push_back({effect.to, {}, {}});
      offsets.push_back(at);
      break;
    case Effect::Turn: open.back().kind = effect.to; break;
    case Effect::Close:
      closedBefore = open.back().kind;
      open.pop_back();
      offsets.pop_back();
      break;
  }
}

namespace {

// The constructs open at a point, outermost first, each with its keyword's
// offset: kept small, as thousands open and close before a fault.
struct Opened {
  Construct kind;
  std::size_t offset;
};

// Where the reading for the open constructs starts, and those open there:
// the parser's place to start from, if it gave one and a PROCEDURE or BEGIN
// starts there, with the headings of the module and the procedures around
// it open; else the text's start, with none.
std::size_t StartOfReading(const FaultFacts& fault, TextTokens& tokens, std::vector<Opened>& open) {
  if (!fault.restart) return 0;
  const std::size_t from = tokens.Offset(fault.restart->keyword);
  const std::span<const ScannedToken> first = tokens.Between(from, from + 1);
  if (first.empty() || (first.front().kind != symProcedure && first.front().kind != symBegin))
    return 0;
  for (const Position unit : fault.restart->units)
    open.push_back({open.empty() ? Construct::ModuleHead : Construct::ProcedureHead, tokens.Offset(unit)});
  return from;
}

}  // namespace

void NoteOpenConstructs(FaultFacts& fault, TextTokens& tokens, Position at) {
  // Before changing this, run what rescan.h names: this reads the tokens
  // before the fault, from where the parser's restart says (else from the
  // text's start), so it is most of what hints cost on a large source.
  std::vector<Opened> open;
  const std::size_t from = StartOfReading(fault, tokens, open);
  const std::size_t faultAt = tokens.Offset(at);
  std::optional<Construct> closed;  // by an END right before the fault
  for (const ScannedToken& t : tokens.Between(from, faultAt)) {
    // The text before the fault scans as the check read it, or it is not
    // the text checked: no facts beat wrong ones.
    if (t.kind == symUnknown) return;
    closed.reset();
    if (t.kind < symProcedure) continue;  // no kind below PROCEDURE opens or closes one
    const Effect effect = EffectOf(t.kind, open.empty() ? std::nullopt : std::optional(open.back().kind));
    switch (effect.what) {
      case Effect::None: break;
      case Effect::Open: open.push_back({effect.to, t.begin}); break;
      case Effect::Turn: open.back().kind = effect.to; break;
      case Effect::Close:
        closed = open.back().kind;
        open.pop_back();
        break;
    }
  }
  const std::string_view text = tokens.Text();
  fault.open.clear();
  for (auto o = open.rbegin(); o != open.rend(); ++o) {
    const bool named = o->kind == Construct::ModuleHead || o->kind == Construct::ModuleBody ||
                       o->kind == Construct::ProcedureHead || o->kind == Construct::ProcedureBody;
    fault.open.push_back({o->kind, tokens.Place(o->offset), named ? NameAfter(text, o->offset, faultAt) : ""});
  }
  fault.closedBefore = closed;
}
