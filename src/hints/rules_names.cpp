// Rules for the use of a name: unknown (E4), a procedure as a value (E5), a
// constant assigned or called (E8).

#include <algorithm>
#include <string>
#include <set>

#include "hints/declarations.h"
#include "hints/rules.h"

namespace hinting {

bool ModuleNameUsed(const Scene& s, HintList& hints) {
  const auto heading = ModuleNameToken(s.text.bytes);
  if (!heading || NameKey(s.text.bytes, *heading) != s.fault.name) return false;
  hints.push_back({Join({"'", s.TokenText(),
                         "' is the module's own name and stands for nothing: it cannot be used "
                         "between BEGIN and END"}),
                   s.text.SpanOf(heading->begin, heading->end)});
  return true;
}

// An unknown name that the text declares where this use cannot see it: only
// later in the module or a procedure around the use, or inside another
// procedure. Declarations on both sides of the use, or some later in sight
// and some hidden, leave it unclear which was meant; a declaration after the
// module's END declares nothing.
bool DeclaredOutOfSight(const Scene& s, HintList& hints) {
  std::vector<WrittenDeclaration> found = DeclarationsElsewhere(s, s.token, Declares::Surely);
  std::erase_if(found, [](const WrittenDeclaration& d) { return d.where == WrittenDeclaration::Outside; });
  if (found.empty()) return false;
  const auto isLater = [&](const WrittenDeclaration& d) { return d.token.begin > s.token.begin; };
  const bool later = isLater(found.front());
  const WrittenDeclaration::Where where = found.front().where;
  const bool oneKind = std::all_of(found.begin(), found.end(), [&](const WrittenDeclaration& d) {
    return isLater(d) == later && d.where == where;
  });
  // One in sight before the use would have been found: the text is not
  // what it seems to be here.
  if (!oneKind || (!later && where == WrittenDeclaration::InSight)) return false;
  const WrittenDeclaration& d = later ? found.front() : found.back();
  const std::string line = std::to_string(s.text.At(d.token.begin).line);
  const Span at = s.text.SpanOf(d.token.begin, d.token.end);
  if (where == WrittenDeclaration::InSight) {
    hints.push_back({Join({"'", s.TokenText(), "' is declared only later, on line ", line,
                           ": declare a name before you use it"}),
                     at});
  } else if (d.owner) {
    hints.push_back({Join({"'", s.text.bytes.substr(d.token.begin, d.token.end - d.token.begin),
                           "' belongs to the procedure '",
                           s.text.bytes.substr(d.owner->begin, d.owner->end - d.owner->begin),
                           "' on line ", std::to_string(s.text.At(d.owner->begin).line),
                           " and can be used only inside it"}),
                     at});
  } else {
    hints.push_back({Join({"'", s.TokenText(), "' is declared on line ", line,
                           " inside a procedure, and is not visible here"}),
                     at});
  }
  return true;
}

// Where an unknown name stands, which decides what it may be a slip for.
enum class Place : std::uint8_t {
  Target,      // starts a statement, before ":=" or "=": a variable
  Call,        // a statement of its own: a procedure, or a keyword
  Statement,   // starts a statement, before anything else: a keyword
  Expression,  // a constant or a variable
};

static Place PlaceOf(const Scene& s) {
  static constexpr TSymbol kBeforeStatement[] = {symSemicolon, symBegin, symThen, symDo, symElse};
  static constexpr TSymbol kAfterCall[] = {symSemicolon, symEnd, symElse, symElseIf};
  const std::string_view bytes = s.text.bytes;
  const auto is = [&](const std::optional<ScannedToken>& t, const auto& words) {
    return t && std::any_of(std::begin(words), std::end(words),
                            [&](TSymbol w) { return t->kind == w; });
  };
  if (!is(s.tokens.EndingBefore(s.token.begin), kBeforeStatement)) return Place::Expression;
  if (AssignedTo(s)) return Place::Target;
  const auto after = NextToken(bytes, s.token.end);
  return !after || is(after, kAfterCall) ? Place::Call : Place::Statement;
}

// The keywords that may start a statement, or end the statement sequence.
constexpr TSymbol kStatementKeywords[] = {symBegin, symIf, symWhile, symWrite, symEnd};

// The names that may stand at `place`: the visible names of the kinds that
// fit there, and at a statement's start the keywords that may stand there
// before the token that follows.
static std::vector<std::string_view> CandidatesAt(const Scene& s, Place place) {
  const auto fits = [place](Declaration::Kind kind) {
    switch (place) {
      case Place::Target: return kind == Declaration::Var;
      case Place::Call: return kind == Declaration::Procedure;
      case Place::Statement: return false;
      case Place::Expression: return kind != Declaration::Procedure;
    }
    return false;
  };
  // The names in the order they were declared, outermost first: a name
  // declared again further in is of the kind that the later one gives it.
  std::vector<std::string_view> candidates;
  std::set<std::string_view> seen;  // a tree, not a hash set: the page's module needs no hash table then
  const auto& names = s.fault.visibleNames;
  for (auto n = names.rbegin(); n != names.rend(); ++n)
    if (seen.insert(n->name).second && fits(n->kind)) candidates.push_back(n->name);
  if (place == Place::Call || place == Place::Statement) {
    const TSymbol next = KindAfter(s);
    for (const TSymbol k : kStatementKeywords)
      if (KeywordMayPrecede(k, next, s.Innermost())) candidates.push_back(Spelling(k));
  }
  return candidates;
}

// The line of token `t`, as text.
static std::string LineOf(const Scene& s, ScannedToken t) {
  return std::to_string(s.text.At(t.begin).line);
}

bool NameMisspelt(const Scene& s, HintList& hints) {
  const auto name = OnlySlip(s.fault.name, CandidatesAt(s, PlaceOf(s)));
  if (!name || DeclaredElsewhere(s, s.token)) return false;
  if (KeywordOf(*name) != symIdent) {
    const std::string meant = InCaseOf(*name, s.TokenText());
    hints.push_back({Join({"did you mean '", meant, "'?"}), {}, Fix{*s.finding.span, meant}});
    return true;
  }
  // The name as its declaration spells it, which the use then means.
  const std::vector<VisibleDeclaration> visible = DeclarationsInSight(s, *name, s.token);
  if (visible.empty()) return false;
  const std::string_view spelling = s.TextOf(visible.back().token);
  hints.push_back({Join({"did you mean '", spelling, "' (declared on line ",
                         LineOf(s, visible.back().token), ")?"}),
                   {},
                   Fix{*s.finding.span, std::string(spelling)}});
  return true;
}

// ---- A name hidden by a local one --------------------------------------------

static std::string_view KindName(Declaration::Kind kind) {
  constexpr std::string_view kNames[] = {"constant", "variable", "procedure", "module"};
  return kNames[kind];
}

// The name `use` means is declared in a procedure around it, and hides one
// of another kind declared outside that procedure: the student most likely
// meant the hidden one.
static bool HiddenByLocal(const Scene& s, ScannedToken use, HintList& hints) {
  // Two declarations before the use need the name twice there: a look at
  // the tokens spares the walk through them for most names.
  const std::span<const ScannedToken> read = s.tokens.Before(use.begin);
  if (std::count_if(read.begin(), read.end(),
                    [&](ScannedToken t) { return SameName(s.text.bytes, t, use); }) < 2)
    return false;
  const std::vector<VisibleDeclaration> visible =
      DeclarationsInSight(s, NameKey(s.text.bytes, use), use);
  if (visible.size() < 2) return false;
  const VisibleDeclaration& local = visible.back();
  const VisibleDeclaration& outer = visible[visible.size() - 2];
  if (local.kind == outer.kind) return false;
  hints.push_back({Join({"'", s.TextOf(use), "' here is the ", KindName(local.kind),
                         " declared on line ", LineOf(s, local.token), ", which hides the ",
                         KindName(outer.kind), " '", s.TextOf(outer.token), "' of line ",
                         LineOf(s, outer.token)}),
                   s.text.SpanOf(local.token.begin, local.token.end)});
  return true;
}

bool NameHidden(const Scene& s, HintList& hints) { return HiddenByLocal(s, s.token, hints); }

// A variable's name alone as a statement, where the parser wanted its
// ":=": when the variable hides a procedure of that name, the call was
// meant.
bool VariableHidesCall(const Scene& s, HintList& hints) {
  static constexpr TSymbol kAfterCall[] = {symSemicolon, symEnd, symElse, symElseIf, symNone};
  if (!s.ExpectedIs({symBecomes}) ||
      std::none_of(std::begin(kAfterCall), std::end(kAfterCall),
                   [&](TSymbol k) { return s.fault.found == k; }))
    return false;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  if (!name || !IsNameStart(s.text.Byte(name->begin))) return false;
  return HiddenByLocal(s, *name, hints);
}

bool ProcedureAsValue(const Scene& s, HintList& hints) {
  hints.push_back({Join({"'", s.TokenText(),
                         "' is a procedure, so it has no value to use here: only constants and "
                         "variables have values, and a procedure is called by its name alone"}),
                   {}});
  return true;
}

// A statement that starts with a constant's name: assigned to, or standing
// alone as a call. Followed by anything else, what was meant is unclear.
bool ConstantAssigned(const Scene& s, HintList& hints) {
  if (AssignedTo(s)) {
    hints.push_back({Join({"'", s.TokenText(),
                           "' is a constant: its value is fixed where it is declared, and only a "
                           "variable can be assigned"}),
                     {}});
    return true;
  }
  if (PlaceOf(s) != Place::Call) return false;
  hints.push_back({Join({"'", s.TokenText(),
                         "' is a constant, so it cannot be called: only a procedure is called by "
                         "writing its name alone"}),
                   {}});
  return true;
}

}  // namespace hinting
