// Rules for "expected ..., found ..." (E1) on the structure of a program:
// constructs left open, branches of an IF, procedures written as in other
// languages, declarations out of place, a missing THEN or DO, and the end
// of the module and of procedures. Indentation is evidence here: where it
// goes against the cause a rule sees, the rule says nothing.

#include <algorithm>
#include <string>

#include "hints/declarations.h"
#include "hints/rules.h"
#include "hints/structure.h"

namespace hinting {
namespace {

bool IsBody(Construct kind) {
  return kind == Construct::WhileBody || kind == Construct::ThenBranch ||
         kind == Construct::ElseBranch || kind == Construct::Block;
}

bool IsUnitBody(Construct kind) {
  return kind == Construct::ModuleBody || kind == Construct::ProcedureBody;
}

std::string LineText(std::int32_t line) { return std::to_string(line); }

Span SpanOf(const Text& text, ScannedToken t) { return text.SpanOf(t.begin, t.end); }

// Whether the text between two offsets stays on one line.
bool OnOneLine(const Text& text, std::size_t begin, std::size_t end) {
  const std::string_view part = text.bytes.substr(begin, end - begin);
  return part.find_first_of("\r\n") == npos;
}

// Whether token `t` is a keyword that starts a statement.
bool StatementKeyword(TSymbol k) { return k == symWrite || k == symIf || k == symWhile; }

// Whether the name `name` is declared, where it stands, as a procedure and
// as nothing else.
bool NamesProcedure(const Scene& s, ScannedToken name) {
  bool procedure = false;
  for (const WrittenDeclaration& d : DeclarationsElsewhere(s, name, Declares::Maybe)) {
    if (d.where != WrittenDeclaration::InSight) continue;
    const auto before = s.tokens.EndingBefore(d.token.begin);
    if (!before || before->kind != symProcedure) return false;
    procedure = true;
  }
  return procedure;
}

// Whether the token at fault certainly starts a statement: a statement
// keyword, a name assigned to with ":=", or the name of a procedure.
bool StartsStatement(const Scene& s) {
  if (StatementKeyword(s.fault.found)) return s.Found(s.fault.found);
  if (!s.Found(symIdent)) return false;
  const auto after = NextToken(s.text.bytes, s.token.end);
  if (after && after->kind == symBecomes) return true;
  return NamesProcedure(s, s.token);
}

// Whether an END at `end` fits the construct opened at `keyword`: it stands
// under the start of that keyword's line, or shares a line with other code
// and so shows nothing.
bool EndFits(const Text& text, std::size_t end, std::size_t keyword) {
  const auto column = ColumnIfFirst(text, end);
  return !column || *column == LineIndent(text, keyword);
}

// The first token from `from` on after which fewer than `depth` constructs
// are open, `outline` holding those open before it; none where the text
// ends first, an unexpected character stops the reading, or no token
// starting before `limit` is that one.
std::optional<ScannedToken> EndBelow(const Text& text, std::size_t from, ConstructOutline outline,
                                     std::size_t depth, std::size_t limit = npos) {
  std::optional<ScannedToken> closing;
  ScanText(text.bytes, from, [&](const ScannedToken& t) {
    if (t.kind == symUnknown || t.begin >= limit) return false;
    outline.Take(t.kind, t.begin);
    if (outline.open.size() < depth) closing = t;
    return !closing && t.kind != symNone;
  });
  return closing;
}

// The END that closes the innermost construct of `o` (the constructs open
// before the token at fault), read on from that token.
std::optional<ScannedToken> ClosingEnd(const Scene& s, const Outline& o) {
  ConstructOutline outline;
  for (const Opened& open : o.open) outline.open.push_back({open.kind, {}, {}});
  outline.offsets.assign(o.open.size(), 0);
  return EndBelow(s.text, s.token.begin, std::move(outline), o.open.size());
}

// ---- A construct without its END ---------------------------------------------

void SayNoEnd(const Scene& s, const Opened& o, HintList& hints) {
  const Position at = s.text.At(o.keyword);
  const auto keyword = NextToken(s.text.bytes, o.keyword);
  hints.push_back({Join({"the ", OpeningWord(s.text, o), " on line ", LineText(at.line),
                         " has no END"}),
                   keyword ? SpanOf(s.text, *keyword) : Span{at, at}});
}

bool SayProcedureNoEnd(const Scene& s, const Opened& procedure, HintList& hints) {
  const auto name = NameAfter(s.text, procedure.keyword);
  if (!name) return false;
  const std::string_view written = TextOf(s.text, *name);
  const auto keyword = NextToken(s.text.bytes, procedure.keyword);
  hints.push_back({Join({"the procedure '", written, "' on line ",
                         LineText(s.text.At(procedure.keyword).line), " has no '",
                         InCaseOf("END", TextOf(s.text, *keyword)), " ", written, ";'"}),
                   SpanOf(s.text, *keyword)});
  return true;
}

// Whether the ELSE that opened `o` is followed at once by an IF.
bool ElseThenIf(const Text& text, const Opened& o, const Opened* inner) {
  if (o.kind != Construct::ElseBranch || !inner) return false;
  const auto word = NextToken(text.bytes, o.keyword);
  const auto next = word ? NextToken(text.bytes, word->end) : std::nullopt;
  return next && next->kind == symIf && next->begin == inner->keyword;
}

void SayElseIf(const Scene& s, const Opened& elseBranch, HintList& hints) {
  const auto word = NextToken(s.text.bytes, elseBranch.keyword);
  const auto ifWord = NextToken(s.text.bytes, word->end);
  const std::string elseIf = InCaseOf("ELSEIF", TextOf(s.text, *word));
  hints.push_back({Join({"ELSE IF starts a second IF inside the ELSE, which needs its own END; write ",
                         elseIf, " as one word"}),
                   SpanOf(s.text, *word),
                   Fix{s.text.SpanOf(word->begin, ifWord->end), elseIf}});
}

// The END before the name at fault was meant for the unit it names, the
// innermost one open; so one of the constructs that the ENDs before it
// closed has none. The indentation says which: each END stands under the
// construct it was meant for. Only one way to read them may fit.
bool NamedEndCloses(const Scene& s, const Outline& o, HintList& hints) {
  const std::vector<Closing>& ends = o.lastEnds;
  if (ends.empty()) return false;
  const Opened unit = o.open.back();
  // The constructs closed, innermost first, then the unit.
  std::vector<Opened> chain;
  for (const Closing& c : ends) chain.push_back(c.closed);
  chain.push_back(unit);
  std::vector<std::size_t> fits;  // the constructs that may lack the END
  for (std::size_t missing = 0; missing < ends.size(); ++missing) {
    bool all = true;
    for (std::size_t i = 0; i < ends.size() && all; ++i)
      all = EndFits(s.text, ends[i].end, chain[i < missing ? i : i + 1].keyword);
    if (all) fits.push_back(missing);
  }
  if (fits.size() == 1) {
    SayNoEnd(s, chain[fits[0]], hints);
    return true;
  }
  // C's ELSE IF: the ELSE or the IF after it lacks an END, and ELSEIF needs
  // neither.
  for (std::size_t m = 1; m < chain.size(); ++m) {
    if (!ElseThenIf(s.text, chain[m], &chain[m - 1])) continue;
    const bool onlyThese = std::all_of(fits.begin(), fits.end(),
                                       [&](std::size_t f) { return f == m || f == m - 1; });
    if (fits.empty() || !onlyThese) return false;
    SayElseIf(s, chain[m], hints);
    return true;
  }
  return false;
}

// The innermost procedure whose body is open.
const Opened* OpenProcedure(const Outline& o) {
  for (auto it = o.open.rbegin(); it != o.open.rend(); ++it)
    if (it->kind == Construct::ProcedureBody) return &*it;
  return nullptr;
}

}  // namespace

// END was wanted: the token at fault shows that an END before it is missing.
bool EndMissing(const Scene& s, HintList& hints) {
  if (!s.ExpectedIs({symEnd}) || s.fault.open.empty()) return false;
  // The fault's facts rule out most cases before the tokens are walked.
  const FaultFacts::Open& innermost = s.fault.open.front();
  const std::size_t keyword = s.text.Offset(innermost.keyword);
  if (s.Found(symIdent)) {
    const std::string name = NameKey(s.text.bytes, s.token);
    const auto after = NextToken(s.text.bytes, s.token.end);
    const bool closing = after && (after->kind == symSemicolon || after->kind == symPeriod);
    // "END m;" for the unit at hand, after the END of a construct in it.
    if (closing && s.fault.closedBefore && IsUnitBody(innermost.kind) && innermost.name == name) {
      const Outline o = OutlineBefore(s, s.token.begin);
      return o.open.size() == s.fault.open.size() && NamedEndCloses(s, o, hints);
    }
    // "END m;" for the module while a procedure is open.
    if (closing && s.fault.open.back().name == name) {
      const Outline o = OutlineBefore(s, s.token.begin);
      const Opened* procedure = OpenProcedure(o);
      return procedure && SayProcedureNoEnd(s, *procedure, hints);
    }
  }
  const bool begin = s.Found(symBegin), procedure = s.Found(symProcedure);
  if (!begin && !procedure && !StartsStatement(s)) return false;
  const auto column = ColumnIfFirst(s.text, s.token.begin);
  if (!column) return false;
  // In a procedure's body, a BEGIN that stands no deeper than its PROCEDURE,
  // or the PROCEDURE of the next one standing under it: neither can be the
  // body's. A PROCEDURE indented deeper may be meant inside this one.
  const std::int32_t indent = LineIndent(s.text, keyword);
  const bool procedureLeftOpen = innermost.kind == Construct::ProcedureBody &&
                                 ((begin && *column <= indent) || (procedure && *column == indent));
  // A statement under the WHILE, IF or BEGIN, not under its body.
  const bool underKeyword = !begin && !procedure && IsBody(innermost.kind) && *column == indent;
  if (!procedureLeftOpen && !underKeyword) return false;
  // The statement before stands deeper.
  const Outline o = OutlineBefore(s, s.token.begin);
  if (o.open.size() != s.fault.open.size() || !o.statementStart) return false;
  const auto before = ColumnIfFirst(s.text, *o.statementStart);
  if (!before || *before <= *column) return false;
  if (procedureLeftOpen) return SayProcedureNoEnd(s, o.open.back(), hints);
  // An END further on that stands under the construct's keyword is its own:
  // then a ';' is more likely missing than the END, and the text cannot say.
  const auto closing = ClosingEnd(s, o);
  if (closing && ColumnIfFirst(s.text, closing->begin) &&
      EndFits(s.text, closing->begin, o.open.back().keyword))
    return false;
  SayNoEnd(s, o.open.back(), hints);
  return true;
}

// ---- A ';' missing in the body of a construct ---------------------------------

// The statement at fault stands under the one before it, in the body of a
// WHILE, IF or block, and the construct's END follows under its keyword.
bool SemicolonInConstruct(const Scene& s) {
  if (s.fault.open.empty() || !IsBody(s.fault.open.front().kind)) return false;
  if (!ColumnIfFirst(s.text, s.token.begin) || !StartsStatement(s)) return false;
  const Outline o = OutlineBefore(s, s.token.begin);
  if (o.open.empty() || !IsBody(o.open.back().kind) || !o.statementStart) return false;
  const auto column = ColumnIfFirst(s.text, s.token.begin);
  if (!column || ColumnIfFirst(s.text, *o.statementStart) != column) return false;
  const auto closing = ClosingEnd(s, o);
  if (!closing || !EndFits(s.text, closing->begin, o.open.back().keyword)) return false;
  const auto after = NextToken(s.text.bytes, closing->end);
  return !(after && IsNameStart(s.text.Byte(after->begin)) && after->kind == symIdent &&
           NextToken(s.text.bytes, after->end) &&
           NextToken(s.text.bytes, after->end)->kind == symSemicolon);
}

// ---- Branches of an IF --------------------------------------------------------

// "END; ELSE": the ';' ends the IF, and the ELSE has none to go on with.
bool SemicolonBeforeElse(const Scene& s, HintList& hints) {
  if (!s.Expects({symEnd}, symElse) && !s.Expects({symEnd}, symElseIf)) return false;
  const auto semicolon = s.tokens.EndingBefore(s.token.begin);
  if (!semicolon || semicolon->kind != symSemicolon) return false;
  const Outline o = OutlineBefore(s, s.token.begin);
  if (o.lastEnds.empty() || o.lastEnds.back().closed.kind != Construct::ThenBranch) return false;
  if (s.tokens.EndingBefore(semicolon->begin)->begin != o.lastEnds.back().end) return false;
  hints.push_back({Join({"remove this ';': ", s.TokenText(),
                         " must come straight after the IF's END"}),
                   SpanOf(s.text, *semicolon), Fix{SpanOf(s.text, *semicolon), ""}});
  return true;
}

namespace {

// How much of the student's IF a note shows as written: a condition or the
// statements of a branch longer than this, or on more than one line, are
// shown as "...".
constexpr std::size_t kShownCondition = 30;
constexpr std::size_t kShownStatements = 24;
// A branch whose END lies further than this from its keyword is not shown
// whole, blanks and all; the reading for its END stops there, so that a
// long branch costs no walk to its end.
constexpr std::size_t kShownBranch = 256;

std::string_view Shortened(std::string_view part, std::size_t most) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = part.find_first_not_of(kBlanks);
  if (first == npos) return {};
  part = part.substr(first, part.find_last_not_of(kBlanks) + 1 - first);
  return part.size() > most || part.find_first_of("\r\n") != npos ? "..." : part;
}

// The branch of an IF whose keyword (IF, ELSEIF or ELSE) is at `keyword`,
// as it reads with its END before `end`: the keyword, the condition and
// THEN, the statements, and END, each part shortened where long.
std::string BranchWithEnd(const Text& text, std::size_t keyword, std::size_t end) {
  const auto word = NextToken(text.bytes, keyword);
  std::string out(TextOf(text, *word));
  std::size_t statements = word->end;
  if (word->kind != symElse) {
    // A condition holds no keyword, so the first THEN is the branch's own.
    std::optional<ScannedToken> then;
    ScanText(text.bytes, word->end, [&](const ScannedToken& t) {
      if (t.kind == symThen) then = t;
      return !then && t.kind != symUnknown && t.kind != symNone && t.end < end;
    });
    if (!then || then->end > end) return {};
    const std::string_view condition =
        Shortened(text.bytes.substr(word->end, then->begin - word->end), kShownCondition);
    out = Join({out, " ", condition, " ", TextOf(text, *then)});
    statements = then->end;
  }
  const std::string_view body =
      Shortened(text.bytes.substr(statements, end - statements), kShownStatements);
  return Join({out, body.empty() ? "" : " ", body, " ", InCaseOf("END", TextOf(text, *word))});
}

}  // namespace

// An ELSE or ELSEIF while the THEN branch before it is open: that branch's
// END is missing. The note shows the student's IF as it reads with it.
bool ElseWithoutEnd(const Scene& s, HintList& hints) {
  if (!s.Expects({symEnd}, symElse) && !s.Expects({symEnd}, symElseIf)) return false;
  // Only a THEN branch left open is at fault; an ELSE inside a WHILE or a
  // block, after a ";" or after an ELSE branch is another fault.
  if (s.Innermost() != Construct::ThenBranch) return false;
  const std::string open = BranchWithEnd(s.text, s.text.Offset(s.fault.open.front().keyword),
                                         s.token.begin);
  // The branch at fault ends at the END that closes it, once the one
  // before it has its own.
  const auto closing =
      EndBelow(s.text, s.token.begin, ConstructOutline(), 1, s.token.begin + kShownBranch);
  // END as the student writes the branch's keyword.
  const std::string end = InCaseOf("END", s.TokenText());
  const std::string next = closing ? BranchWithEnd(s.text, s.token.begin, closing->begin)
                                   : Join({s.TokenText(), " ... ", end});
  const Span at = *s.finding.span;
  hints.push_back({open.empty() || next.empty()
                       ? Join({"every branch of an IF ends in its own END: put ", end, " before this ",
                               s.TokenText()})
                       : Join({"every branch of an IF ends in its own END: ", open, " ", next}),
                   {},
                   Fix{{at.start, at.start}, end + " "}});
  return true;
}

bool ElseIfAfterElse(const Scene& s, HintList& hints) {
  if (!s.Expects({symEnd}, symElseIf) || s.fault.closedBefore != Construct::ElseBranch)
    return false;
  hints.push_back(
      {"the ELSE must be the last branch of an IF, so this ELSEIF has to come before it", {}});
  return true;
}

// ---- Procedures with parentheses ------------------------------------------------

namespace {

// The names in "(a, b)" from the "(" at `open`, and the offset after the
// ")"; none when anything else stands there.
struct Parenthesised {
  std::vector<ScannedToken> names;
  std::size_t end = 0;
  bool onlyNames = true;
};

std::optional<Parenthesised> ReadParentheses(const Text& text, ScannedToken open) {
  Parenthesised p;
  int depth = 0;
  bool comma = true;  // a name may come next
  bool ended = false;
  ScanText(text.bytes, open.begin, [&](const ScannedToken& t) {
    if (t.kind == symLParen) ++depth;
    if (t.kind == symRParen && --depth == 0) {
      p.end = t.end;
      ended = true;
      return false;
    }
    // A ':' (of a type, "x: INTEGER") reads as a character of no token.
    const bool colon = t.kind == symUnknown && text.Byte(t.begin) == ':';
    if (t.kind == symSemicolon || (t.kind == symUnknown && !colon) || t.kind == symNone) return false;
    if (depth == 1 && t.kind != symLParen) {
      if (t.kind == symIdent && comma) {
        p.names.push_back(t);
      } else if (!(t.kind == symComma && !comma)) {
        p.onlyNames = false;
      }
      comma = t.kind == symComma;
    }
    return true;
  });
  if (!ended) return std::nullopt;
  if (comma && !p.names.empty()) p.onlyNames = false;  // "(a,)"
  return p;
}

// "x", "x and y", "x, y and z".
std::string NameList(const Text& text, const std::vector<ScannedToken>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += TextOf(text, names[i]);
  }
  return out;
}

}  // namespace

bool ProcedureParentheses(const Scene& s, HintList& hints) {
  if (!s.Found(symLParen)) return false;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  if (!name || name->kind != symIdent) return false;
  const auto before = s.tokens.EndingBefore(name->begin);
  const bool heading = before && before->kind == symProcedure && s.ExpectedIs({symSemicolon});
  static constexpr TSymbol kStatementStart[] = {symSemicolon, symBegin, symDo, symThen, symElse};
  const bool call = !heading && before &&
                    std::find(std::begin(kStatementStart), std::end(kStatementStart),
                              before->kind) != std::end(kStatementStart) &&
                    NamesProcedure(s, *name);
  if (!heading && !call) return false;
  const auto inside = ReadParentheses(s.text, s.token);
  if (!inside) return false;
  const std::string_view written = TextOf(s.text, *name);
  const std::string procedure = heading ? Join({TextOf(s.text, *before), " ", written, ";"}) : "";
  const Fix remove{s.text.SpanOf(s.token.begin, inside->end), ""};
  if (inside->names.empty() && inside->onlyNames) {
    hints.push_back({heading ? Join({"a procedure takes nothing in ( ): ", procedure})
                             : Join({"a procedure is called by its name alone: ", written}),
                     {}, remove});
    return true;
  }
  if (call) {
    hints.push_back({Join({"a procedure takes no values: call it as ", written,
                           " alone, and pass the value in a variable"}),
                     {}});
    return true;
  }
  // Names alone that no declaration in sight gives: they are to be
  // variables. Anything else (a type, VAR, a name declared already) gets
  // the sentence without them.
  const bool newNames =
      inside->onlyNames && std::none_of(inside->names.begin(), inside->names.end(), [&](ScannedToken t) {
        return !DeclarationsInSight(s, NameKey(s.text.bytes, t), t).empty();
      });
  if (!newNames) {
    hints.push_back({Join({"a procedure takes nothing in ( ): ", procedure,
                           " the values it needs go in variables declared with VAR"}),
                     {}});
    return true;
  }
  const bool one = inside->names.size() == 1;
  hints.push_back({Join({"a procedure takes nothing in ( ); declare ",
                         NameList(s.text, inside->names), one ? " as a variable" : " as variables",
                         " with VAR instead"}),
                   {}});
  return true;
}

// ---- Declarations ----------------------------------------------------------------

// "VAR end;": a word of the language where a declaration wants a name.
bool KeywordAsName(const Scene& s, HintList& hints) {
  if (!s.ExpectedIs({symIdent}) || !IsLetter(s.text.Byte(s.token.begin))) return false;
  if (KeywordAt(s.text.bytes, s.token) == symIdent) return false;
  const auto before = s.tokens.EndingBefore(s.token.begin);
  const auto after = NextToken(s.text.bytes, s.token.end);
  if (!before || !after) return false;
  const TSymbol b = before->kind, a = after->kind;
  const bool fits = ((b == symVar || b == symComma) && (a == symComma || a == symSemicolon)) ||
                    (b == symConst && a == symEql) || (b == symProcedure && a == symSemicolon);
  if (!fits) return false;
  hints.push_back({Join({"'", s.TokenText(),
                         "' is a word of the language, so it cannot be a name; choose another "
                         "name"}),
                   {}});
  return true;
}

// "VAR x: INTEGER;" or "CONST n: INTEGER = 5;": a type, which declarations
// here do not have.
bool TypeInDeclaration(const Scene& s, HintList& hints) {
  const bool variable = s.ExpectedIs({symSemicolon});
  if ((!variable && !s.ExpectedIs({symEql})) || !s.Found(symUnknown)) return false;
  if (s.text.Byte(s.token.begin) != ':') return false;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  const auto type = NextToken(s.text.bytes, s.token.end);
  if (!name || name->kind != symIdent || !type || type->kind != symIdent) return false;
  const auto after = NextToken(s.text.bytes, type->end);
  if (!after || after->kind != (variable ? symSemicolon : symEql)) return false;
  // Back to the VAR or CONST of the section, through its declarations.
  const std::span<const ScannedToken> read = s.tokens.Before(name->begin);
  const TSymbol section = variable ? symVar : symConst;
  auto keyword = read.rbegin();
  static constexpr TSymbol kVariables[] = {symIdent, symComma, symSemicolon};
  static constexpr TSymbol kConstants[] = {symIdent, symNumber, symEql, symSemicolon};
  const std::span<const TSymbol> between = variable ? std::span<const TSymbol>(kVariables)
                                                    : std::span<const TSymbol>(kConstants);
  while (keyword != read.rend() &&
         std::find(between.begin(), between.end(), keyword->kind) != between.end())
    ++keyword;
  if (keyword == read.rend() || keyword->kind != section) return false;
  // The declaration as it should read, up to its ';'.
  std::size_t end = after->end;
  if (!variable) {
    const auto value = NextToken(s.text.bytes, after->end);
    const auto semicolon = value ? NextToken(s.text.bytes, value->end) : std::nullopt;
    if (!value || value->kind != symNumber || !semicolon || semicolon->kind != symSemicolon)
      return false;
    end = semicolon->end;
  }
  const Fix remove{s.text.SpanOf(name->end, type->end), ""};
  std::string text = variable ? "variables are declared without a type"
                              : "constants are declared without a type";
  if (OnOneLine(s.text, keyword->begin, end))
    text = Join({text, ": ", s.text.bytes.substr(keyword->begin, name->end - keyword->begin),
                 s.text.bytes.substr(type->end, end - type->end)});
  hints.push_back({std::move(text), s.text.SpanOf(name->end, name->end), remove});
  return true;
}

namespace {

// The BEGIN that opened the body of the unit whose keyword is at `unit`.
std::optional<ScannedToken> BodyBegin(TextTokens& tokens, std::size_t unit, std::size_t fault) {
  ConstructOutline outline;
  for (const ScannedToken& t : tokens.Between(unit, fault)) {
    outline.Take(t.kind, t.begin);
    if (outline.open.size() == 1 && IsUnitBody(outline.open.front().kind)) return t;
  }
  return std::nullopt;
}

}  // namespace

// VAR or CONST among the statements.
bool DeclarationAfterBegin(const Scene& s, HintList& hints) {
  if (!s.Found(symVar) && !s.Found(symConst)) return false;
  if (s.fault.open.empty()) return false;
  const Outline o = OutlineBefore(s, s.token.begin);
  const auto unit = std::find_if(o.open.rbegin(), o.open.rend(),
                                 [](const Opened& u) { return IsUnitBody(u.kind); });
  if (unit == o.open.rend()) return false;
  const auto begin = BodyBegin(s.tokens, unit->keyword, s.token.begin);
  if (!begin) return false;
  // In a procedure, a VAR not indented into its body may follow a missing END.
  if (unit->kind == Construct::ProcedureBody &&
      s.text.At(s.token.begin).column <= LineIndent(s.text, begin->begin))
    return false;
  hints.push_back({Join({"VAR, CONST and PROCEDURE come before BEGIN: move this ", s.TokenText(),
                         " up, above the BEGIN on line ",
                         LineText(s.text.At(begin->begin).line)}),
                   {}});
  return true;
}

// The first statement where the declarations end, or where the parser took
// it for one more declaration.
bool BeginForgotten(const Scene& s, HintList& hints) {
  std::optional<ScannedToken> statement;
  if (s.ExpectedIs({symBegin}) && StartsStatement(s) && !s.Found(symIdent)) statement = s.token;
  if (s.ExpectedIs({symBegin}) && s.Found(symIdent)) {
    const auto after = NextToken(s.text.bytes, s.token.end);
    if (after && after->kind == symBecomes) statement = s.token;
  }
  if ((s.ExpectedIs({symSemicolon}) || s.ExpectedIs({symEql})) && s.Found(symBecomes)) {
    // "VAR a;\n  a := 1": the name assigned to is declared before.
    const auto name = s.tokens.EndingBefore(s.token.begin);
    const auto before = name ? s.tokens.EndingBefore(name->begin) : std::nullopt;
    if (!before || before->kind != symSemicolon || name->kind != symIdent) return false;
    if (!StartsLine(s.text, name->begin)) return false;
    const auto declared = DeclarationsElsewhere(s, *name, Declares::Maybe);
    const bool earlier = std::any_of(declared.begin(), declared.end(), [&](const auto& d) {
      return d.where == WrittenDeclaration::InSight && d.token.begin < name->begin;
    });
    if (earlier) statement = name;
  }
  if (!statement) return false;
  const Span at = SpanOf(s.text, *statement);
  hints.push_back({"a BEGIN is missing before the first instruction", at,
                   Fix{{at.start, at.start}, KeywordAsWritten(s.text, symBegin) + " "}});
  return true;
}

// ---- THEN and DO ---------------------------------------------------------------------

bool ThenOrDoMissing(const Scene& s, HintList& hints) {
  const bool then = s.ExpectedIs({symThen});
  if ((!then && !s.ExpectedIs({symDo})) || s.fault.open.empty()) return false;
  if (!StartsStatement(s)) return false;
  const std::string_view keyword = then ? "THEN" : "DO";
  // "them := 2" after a condition may be THEN written wrong as well.
  if (s.Found(symIdent) && LikelySlip(s.TokenText(), keyword)) return false;
  const auto before = s.tokens.EndingBefore(s.token.begin);
  if (!before) return false;
  const std::size_t opener = s.text.Offset(s.fault.open.front().keyword);
  // As the student writes the IF or WHILE.
  const std::string word = InCaseOf(keyword, OpeningWord(s.text, {s.fault.open.front().kind, opener}));
  const Position end = s.text.At(before->end);
  const std::string text =
      OnOneLine(s.text, opener, before->end)
          ? Join({word, " is missing after '",
                  s.text.bytes.substr(opener, before->end - opener), "'"})
          : Join({word, " is missing at the end of the condition"});
  hints.push_back({text, Span{end, end}, Fix{Span{end, end}, Join({" ", word})}});
  return true;
}

// ---- Where the file ends, and how the module and procedures end -------------------

namespace {

std::string ModuleName(const Scene& s) {
  const auto name = ModuleNameToken(s.text.bytes);
  return name ? std::string(TextOf(s.text, *name)) : std::string();
}

// The name that the procedure closed by the END right before `offset` gives
// itself, as written.
std::optional<ScannedToken> ClosedProcedureName(const Scene& s, std::size_t offset) {
  const Outline o = OutlineBefore(s, offset);
  if (o.lastEnds.empty() || o.lastEnds.back().closed.kind != Construct::ProcedureBody)
    return std::nullopt;
  return NameAfter(s.text, o.lastEnds.back().closed.keyword);
}

}  // namespace

bool FileEndsEarly(const Scene& s, HintList& hints) {
  if (!s.Found(symNone)) return false;
  const auto before = s.tokens.EndingBefore(s.token.begin);
  if (!before) {
    if (!s.ExpectedIs({symModule})) return false;
    hints.push_back({"the file ends here without a program; a program starts with MODULE, its "
                     "name and a ';'",
                     {}});
    return true;
  }
  const std::string module = ModuleName(s);
  if (module.empty()) return false;
  const Position after = s.text.At(before->end);
  const Span end{after, after};
  // "END m" with no ';'.
  if (s.ExpectedIs({symSemicolon}) && s.fault.open.empty() && before->kind == symIdent) {
    const auto keyword = s.tokens.EndingBefore(before->begin);
    if (!keyword || keyword->kind != symEnd) return false;
    hints.push_back({Join({"the file ends without the ';' that ends the module: ",
                           TextOf(s.text, *keyword), " ", TextOf(s.text, *before), ";"}),
                     end, Fix{end, ";"}});
    return true;
  }
  // "END" with no name.
  if (s.ExpectedIs({symIdent}) && s.fault.closedBefore == Construct::ModuleBody) {
    hints.push_back({Join({"the file ends without the module's name and ';' after its END: ",
                           TextOf(s.text, *before), " ", module, ";"}),
                     end, Fix{end, Join({" ", module, ";"})}});
    return true;
  }
  // No END at all.
  if (s.ExpectedIs({symEnd}) && s.fault.open.size() == 1 &&
      s.fault.open.front().kind == Construct::ModuleBody) {
    const unsigned char last = s.text.Byte(s.text.bytes.size() - 1);
    const bool lineEnded = last == '\n' || last == '\r';
    const std::string end = KeywordAsWritten(s.text, symEnd);
    hints.push_back({Join({"the file ends without the module's END: ", end, " ", module, ";"}), {},
                     Fix{*s.finding.span, Join({lineEnded ? "" : "\n", end, " ", module, ";"})}});
    return true;
  }
  return false;
}

// The file ends where the parser wanted more, and no rule above says
// more: that it ends there is plain, and so is the construct still open
// inside it, as a missing END names it.
bool FileEndsHere(const Scene& s, HintList& hints) {
  if (!s.Found(symNone)) return false;
  hints.push_back({"the file ends here, before the program is finished", {}});
  if (s.fault.open.empty()) return true;
  const FaultFacts::Open& o = s.fault.open.front();  // the innermost
  const Opened opened{o.kind, s.text.Offset(o.keyword)};
  if (IsBody(o.kind)) SayNoEnd(s, opened, hints);
  if (o.kind == Construct::ProcedureBody) SayProcedureNoEnd(s, opened, hints);
  return true;
}

// "END m." or "END." or "END;": how the module or a procedure ends.
bool EndPunctuation(const Scene& s, HintList& hints) {
  const bool period = s.Found(symPeriod);
  if (!period && !s.Found(symSemicolon)) return false;
  const Span at = *s.finding.span;
  const auto before = s.tokens.EndingBefore(s.token.begin);
  if (!before) return false;
  if (period && s.ExpectedIs({symSemicolon}) && before->kind == symIdent) {
    // "END name." after the module's or a procedure's body.
    const auto keyword = s.tokens.EndingBefore(before->begin);
    if (!keyword || keyword->kind != symEnd) return false;
    const bool module = s.fault.open.empty();
    if (!module && !ClosedProcedureName(s, before->begin)) return false;
    hints.push_back({Join({module ? "the module ends" : "a procedure's END ends",
                           " with ';', not '.': ", TextOf(s.text, *keyword), " ",
                           TextOf(s.text, *before), ";"}),
                     {}, Fix{at, ";"}});
    return true;
  }
  if (!s.ExpectedIs({symIdent}) || before->kind != symEnd) return false;
  std::string name;
  std::string_view whose;
  if (s.fault.closedBefore == Construct::ModuleBody) {
    name = ModuleName(s);
    whose = "the module's END";
  } else if (s.fault.closedBefore == Construct::ProcedureBody) {
    const auto procedure = ClosedProcedureName(s, s.token.begin);
    if (procedure) name = TextOf(s.text, *procedure);
    whose = "a procedure's END";
  }
  if (name.empty()) return false;
  const std::string_view end = TextOf(s.text, *before);
  if (period) {
    hints.push_back({Join({whose, " repeats its name and ends with ';': ", end, " ", name, ";"}), {},
                     Fix{at, Join({" ", name, ";"})}});
  } else {
    hints.push_back({Join({whose, " repeats its name: ", end, " ", name, ";"}), {},
                     Fix{{at.start, at.start}, Join({" ", name})}});
  }
  return true;
}

// F5: the nesting guard is the only way a check ends with a stack overflow,
// so the cause is certain: the program nests deeper than the checker follows.
bool NestedTooDeeply(const Scene&, HintList& hints) {
  hints.push_back({"the program puts blocks, IFs, WHILEs, procedures or parentheses inside one "
                   "another more deeply than the checker can follow, so it could not be checked "
                   "beyond this point",
                   {}});
  return true;
}

}  // namespace hinting
