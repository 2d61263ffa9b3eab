// Rules for text written as other languages write it: numbers (0xFF, 1.5,
// 2x), comments (//, /* */, { }), operators (==, =<, =>, &&, ||, !, ++, --,
// +=) and words (PRINT, FOR, REPEAT, RETURN, AND, OR, NOT). Each says what
// this language writes instead, where it has anything, in the student's own
// text. They read "expected ..., found" (E1), an unexpected character (E0)
// and an unknown name (E4).

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hints/declarations.h"
#include "hints/rules.h"

namespace hinting {

using Offsets = std::pair<std::size_t, std::size_t>;

static std::string_view Slice(const Scene& s, std::size_t begin, std::size_t end) {
  return s.text.bytes.substr(begin, end - begin);
}

static std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && IsBlank(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && IsBlank(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

static bool OneLine(std::string_view t) { return t.find_first_of("\r\n") == npos; }

// The token before the token at fault, when nothing stands between them.
static std::optional<ScannedToken> TouchingBefore(const Scene& s) {
  const auto before = s.tokens.EndingBefore(s.token.begin);
  if (!before || before->end != s.token.begin) return std::nullopt;
  return before;
}

// The end of the line that `at` is on, before its line end.
static std::size_t LineEnd(std::string_view bytes, std::size_t at) {
  const std::size_t end = bytes.find_first_of("\r\n", at);
  return end == npos ? bytes.size() : end;
}

static bool IsValueStart(TSymbol k) {
  return k == symIdent || k == symNumber || k == symLParen || k == symPlus || k == symMinus;
}

// The kinds an expression is made of.
static bool InExpression(TSymbol k) {
  return (k >= symIdent && k <= symSlash) || k == symLParen || k == symRParen;
}

static TSymbol KindAt(const Scene& s, std::size_t at) {
  const auto t = NextToken(s.text.bytes, at);
  return t ? t->kind : symNone;
}

// ---- Numbers --------------------------------------------------------------------

static bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (Upper(c) >= 'A' && Upper(c) <= 'F');
}

// "0xFF": the scanner reads the number 0 and the name xFF.
bool HexadecimalOfC(const Scene& s, HintList& hints) {
  const auto zero = TouchingBefore(s);
  if (!s.Found(symIdent) || !zero || Slice(s, zero->begin, zero->end) != "0") return false;
  const std::string_view name = s.TokenText();
  const std::string_view digits = name.substr(1);
  if (Upper(name[0]) != 'X' || digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), IsHexDigit))
    return false;
  // Only what fits in 32 bits, as '$' numbers do.
  const std::size_t significant =
      digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
  if (significant > 8) return false;
  const std::string fixed = Join({"$", digits});
  const Span at = s.text.SpanOf(zero->begin, s.token.end);
  hints.push_back(
      {Join({"hexadecimal numbers are written with '$': ", fixed}), at, Fix{at, fixed}});
  return true;
}

// "1.5": the number 1, then a '.' that no number holds.
bool DecimalFraction(const Scene& s, HintList& hints) {
  const auto whole = TouchingBefore(s);
  if (!s.Found(symPeriod) || !whole || whole->kind != symNumber) return false;
  std::size_t end = s.token.end;
  while (end < s.text.bytes.size() && s.text.Byte(end) >= '0' && s.text.Byte(end) <= '9') ++end;
  if (end == s.token.end || IsNameChar(s.text.Byte(end))) return false;
  hints.push_back({Join({"numbers here are whole numbers, so ", Slice(s, whole->begin, end),
                         " cannot be written"}),
                   s.text.SpanOf(whole->begin, end)});
  return true;
}

// "2x" in an expression, x a variable or constant in sight: a product
// written as in mathematics.
bool NumberBeforeName(const Scene& s, HintList& hints) {
  const auto number = TouchingBefore(s);
  if (!s.Found(symIdent) || !number || number->kind != symNumber) return false;
  const std::optional<Construct> open = s.Innermost();
  if (!open || open == Construct::ModuleHead || open == Construct::ProcedureHead) return false;
  const std::vector<VisibleDeclaration> visible =
      DeclarationsInSight(s, NameKey(s.text.bytes, s.token), s.token);
  if (visible.empty() || visible.back().kind == Declaration::Procedure) return false;
  const std::string fixed = Join({Slice(s, number->begin, number->end), " * ", s.TokenText()});
  const Span at = s.text.SpanOf(number->begin, s.token.end);
  hints.push_back({Join({"to multiply, write ", fixed}), at, Fix{at, fixed}});
  return true;
}

// ---- Comments ---------------------------------------------------------------------

constexpr std::string_view kComments = "comments are written (* like this *)";

// The note for a comment written from `begin` to `end` with its words
// `words`: shown as this language writes it, and the edit to that, unless
// the words would end such a comment early.
static void CommentNote(const Scene& s, std::size_t begin, std::size_t end, std::string_view words,
                        HintList& hints) {
  const Span at = s.text.SpanOf(begin, end);
  words = Trimmed(words);
  if (words.find("*)") != npos) {
    hints.push_back({std::string(kComments), at});
    return;
  }
  const std::string fixed = words.empty() ? "(* *)" : Join({"(* ", words, " *)"});
  hints.push_back({Join({kComments, ": ", fixed}), at, Fix{at, fixed}});
}

// "//" and "/*": no token of this language starts so, so they stand for a
// comment wherever they are written. The parser stops either at the first
// '/', where no operator may stand (at a statement's start, say), or at the
// second character, having taken the '/' for a division.
bool CommentOfC(const Scene& s, HintList& hints) {
  const auto opensComment = [&](std::size_t at) {
    return at < s.text.bytes.size() && (s.text.Byte(at) == '/' || s.text.Byte(at) == '*');
  };
  std::size_t slash;  // where the comment starts
  if (s.Found(symSlash) && opensComment(s.token.end)) {
    slash = s.token.begin;
  } else {
    const auto before = TouchingBefore(s);
    if (!s.ExpectedIs(kFactorStart) || !before || before->kind != symSlash ||
        !opensComment(s.token.begin))
      return false;
    slash = before->begin;
  }
  const std::string_view bytes = s.text.bytes;
  const std::size_t words = slash + 2;  // after "//" or "/*"
  if (s.text.Byte(slash + 1) == '/') {
    std::size_t end = LineEnd(bytes, words);
    while (end > words && IsBlank(s.text.Byte(end - 1))) --end;
    CommentNote(s, slash, end, Slice(s, words, end), hints);
    return true;
  }
  const std::size_t close = bytes.find("*/", words);
  if (close == npos) {
    hints.push_back({std::string(kComments), s.text.SpanOf(slash, slash)});
    return true;
  }
  CommentNote(s, slash, close + 2, Slice(s, words, close), hints);
  return true;
}

// "{ ... }" on one line, holding no statement.
bool CommentInBraces(const Scene& s, HintList& hints) {
  if (s.text.Byte(s.token.begin) != '{') return false;
  const std::string_view bytes = s.text.bytes;
  const std::size_t close = bytes.find('}', s.token.begin);
  if (close == npos) return false;
  const std::string_view words = Slice(s, s.token.begin + 1, close);
  // Braces around statements group them as BEGIN ... END would.
  if (!OneLine(words) || words.find(";") != npos || words.find(":=") != npos) return false;
  const auto before = s.tokens.EndingBefore(s.token.begin);
  if (before && (before->kind == symThen || before->kind == symDo || before->kind == symElse))
    return false;
  CommentNote(s, s.token.begin, close + 1, words, hints);
  return true;
}

// ---- Operators ----------------------------------------------------------------------

// A comparison as it reads with `relation` between the values on either
// side of `op` in the condition at hand: from the condition's keyword to
// THEN or DO, on one line.
static std::optional<std::string> ComparisonAround(const Scene& s, Offsets op,
                                                   std::string_view relation) {
  if (s.fault.open.empty()) return std::nullopt;
  const std::size_t keyword = s.text.Offset(s.fault.open.front().keyword);
  const auto first = NextToken(s.text.bytes, keyword);
  if (!first) return std::nullopt;
  std::size_t end = op.second;
  for (auto t = NextToken(s.text.bytes, op.second); t; t = NextToken(s.text.bytes, t->end)) {
    if (t->kind == symThen || t->kind == symDo) break;
    if (!InExpression(t->kind)) return std::nullopt;
    end = t->end;
  }
  const std::string_view left = Trimmed(Slice(s, first->end, op.first));
  const std::string_view right = Trimmed(Slice(s, op.second, end));
  // One value on each side, on one line: a second relation would show a
  // comparison that is no better.
  const auto plain = [](std::string_view v) {
    return !v.empty() && OneLine(v) && v.find_first_of("=<>#") == npos;
  };
  if (!plain(left) || !plain(right)) return std::nullopt;
  return Join({left, " ", relation, " ", right});
}

// "==", "=<" and "=>" in a condition: '=' then a second relation.
bool RelationOfOtherLanguages(const Scene& s, HintList& hints) {
  struct Turned {
    TSymbol second;
    std::string_view written, sentence;
  };
  static constexpr Turned kTurned[] = {
      {symEql, "=", "a comparison takes one '='"},
      {symLss, "<=", "less than or equal is written '<='"},
      {symGtr, ">=", "greater than or equal is written '>='"},
  };
  const auto equals = TouchingBefore(s);
  if (!s.ExpectedIs(kFactorStart) || !equals || equals->kind != symEql ||
      !InCondition(s.Innermost()))
    return false;
  // A value must follow: a third sign ("===", "=<=") leaves more than one
  // edit, and what else follows no comparison can hold.
  const auto third = NextToken(s.text.bytes, s.token.end);
  if (!third || !IsValueStart(third->kind)) return false;
  for (const Turned& t : kTurned) {
    if (!s.Found(t.second)) continue;
    const Offsets op{equals->begin, s.token.end};
    const auto example = ComparisonAround(s, op, t.written);
    const std::string text = example ? Join({t.sentence, ": ", *example}) : std::string(t.sentence);
    if (t.second == symEql) {
      hints.push_back({text, {}, Fix{*s.finding.span, ""}});
    } else {
      const Span at = s.text.SpanOf(op.first, op.second);
      hints.push_back({text, at, Fix{at, std::string(t.written)}});
    }
    return true;
  }
  return false;
}

// The opposite of each relation.
static std::optional<std::string_view> Opposite(TSymbol relation) {
  struct Pair {
    TSymbol relation;
    std::string_view opposite;
  };
  static constexpr Pair kOpposites[] = {{symEql, "#"}, {symNeq, "="},  {symLss, ">="},
                                        {symGeq, "<"}, {symGtr, "<="}, {symLeq, ">"}};
  for (const Pair& p : kOpposites)
    if (p.relation == relation) return p.opposite;
  return std::nullopt;
}

// The opposite of the comparison in parentheses that opens at `at`, as in
// "(a = 1)": "a # 1".
static std::optional<std::string> OppositeComparison(const Scene& s, std::size_t at) {
  const std::string_view bytes = s.text.bytes;
  const auto open = NextToken(bytes, at);
  if (!open || open->kind != symLParen) return std::nullopt;
  std::optional<ScannedToken> relation;
  int depth = 1;
  for (auto t = NextToken(bytes, open->end); t; t = NextToken(bytes, t->end)) {
    if (t->kind == symLParen) ++depth;
    if (t->kind == symRParen && --depth == 0) {
      if (!relation) return std::nullopt;
      const std::string_view left = Trimmed(Slice(s, open->end, relation->begin));
      const std::string_view right = Trimmed(Slice(s, relation->end, t->begin));
      if (left.empty() || right.empty() || !OneLine(left) || !OneLine(right)) return std::nullopt;
      return Join({left, " ", *Opposite(relation->kind), " ", right});
    }
    if (depth == 1 && Opposite(t->kind)) {
      if (relation) return std::nullopt;
      relation = t;
    }
    if (t->kind == symSemicolon || t->kind == symThen || t->kind == symDo) return std::nullopt;
  }
  return std::nullopt;
}

static std::string NoNot(std::string_view written, const Scene& s, std::size_t after) {
  const auto opposite = OppositeComparison(s, after);
  return Join({"there is no ", written, " in this language: write the opposite comparison",
               opposite ? Join({", ", *opposite}) : std::string(" instead")});
}

// "&&", "||" and "!" in a condition.
bool LogicOfC(const Scene& s, HintList& hints) {
  const std::string_view bytes = s.text.bytes;
  const char c = static_cast<char>(s.text.Byte(s.token.begin));
  if (c != '&' && c != '|' && c != '!') return false;
  const std::optional<Construct> open = OpenAt(s, s.token.begin);
  if (!InCondition(open)) return false;
  if (c == '!') {
    // "IF a = 1 ! THEN": no value follows to compare.
    const auto next = NextToken(bytes, s.token.end);
    if (!next || !StartsFactor(next->kind)) return false;
    hints.push_back({NoNot("'!'", s, s.token.begin + 1), {}});
    return true;
  }
  const bool doubled = s.text.Byte(s.token.begin + 1) == static_cast<unsigned char>(c);
  const std::string written = Join({"'", bytes.substr(s.token.begin, doubled ? 2 : 1), "'"});
  hints.push_back(
      {Join({"there is no ", written, " in this language: a condition compares just two values",
             c == '&' && open == Construct::IfCondition ? ", so put one IF inside another" : ""}),
       {}});
  return true;
}

// "count++", "count--", "total += 5": a variable's name, then an operator
// of C, where the parser wanted ":=".
bool AssignmentOfC(const Scene& s, HintList& hints) {
  if (!s.ExpectedIs({symBecomes}) ||
      !(s.Found(symPlus) || s.Found(symMinus) || s.Found(symTimes) || s.Found(symSlash)))
    return false;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  if (!name || !IsNameStart(s.text.Byte(name->begin))) return false;
  const std::vector<VisibleDeclaration> visible =
      DeclarationsInSight(s, NameKey(s.text.bytes, *name), *name);
  if (visible.empty() || visible.back().kind != Declaration::Var) return false;
  const std::string_view bytes = s.text.bytes;
  const std::string_view variable = Slice(s, name->begin, name->end);
  const std::string_view op = Slice(s, s.token.begin, s.token.end);
  const auto second = NextToken(bytes, s.token.end);
  if (!second || second->begin != s.token.end) return false;
  if (second->kind == s.fault.found && (s.Found(symPlus) || s.Found(symMinus))) {
    // "++" or "--", ending the statement.
    if (!EndsStatement(KindAt(s, second->end))) return false;
    const std::string fixed = Join({" := ", variable, " ", op, " 1"});
    const Span at = s.text.SpanOf(s.token.begin, second->end);
    hints.push_back({Join({"there is no '", op, op, "' in this language: ", variable, fixed}),
                     {},
                     Fix{at, fixed}});
    return true;
  }
  if (second->kind != symEql) return false;
  // "+=" and its kin, with one value after it that ends the statement.
  const auto value = NextToken(bytes, second->end);
  if (!value || (value->kind != symIdent && value->kind != symNumber) ||
      !EndsStatement(KindAt(s, value->end)))
    return false;
  const std::string fixed = Join({":= ", variable, " ", op});
  const Span at = s.text.SpanOf(s.token.begin, second->end);
  hints.push_back({Join({"there is no '", op, "=' in this language: ", variable, " := ", variable,
                         " ", op, " ", Slice(s, value->begin, value->end)}),
                   {},
                   Fix{at, fixed}});
  return true;
}

// "AND" and "OR" where the parser wanted THEN or DO: a second comparison.
bool LogicWord(const Scene& s, HintList& hints) {
  if (!s.Expects({symThen}, symIdent) && !s.Expects({symDo}, symIdent)) return false;
  const std::string_view word = s.TokenText();
  const bool isAnd = EqualFolded(word, "AND");
  if ((!isAnd && !EqualFolded(word, "OR")) || DeclaredElsewhere(s, s.token)) return false;
  if (!DeclarationsInSight(s, NameKey(s.text.bytes, s.token), s.token).empty()) return false;
  hints.push_back(
      {Join({"there is no '", word, "' in this language: a condition compares just two values",
             isAnd && s.ExpectedIs({symThen}) ? ", so put one IF inside another" : ""}),
       {}});
  return true;
}

// ---- Words ------------------------------------------------------------------------

static bool AtStatementStart(const Scene& s) {
  static constexpr TSymbol kBeforeStatement[] = {symSemicolon, symBegin, symThen, symDo, symElse};
  const auto before = s.tokens.EndingBefore(s.token.begin);
  return before && std::find(std::begin(kBeforeStatement), std::end(kBeforeStatement),
                             before->kind) != std::end(kBeforeStatement);
}

// The rest of the statement after the token at fault, on its line.
static std::optional<std::string_view> RestOfStatement(const Scene& s) {
  std::size_t end = s.token.end;
  for (auto t = NextToken(s.text.bytes, s.token.end); t && !EndsStatement(t->kind);
       t = NextToken(s.text.bytes, t->end))
    end = t->end;
  const std::string_view rest = Trimmed(Slice(s, s.token.end, end));
  if (rest.empty() || !OneLine(rest)) return std::nullopt;
  return rest;
}

// "FOR i := 1 TO 10": the counter and its bounds, where written so.
static std::string ForLoopNote(const Scene& s) {
  constexpr std::string_view kPlain =
      "there is no FOR loop in this language; count with WHILE instead";
  const std::string_view bytes = s.text.bytes;
  const auto counter = NextToken(bytes, s.token.end);
  if (!counter || counter->kind != symIdent) return std::string(kPlain);
  const auto becomes = NextToken(bytes, counter->end);
  if (!becomes || (becomes->kind != symBecomes && becomes->kind != symEql))
    return std::string(kPlain);
  std::optional<ScannedToken> to, stop;
  for (auto t = NextToken(bytes, becomes->end); t; t = NextToken(bytes, t->end)) {
    const bool word = t->kind == symIdent;
    // A step other than 1 does not count as "i := i + 1" does.
    if (to && word && (EqualFolded(Slice(s, t->begin, t->end), "STEP") ||
                       EqualFolded(Slice(s, t->begin, t->end), "BY")))
      return std::string(kPlain);
    if (!to && word && EqualFolded(Slice(s, t->begin, t->end), "TO")) to = t;
    else if (to && (t->kind == symDo || t->kind == symSemicolon)) {
      stop = t;
      break;
    }
    if (t->kind == symSemicolon) break;
  }
  if (!to || !stop) return std::string(kPlain);
  const std::string_view i = Slice(s, counter->begin, counter->end);
  const std::string_view from = Trimmed(Slice(s, becomes->end, to->begin));
  const std::string_view last = Trimmed(Slice(s, to->end, stop->begin));
  if (from.empty() || last.empty() || !OneLine(from) || !OneLine(last)) return std::string(kPlain);
  return Join({kPlain, ": ", i, " := ", from, "; WHILE ", i, " <= ", last, " DO ...; ", i,
               " := ", i, " + 1 END"});
}

static bool InProcedure(const Scene& s) {
  return std::any_of(s.fault.open.begin(), s.fault.open.end(),
                     [](const FaultFacts::Open& o) { return o.kind == Construct::ProcedureBody; });
}

// A word that starts a statement in other languages, unknown here.
bool WordOfOtherLanguages(const Scene& s, HintList& hints) {
  const std::string_view word = s.TokenText();
  const auto is = [&](std::string_view w) { return EqualFolded(word, w); };
  static constexpr std::string_view kWords[] = {"PRINT",  "PRINTLN", "WRITELN",
                                                "FOR",    "REPEAT",  "RETURN"};
  if (std::none_of(std::begin(kWords), std::end(kWords), is)) return false;
  if (!AtStatementStart(s) || DeclaredElsewhere(s, s.token)) return false;
  const TSymbol next = KindAfter(s);
  if (is("PRINT") || is("PRINTLN") || is("WRITELN")) {
    if (!IsValueStart(next)) return false;
    // WRITE writes one value: a list after PRINT has no one WRITE for it.
    const auto rest = RestOfStatement(s);
    if (rest && rest->find(',') != npos) return false;
    const std::string write = InCaseOf("WRITE", s.TokenText());
    hints.push_back({rest ? Join({"this language writes a value with WRITE: ", write, " ", *rest})
                          : std::string("this language writes a value with WRITE"),
                     {},
                     Fix{*s.finding.span, write}});
    return true;
  }
  if (is("FOR") && next == symIdent) {
    hints.push_back({ForLoopNote(s), {}});
    return true;
  }
  if (is("REPEAT")) {
    hints.push_back({"there is no REPEAT loop in this language; use a WHILE loop instead", {}});
    return true;
  }
  if (is("RETURN") && InProcedure(s)) {
    hints.push_back({"there is no RETURN in this language: a procedure ends at its END", {}});
    return true;
  }
  return false;
}

// "NOT" before a condition in parentheses.
bool NotWord(const Scene& s, HintList& hints) {
  if (!EqualFolded(s.TokenText(), "NOT") || DeclaredElsewhere(s, s.token)) return false;
  if (!InCondition(s.Innermost())) return false;
  hints.push_back({NoNot(s.TokenText(), s, s.token.end), {}});
  return true;
}

}  // namespace hinting
