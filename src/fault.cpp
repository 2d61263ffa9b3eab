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

// What keyword `sym` does to the constructs open when `innermost` is the
// innermost (none: none is open): opens `to` inside it, turns it into `to`,
// closes it, or nothing. (The parser notes the opening keywords and the
// ENDs where it takes them: grammar.cpp, NoteOpen.)
struct ConstructEffect {
  enum What : std::uint8_t { None, Open, Turn, Close } what = None;
  FaultFacts::Construct to{};
};

ConstructEffect EffectOf(TSymbol sym, std::optional<Construct> innermost) {
  using Effect = ConstructEffect;
  if (sym == symEnd) return {innermost ? Effect::Close : Effect::None};
  const StepRows rows = kRowsOf[sym];
  for (const Step& step : std::span(kSteps).subspan(rows.first, rows.count)) {
    if (!step.from) return {Effect::Open, step.to};
    if (innermost == step.from) return {Effect::Turn, step.to};
  }
  return {};
}

}  // namespace

FaultFacts::Construct InBody(FaultFacts::Construct kind) {
  for (const Step& step : kSteps)
    if (step.from == kind) return step.to;
  return kind;
}

ConstructOutline::ConstructOutline(const FaultFacts::Restart& restart) {
  for (const FaultFacts::Restart::Open& o : restart.open) {
    open.push_back({o.kind, {}, {}});
    offsets.push_back(static_cast<std::size_t>(o.keyword));
  }
}

void ConstructOutline::TakeKeyword(TSymbol sym, std::size_t at) {
  const ConstructEffect effect = EffectOf(sym, Innermost());
  switch (effect.what) {
    case ConstructEffect::None: break;
    case ConstructEffect::Open:
      open.push_back({effect.to, {}, {}});
      offsets.push_back(at);
      break;
    case ConstructEffect::Turn: open.back().kind = effect.to; break;
    case ConstructEffect::Close:
      closedBefore = open.back().kind;
      open.pop_back();
      offsets.pop_back();
      break;
  }
}

const FaultFacts::Restart* RestartOf(const FaultFacts& fault, TextTokens& tokens) {
  if (!fault.restart) return nullptr;
  const FaultFacts::Restart& r = *fault.restart;
  const std::string_view text = tokens.Text();
  // The first token from `at` on, read apart from `tokens` (whose first
  // reading then starts where the text is found to match), if it starts there.
  const auto kindAt = [&](std::uint64_t at) {
    ScannedToken t;
    if (at >= text.size()) return symNone;
    TokenReader reader(text, static_cast<std::size_t>(at));
    return reader.Next(t) && t.begin == at ? t.kind : symNone;
  };
  // A statement's first token, or a keyword that opens a construct.
  static constexpr TSymbol kNoted[] = {symIdent, symWrite,  symModule, symProcedure, symBegin,
                                       symIf,    symElseIf, symElse,   symWhile};
  const TSymbol first = kindAt(r.at);
  if (std::find(std::begin(kNoted), std::end(kNoted), first) == std::end(kNoted)) return nullptr;
  if (!r.open.empty() && kindAt(r.open.front().keyword) != symModule) return nullptr;
  return &r;
}

void NoteOpenConstructs(FaultFacts& fault, TextTokens& tokens, Position at) {
  // Before changing this, run what rescan.h names: this reads the tokens
  // before the fault, from the parser's restart (else from the text's
  // start), so it is most of what hints cost on a large source.
  const FaultFacts::Restart* restart = RestartOf(fault, tokens);
  ConstructOutline outline = restart ? ConstructOutline(*restart) : ConstructOutline();
  const std::size_t faultAt = tokens.Offset(at);
  for (const ScannedToken& t : tokens.Between(restart ? static_cast<std::size_t>(restart->at) : 0, faultAt)) {
    // The text before the fault scans as the check read it, or it is not
    // the text checked: no facts beat wrong ones.
    if (t.kind == symUnknown) return;
    outline.Take(t.kind, t.begin);
  }
  const std::string_view text = tokens.Text();
  fault.open.clear();
  for (std::size_t i = outline.open.size(); i-- > 0;) {
    const std::size_t keyword = outline.offsets[i];
    const Construct kind = outline.open[i].kind;
    const bool named = kind == Construct::ModuleHead || kind == Construct::ModuleBody ||
                       kind == Construct::ProcedureHead || kind == Construct::ProcedureBody;
    fault.open.push_back({kind, tokens.Place(keyword), named ? NameAfter(text, keyword, faultAt) : ""});
  }
  fault.closedBefore = outline.closedBefore;
}
