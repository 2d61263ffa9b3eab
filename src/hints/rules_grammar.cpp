// Rules for "expected ..., found ..." (E1): the parser's facts at the fault
// name what it wanted and what it found.

#include <algorithm>
#include <span>
#include <string>

#include "hints/declarations.h"
#include "hints/rules.h"
#include "hints/structure.h"

namespace hinting {

bool CommentNeverClosed(const Scene& s, HintList& hints) {
  if (!s.Found(symNone)) return false;
  const auto open = UnclosedComment(s.text.bytes);
  if (!open) return false;
  hints.push_back(
      {"this comment is never closed, so it takes the rest of the file; '*)' ends a comment",
       s.text.SpanOf(*open, *open + 2)});
  return true;
}

// The end of the value after `from` that ends a statement, on one line: a
// value as an expression writes it (names, numbers, operators between them,
// parentheses that close), up to a ';', END, ELSE, ELSEIF or the text's
// end. None where anything else, or nothing, follows.
static std::optional<std::size_t> StatementValueEnd(std::string_view bytes, std::size_t from) {
  std::optional<std::size_t> end;
  bool wantValue = true;  // a name, number or "(" comes next (or a sign)
  int depth = 0;
  bool ends = false;  // the value stands whole, and what follows ends the statement
  ScanText(bytes, from, [&](const ScannedToken& t) {
    if (bytes.substr(from, t.begin - from).find_first_of("\r\n") != std::string_view::npos ||
        EndsStatement(t.kind)) {
      ends = !wantValue && depth == 0 && EndsStatement(t.kind);
      return false;
    }
    const bool value = t.kind == symIdent || t.kind == symNumber;
    const bool sign = wantValue && (t.kind == symPlus || t.kind == symMinus) && !end;
    const bool op = t.kind >= symPlus && t.kind <= symSlash;  // + - * /
    if (value ? !wantValue
              : t.kind == symLParen ? !wantValue
              : t.kind == symRParen ? wantValue || depth == 0
                                    : !sign && (wantValue || !op))
      return false;
    if (t.kind == symLParen) ++depth;
    if (t.kind == symRParen) --depth;
    wantValue = !(value || t.kind == symRParen);
    end = from = t.end;
    return true;
  });
  // At the text's end no token stops the reading.
  if (!ends && end && !wantValue && depth == 0 && !NextToken(bytes, *end)) ends = true;
  return ends ? end : std::nullopt;
}

// "a = 1" as a statement: '=' for ':='. The note shows the statement with
// ':=' where it is short and on one line.
bool EqualsForAssignment(const Scene& s, HintList& hints) {
  if (!s.Expects({symBecomes}, symEql)) return false;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  if (!name || name->kind != symIdent) return false;
  std::string text = Join({"'=' compares two values; to give '", s.TextOf(*name), "' a value, write ':='"});
  const std::string_view bytes = s.text.bytes;
  if (const auto end = StatementValueEnd(bytes, s.token.end); end && *end - name->begin <= 40) {
    std::string fixed = Join({bytes.substr(name->begin, s.token.begin - name->begin), ":=",
                              bytes.substr(s.token.end, *end - s.token.end)});
    std::replace(fixed.begin(), fixed.end(), '\t', ' ');  // a note is one plain line
    text = Join({text, ": ", fixed});
  }
  hints.push_back({std::move(text), {}, Fix{*s.finding.span, ":="}});
  return true;
}

// ": =": the two characters of ':=' apart, with only blanks between them
// on one line; a ':' alone is no token of this language.
bool BecomesWithBlank(const Scene& s, HintList& hints) {
  if (!s.Expects({symBecomes}, symUnknown) || s.text.Byte(s.token.begin) != ':') return false;
  std::size_t equals = s.token.begin + 1;
  while (s.text.Byte(equals) == ' ' || s.text.Byte(equals) == '\t') ++equals;
  if (equals == s.token.begin + 1 || s.text.Byte(equals) != '=') return false;
  const Span at = s.text.SpanOf(s.token.begin, equals + 1);
  hints.push_back({"':=' is written with no blank between ':' and '='", at, Fix{at, ":="}});
  return true;
}

// "CONST n := 5": a constant's value given with a variable's assignment.
bool BecomesInConstant(const Scene& s, HintList& hints) {
  const std::optional<Construct> open = s.Innermost();
  const bool declaring = open == Construct::ModuleHead || open == Construct::ProcedureHead;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  if (!s.Expects({symEql}, symBecomes) || !declaring || !name || name->kind != symIdent) return false;
  std::string text = "a constant is given its value with '=', not ':='";
  if (const auto value = NextToken(s.text.bytes, s.token.end); value && value->kind == symNumber)
    text = Join({text, ": ", s.TextOf(*name), " = ", s.TextOf(*value)});
  hints.push_back({std::move(text), {}, Fix{*s.finding.span, "="}});
  return true;
}

bool AnglesForNotEqual(const Scene& s, HintList& hints) {
  const bool angle = s.ExpectedIs(kFactorStart) && (s.Found(symGtr) || s.Found(symGeq));
  if (!angle || s.token.begin == 0 || s.text.Byte(s.token.begin - 1) != '<') return false;
  const Span at = s.text.SpanOf(s.token.begin - 1, s.token.begin + 1);
  // "<>=" reads as '<' and '>=': no one edit there.
  hints.push_back({"not-equal is written '#'; '<>' is read as '<' followed by '>'", at,
                   s.Found(symGtr) ? std::optional<Fix>(Fix{at, "#"}) : std::nullopt});
  return true;
}

static bool FoundSign(const Scene& s) { return s.Found(symPlus) || s.Found(symMinus); }

// The end of the value that starts at `at`, a name, a number or a
// parenthesis with what it holds; none when no value starts there.
static std::optional<std::size_t> ValueEnd(std::string_view bytes, std::size_t at) {
  const auto first = NextToken(bytes, at);
  if (!first) return std::nullopt;
  if (first->kind == symIdent || first->kind == symNumber) return first->end;
  if (first->kind != symLParen) return std::nullopt;
  int depth = 0;
  std::optional<std::size_t> end;
  ScanText(bytes, first->begin, [&](const ScannedToken& t) {
    if (t.kind == symLParen) ++depth;
    if (t.kind == symRParen && --depth == 0) end = t.end;
    return !end && t.kind != symSemicolon && t.kind != symUnknown;
  });
  return end;
}

// The start of the value that ends with token `last` (a name, a number or
// a ")"), among the tokens `read` that begin before it.
static std::optional<std::size_t> ValueStart(std::span<const ScannedToken> read, ScannedToken last) {
  if (last.kind == symIdent || last.kind == symNumber) return last.begin;
  if (last.kind != symRParen) return std::nullopt;
  int depth = 1;  // inside `last`
  for (auto t = read.rbegin(); t != read.rend(); ++t) {
    if (t->kind == symRParen) ++depth;
    if (t->kind == symLParen && --depth == 0) return t->begin;
  }
  return std::nullopt;
}

// "a * -b": a sign after an operator, before a value. The fix puts the sign
// and its value in parentheses; the note shows the operator's left value too
// where it stands on the same line.
bool SignAfterOperator(const Scene& s, HintList& hints) {
  if (!s.ExpectedIs(kFactorStart) || !FoundSign(s)) return false;
  const std::string_view bytes = s.text.bytes;
  const auto op = s.tokens.EndingBefore(s.token.begin);
  static constexpr TSymbol kOperators[] = {symPlus, symMinus, symTimes, symSlash};
  if (!op || std::find(std::begin(kOperators), std::end(kOperators), op->kind) ==
                 std::end(kOperators))
    return false;
  const auto end = ValueEnd(bytes, s.token.end);
  if (!end) return false;  // "a--", "a * -;": no value after the sign
  const std::string fixed = Join({"(", bytes.substr(s.token.begin, *end - s.token.begin), ")"});
  if (fixed.find_first_of("\r\n") != std::string::npos) return false;
  const auto left = s.tokens.EndingBefore(op->begin);
  const auto start = left ? ValueStart(s.tokens.Before(left->begin), *left) : std::nullopt;
  const std::size_t from =
      start && s.text.At(*start).line == s.text.At(s.token.begin).line ? *start : op->begin;
  hints.push_back({Join({"a sign after '", Spelling(op->kind),
                         "' needs parentheses around it and its value: ",
                         bytes.substr(from, s.token.begin - from), fixed}),
                   {},
                   Fix{s.text.SpanOf(s.token.begin, *end), fixed}});
  return true;
}

bool SignedConstant(const Scene& s, HintList& hints) {
  if (!s.ExpectedIs({symNumber}) || !FoundSign(s)) return false;
  hints.push_back({"a constant's value is a number without a sign, as in CONST c = 1", {}});
  return true;
}

// The keywords that may stand where the parser expected one: the one it
// expected, and the declaration keywords where BEGIN ends the declarations.
static std::vector<std::string_view> KeywordsExpected(std::span<const TSymbol> expected) {
  std::vector<std::string_view> words;
  if (expected.size() == 1 && expected[0] >= symVar && expected[0] <= symWrite)
    words.push_back(Spelling(expected[0]));
  if (expected.size() == 1 && expected[0] == symBegin)
    words.insert(words.end(), {Spelling(symVar), Spelling(symConst), Spelling(symProcedure)});
  return words;
}

bool MisspeltKeyword(const Scene& s, HintList& hints) {
  if (!s.Found(symIdent) || AssignedTo(s) || DeclaredElsewhere(s, s.token)) return false;
  std::vector<std::string_view> words = KeywordsExpected(s.fault.expected);
  // Right after the END of a THEN branch the IF may go on.
  if (s.ExpectedIs({symEnd}) && s.fault.closedBefore == Construct::ThenBranch)
    words.insert(words.end(), {Spelling(symElseIf), Spelling(symElse)});
  const TSymbol next = KindAfter(s);
  std::erase_if(words, [&](std::string_view w) {
    return !KeywordMayPrecede(KeywordOf(w), next, s.Innermost());
  });
  const auto keyword = OnlySlip(s.TokenText(), words);
  if (!keyword) return false;
  const std::string meant = InCaseOf(*keyword, s.TokenText());
  hints.push_back({Join({"did you mean '", meant, "'?"}), {}, Fix{*s.finding.span, meant}});
  return true;
}

// A keyword written wrong where a VAR or CONST section may go on is taken
// for the next name declared in it; the parser stumbles only on the token
// after it, where it wanted the ";" of a variable or the "=" of a constant.
bool KeywordTakenForName(const Scene& s, HintList& hints) {
  if (!s.ExpectedIs({symSemicolon}) && !s.ExpectedIs({symEql})) return false;
  const std::string_view bytes = s.text.bytes;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  if (!name || !IsNameStart(s.text.Byte(name->begin))) return false;
  const auto before = s.tokens.EndingBefore(name->begin);
  if (!before || before->kind != symSemicolon) return false;
  if (DeclaredElsewhere(s, *name)) return false;
  const std::string_view word = bytes.substr(name->begin, name->end - name->begin);
  const TSymbol begin[] = {symBegin};
  const auto keyword = OnlySlip(word, KeywordsExpected(begin));
  if (!keyword || !KeywordMayPrecede(KeywordOf(*keyword), s.fault.found, s.Innermost()))
    return false;
  const Span at = s.text.SpanOf(name->begin, name->end);
  const std::string meant = InCaseOf(*keyword, word);
  hints.push_back({Join({"'", word, "' was taken for a declared name; did you mean '", meant, "'?"}), at,
                   Fix{at, meant}});
  return true;
}

// What may follow the point where the parser wanted END or ";": a statement
// after the ";" of a statement sequence; after any other ";", a name of the
// same section, a declaration keyword or BEGIN.
static bool FollowsSemicolon(const Scene& s) {
  static constexpr TSymbol kAfterStatementEnd[] = {symIdent, symBegin, symIf, symWhile, symWrite};
  static constexpr TSymbol kAfterDeclarationEnd[] = {symIdent, symVar, symConst, symProcedure,
                                                     symBegin};
  const auto among = [&](const auto& kinds) {
    return std::any_of(std::begin(kinds), std::end(kinds), [&](TSymbol k) { return s.Found(k); });
  };
  if (s.ExpectedIs({symEnd})) return among(kAfterStatementEnd);
  return s.ExpectedIs({symSemicolon}) && among(kAfterDeclarationEnd);
}

// Whether the token at fault and the two after it have the shape of a
// closing "END name;": a name, a name and ";". Then it is most likely that
// END written wrong, not a statement after a missing ";".
static bool ClosingNameShape(const Scene& s) {
  const std::string_view bytes = s.text.bytes;
  const auto name = NextToken(bytes, s.token.end);
  if (!name || !IsNameStart(s.text.Byte(name->begin))) return false;
  const auto semicolon = NextToken(bytes, name->end);
  return semicolon && semicolon->kind == symSemicolon;
}

// Whether a statement may start at the token at fault, where END was
// wanted: only in the body of the module or a procedure. After the
// statements of an IF, a WHILE or a block, a missing END is as likely as a
// missing ";". A BEGIN starts a block statement only in the module's body;
// after a procedure's statements it is as likely the module's BEGIN after
// the procedure's missing END. The module's name, which no statement can
// hold, and the name of the procedure at hand before a ";" (a call of
// itself, or the closing name) more likely follow a missing END.
static bool StatementMayFollow(const Scene& s) {
  const std::string_view bytes = s.text.bytes;
  const std::optional<Construct> innermost = s.Innermost();
  if (innermost != Construct::ModuleBody && innermost != Construct::ProcedureBody) return false;
  if (s.Found(symBegin)) return innermost == Construct::ModuleBody;
  // Here the innermost is the body of the procedure at hand, the outermost
  // the module's.
  if (!s.Found(symIdent)) return true;
  const std::string name = NameKey(bytes, s.token);
  const auto names = [&](const FaultFacts::Open& o) { return !o.name.empty() && o.name == name; };
  const auto after = NextToken(bytes, s.token.end);
  const bool closingName = after && after->kind == symSemicolon && names(s.fault.open.front());
  return !closingName && !names(s.fault.open.back());
}

// The parser wanted END or ";" and found what may follow a ";", on a later
// line than the token before it: that line most likely lacks its ";".
bool SemicolonMissing(const Scene& s, HintList& hints) {
  if (!FollowsSemicolon(s)) return false;
  if (s.Found(symIdent) && !AssignedTo(s)) {
    // A name that is a slip for a keyword is more likely that keyword.
    if (OnlySlip(s.TokenText(), Keywords()) || ClosingNameShape(s)) return false;
  }
  if (s.ExpectedIs({symEnd}) && !StatementMayFollow(s) && !SemicolonInConstruct(s)) return false;
  const auto before = s.tokens.EndingBefore(s.token.begin);
  if (!before) return false;
  const Position end = s.text.At(before->end);
  if (end.line >= s.text.At(s.token.begin).line) return false;
  hints.push_back(
      {Join({"a ';' is probably missing at the end of line ", std::to_string(end.line)}),
       Span{end, end}, Fix{Span{end, end}, ";"}});
  return true;
}

}  // namespace hinting
