// Hints for the faults beginners make: small programs with one fault each,
// the GNU form expected for each (the diagnostic as the checker prints it,
// then the hint's note lines), and the one edit that mends the finding where
// there is one; then near misses, which must get the diagnostic alone.
//
// Two checks run on every row of every table: the finding lines are the
// checker's own, and the expected edit, applied, mends the finding.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check.h"
#include "cli/console.h"
#include "cli/forms.h"
#include "line_index.h"

namespace {

struct Case {
  const char* name;
  std::string_view source;
  std::string_view gnu;    // GNU form of the check with hints, for the file "t.mod"
  std::optional<Fix> fix;  // the edit a hint carries; none where no single edit mends
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

Fix Replace(std::int32_t line, std::int32_t column, std::int32_t endLine, std::int32_t endColumn,
            std::string text) {
  return {{{line, column}, {endLine, endColumn}}, std::move(text)};
}
Fix Insert(std::int32_t line, std::int32_t column, std::string text) {
  return Replace(line, column, line, column, std::move(text));
}
Fix Delete(std::int32_t line, std::int32_t column, std::int32_t endLine, std::int32_t endColumn) {
  return Replace(line, column, endLine, endColumn, "");
}
constexpr std::nullopt_t kNoFix = std::nullopt;

std::string PlaceText(Position p) {
  return std::to_string(p.line).append(":").append(std::to_string(p.column));
}

// A fix as a reader would say it, so that a mismatch reads plainly. (Built
// by appending: GCC 12 warns wrongly on chains of string additions.)
std::string FixText(const std::optional<Fix>& fix) {
  if (!fix) return "no fix";
  const std::string from = PlaceText(fix->span.start), to = PlaceText(fix->span.end);
  std::string out;
  if (fix->span.start == fix->span.end) {
    out.append("insert '").append(fix->text).append("' at ").append(from);
  } else if (fix->text.empty()) {
    out.append("delete ").append(from).append("-").append(to);
  } else {
    out.append("replace ").append(from).append("-").append(to);
    out.append(" with '").append(fix->text).append("'");
  }
  return out;
}

CheckResult WithHints(std::string_view source, std::size_t block = 0) {
  CheckOptions options;
  options.hints = true;
  return CheckText(source, options, block);
}

// The fixes that the hints of a check carry, one line each.
std::string FixesOf(const CheckResult& result) {
  std::string out;
  for (const Finding& f : result.findings)
    for (const Hint& h : f.hints)
      if (h.fix) out.append(out.empty() ? "" : "\n").append(FixText(h.fix));
  return out.empty() ? FixText(std::nullopt) : out;
}

// The GNU text without its note lines: what the checker found.
std::string FindingLines(std::string_view gnu) {
  std::string out;
  while (!gnu.empty()) {
    const std::size_t end = gnu.find('\n');
    const std::string_view line = gnu.substr(0, end == gnu.npos ? gnu.size() : end + 1);
    if (line.find(": note: ") == line.npos) out += line;
    gnu.remove_prefix(line.size());
  }
  return out;
}

std::string Applied(std::string_view source, const Fix& fix) {
  const LineIndex lines(source);
  const std::size_t begin = lines.Offset(fix.span.start), end = lines.Offset(fix.span.end);
  std::string out(source.substr(0, begin));
  return out.append(fix.text).append(source.substr(end));
}

class BeginnerHint : public testing::TestWithParam<Case> {};

TEST_P(BeginnerHint, ShowsTheHintInTheGnuForm) {
  const Case& c = GetParam();
  EXPECT_EQ(GnuText(WithHints(c.source), "t.mod"), c.gnu);
  // The hints come from the text, however the check was handed it.
  EXPECT_EQ(GnuText(WithHints(c.source, 1), "t.mod"), c.gnu);
}

TEST_P(BeginnerHint, CarriesTheOneEditThatMendsIt) {
  const Case& c = GetParam();
  EXPECT_EQ(FixesOf(WithHints(c.source)), FixText(c.fix));
}

TEST_P(BeginnerHint, LeavesTheConsoleTextAsItIs) {
  const Case& c = GetParam();
  EXPECT_EQ(ConsoleText(WithHints(c.source)), ConsoleText(CheckText(c.source)));
}

// Every row, from the start: the finding lines are the checker's own.
class BeginnerProgram : public testing::TestWithParam<Case> {};

TEST_P(BeginnerProgram, DrawsTheFindingOfTheTable) {
  const Case& c = GetParam();
  EXPECT_EQ(FindingLines(GnuText(WithHints(c.source), "t.mod")), FindingLines(c.gnu));
}

// Every row with a fix: applied to the source, the fix mends the finding.
// The finding is gone, and no error stands at or before its place: the
// source is clean, or its first error comes later.
class BeginnerFix : public testing::TestWithParam<Case> {};

TEST_P(BeginnerFix, MendsTheFinding) {
  const Case& c = GetParam();
  ASSERT_TRUE(c.fix);
  const CheckResult before = CheckText(c.source);
  ASSERT_FALSE(before.findings.empty());
  const Finding& mended = before.findings.back();
  ASSERT_TRUE(mended.span);
  const std::string fixed = Applied(c.source, *c.fix);
  const CheckResult after = CheckText(fixed);
  for (const Finding& f : after.findings) {
    const bool early = !f.span || f.span->start <= mended.span->start;
    EXPECT_FALSE(early && (f.code == mended.code || f.severity == Severity::Error))
        << "still " << f.message << " at " << (f.span ? PlaceText(f.span->start) : "-")
        << " in:\n" << fixed;
  }
}

#define ERR(place, text) "t.mod:" place ": error: " text "\n"
#define WARN(place, text) "t.mod:" place ": warning: " text "\n"
#define NOTE(place, text) "t.mod:" place ": note: " text "\n"
#define EXPECTED(what, found) "Error 1: Parser: " what " expected, " found " found instead"
#define FACTOR "Identifier, Integer, ("
#define UNKNOWN(name) "Error 4: Unknown Identifier '" name "'"
#define CHAR(c) "Error 0: Scanner: Unexpected Char Found in Stream: " c

// ---- Hints that exist, in the shape the table asks of every hint ------------

const Case kToday[] = {
    Case{"EqualsForAssignment",
         "MODULE m;\nVAR a;\nBEGIN\n  a = 1\nEND m;\n",
         ERR("4:5", EXPECTED(":=", "="))
             NOTE("4:5", "'=' compares two values; to give 'a' a value, write ':=': a := 1"),
         Replace(4, 5, 4, 6, ":=")},
    // The statement is shown where it is short and on one line.
    Case{"EqualsForAssignmentBeforeEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a # 1 THEN a = (a + 1) * 2 END\nEND m;\n",
         ERR("4:19", EXPECTED(":=", "="))
             NOTE("4:19", "'=' compares two values; to give 'a' a value, write ':=': a := (a + 1) * 2"),
         Replace(4, 19, 4, 20, ":=")},
    Case{"EqualsForAssignmentOverTwoLines",
         "MODULE m;\nVAR a;\nBEGIN\n  a = a +\n    1\nEND m;\n",
         ERR("4:5", EXPECTED(":=", "="))
             NOTE("4:5", "'=' compares two values; to give 'a' a value, write ':='"),
         Replace(4, 5, 4, 6, ":=")},
    // Only a whole value is shown: not one still broken after ':='.
    Case{"EqualsForAssignmentUnclosed",
         "MODULE m;\nVAR a;\nBEGIN\n  a = (a + 1\nEND m;\n",
         ERR("4:5", EXPECTED(":=", "="))
             NOTE("4:5", "'=' compares two values; to give 'a' a value, write ':='"),
         Replace(4, 5, 4, 6, ":=")},
    Case{"EqualsForAssignmentTwoValues",
         "MODULE m;\nVAR a, b, c;\nBEGIN\n  a = b c;\n  a := 1\nEND m;\n",
         ERR("4:5", EXPECTED(":=", "="))
             NOTE("4:5", "'=' compares two values; to give 'a' a value, write ':='"),
         Replace(4, 5, 4, 6, ":=")},
    Case{"EqualsForAssignmentOperatorLast",
         "MODULE m;\nVAR a;\nBEGIN\n  a = 1 +\nEND m;\n",
         ERR("4:5", EXPECTED(":=", "="))
             NOTE("4:5", "'=' compares two values; to give 'a' a value, write ':='"),
         Replace(4, 5, 4, 6, ":=")},
    // Tabs shown as blanks: a note is one plain line.
    Case{"EqualsForAssignmentWithTabs",
         "MODULE m;\nVAR a;\nBEGIN\n  a\t=\t-1\nEND m;\n",
         ERR("4:5", EXPECTED(":=", "="))
             NOTE("4:5", "'=' compares two values; to give 'a' a value, write ':=': a := -1"),
         Replace(4, 5, 4, 6, ":=")},
    Case{"BecomesWithABlank",
         "MODULE m;\nVAR a;\nBEGIN\n  a : = 1\nEND m;\n",
         ERR("4:5", EXPECTED(":=", "Unknown"))
             NOTE("4:5", "':=' is written with no blank between ':' and '='"),
         Replace(4, 5, 4, 8, ":=")},
    Case{"BecomesInAConstant",
         "MODULE m;\nCONST n := 5;\nBEGIN\nEND m;\n",
         ERR("2:9", EXPECTED("=", ":="))
             NOTE("2:9", "a constant is given its value with '=', not ':=': n = 5"),
         Replace(2, 9, 2, 11, "=")},
    // A byte that starts no UTF-8 character in a file that holds UTF-8
    // elsewhere: no sign of another encoding.
    Case{"ByteInUtf8File",
         "MODULE m;\n(* gr\xC3\xB6\xC3\x9F" "e *)\nVAR gr\xF6sse;\nBEGIN\nEND m;\n",
         ERR("3:7", CHAR("\\xF6"))
             NOTE("3:7", "this is the byte 0xF6, which starts no UTF-8 character"),
         kNoFix},
};

// ---- Near misses that must get no hint ---------------------------------------

const Case kNoHint[] = {
    // ':' and '=' on two lines: more than a blank stands between them.
    Case{"ColonAndEqualsOnTwoLines",
         "MODULE m;\nVAR a;\nBEGIN\n  a :\n  = 1\nEND m;\n",
         ERR("4:5", EXPECTED(":=", "Unknown")), kNoFix},
    // A '/' apart from the '*' after it: a division missing its value, no comment.
    Case{"DivisionThenTimes",
         "MODULE m;\nVAR a;\nBEGIN\n  a := a / * 2\nEND m;\n",
         ERR("4:12", EXPECTED(FACTOR, "*")), kNoFix},
    // Two letters: too short to tell a slip from another word.
    Case{"TwoLettersSwapped",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 OD a := a + 1 END\nEND m;\n",
         ERR("4:15", EXPECTED("DO", "Identifier")), kNoFix},
    // The same indentation, but only one END follows where two are needed:
    // a ';' alone does not mend it.
    Case{"SameIndentationOneEnd",
         "MODULE m;\nVAR a, b;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n    b := 3\nEND m;\n",
         ERR("6:5", EXPECTED("END", "Identifier")), kNoFix},
    // Indentation that fits neither a missing ';' nor a missing END.
    Case{"NextLineIndentedDeeper",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO\n    a := a + 1\n      WRITE a\n  END\n"
         "END m;\n",
         ERR("6:7", EXPECTED("END", "WRITE")), kNoFix},
    Case{"NextLineBetweenLevels",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO\n      a := a + 1\n    WRITE a\n  END\n"
         "END m;\n",
         ERR("6:5", EXPECTED("END", "WRITE")), kNoFix},
    Case{"TabAgainstSpaces",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO\n\ta := a + 1\n        WRITE a\n  END\n"
         "END m;\n",
         ERR("6:9", EXPECTED("END", "WRITE")), kNoFix},
    // The END stands where the WHILE's would, but names the module: which
    // END is missing, the indentation and the name do not agree.
    Case{"EndUnderWhileNamesModule",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO\n    a := a + 1\n  END m;\n",
         ERR("6:7", EXPECTED("END", "Identifier")), kNoFix},
    // The ';' follows the END of a WHILE: no IF for the ELSE to go on with.
    Case{"SemicolonBeforeElseAfterWhile",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 1 DO a := a + 1 END; ELSE a := 3 END\nEND m;\n",
         ERR("4:34", EXPECTED("END", "ELSE")), kNoFix},
    // A variable followed by "(": no procedure, no call.
    Case{"VariableWithParenthesis",
         "MODULE m;\nVAR a;\nBEGIN\n  a(1) := 2\nEND m;\n",
         ERR("4:4", EXPECTED(":=", "(")), kNoFix},
    // BEGIN after VAR: an empty section, no keyword used as a name.
    Case{"EmptyVarSection",
         "MODULE m;\nVAR\nBEGIN\nEND m;\n",
         ERR("3:1", EXPECTED("Identifier", "BEGIN")), kNoFix},
    // A first value for a variable: a constant may have been meant as well.
    Case{"InitialValueInVar",
         "MODULE m;\nVAR x := 5;\nBEGIN\nEND m;\n",
         ERR("2:7", EXPECTED(";", ":=")), kNoFix},
    // "2x" with no x declared: nothing to multiply by.
    Case{"NumberBeforeUndeclaredName",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 2x\nEND m;\n",
         ERR("4:9", EXPECTED("END", "Identifier")), kNoFix},
    // Two slashes apart start no comment in any language.
    Case{"SlashesApart",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1 / / 2\nEND m;\n",
         ERR("4:12", EXPECTED(FACTOR, "/")), kNoFix},
    // AND is a declared name here: what was meant is unclear.
    Case{"DeclaredAndAfterCondition",
         "MODULE m;\nVAR a, and;\nBEGIN\n  IF a > 0 and THEN a := 0 END\nEND m;\n",
         ERR("4:12", EXPECTED("THEN", "Identifier")), kNoFix},
    // PRINT with no value after it may be a procedure not declared yet.
    Case{"PrintAlone",
         "MODULE m;\nVAR a;\nBEGIN\n  print;\n  a := 1\nEND m;\n",
         ERR("4:3", UNKNOWN("PRINT")), kNoFix},
    // Braces around statements group them, as BEGIN ... END would: no comment.
    Case{"BracesAroundStatements",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN { a := 2 } END\nEND m;\n",
         ERR("4:17", CHAR("{")), kNoFix},
    // "&&" outside a condition joins no comparisons.
    Case{"AmpersandsInAssignment",
         "MODULE m;\nVAR a;\nBEGIN\n  a := a && 1\nEND m;\n",
         ERR("4:10", CHAR("&")), kNoFix},
    // Outside a procedure there is nothing to return from.
    Case{"ReturnInModuleBody",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\n  RETURN\nEND m;\n",
         ERR("5:3", UNKNOWN("RETURN")), kNoFix},
    // More than 32 bits: no '$' number holds it either.
    Case{"HexadecimalTooLarge",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 0x123456789\nEND m;\n",
         ERR("4:9", EXPECTED("END", "Identifier")), kNoFix},
    // A constant's value is a number alone: no product can stand there.
    Case{"NumberBeforeNameInConstant",
         "MODULE m;\nCONST x = 1; c = 2x;\nBEGIN\nEND m;\n",
         ERR("2:19", EXPECTED(";", "Identifier")), kNoFix},
    // "-=" with a sum after it: "a := a - b + 1" would not mean it.
    Case{"SubtractAndAssignOfSum",
         "MODULE m;\nVAR a, b;\nBEGIN\n  a -= b + 1\nEND m;\n",
         ERR("4:5", EXPECTED(":=", "-")), kNoFix},
    // WRITE writes one value: no one WRITE stands for a list.
    Case{"PrintList",
         "MODULE m;\nVAR a, b;\nBEGIN\n  print a, b\nEND m;\n",
         ERR("4:3", UNKNOWN("PRINT")), kNoFix},
    // Three '=': more than one edit mends it.
    Case{"TripleEquals",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a === 1 THEN a := 2 END\nEND m;\n",
         ERR("4:9", EXPECTED(FACTOR, "=")), kNoFix},
    // No value after the two '=': no comparison to show.
    Case{"DoubleEqualsWithoutValue",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a == THEN a := 2 END\nEND m;\n",
         ERR("4:9", EXPECTED(FACTOR, "=")), kNoFix},
    // A variable alone after the condition: a THEN is missing, and more.
    Case{"VariableAloneAfterCondition",
         "MODULE m;\nVAR a, b;\nBEGIN\n  IF a = 1\n    b\n  END\nEND m;\n",
         ERR("5:5", EXPECTED("THEN", "Identifier")), kNoFix},
    // '!=' outside a condition, where '#' would not mend it either.
    Case{"BangEqualsInAssignment",
         "MODULE m;\nVAR a, b;\nBEGIN\n  a := b != 1\nEND m;\n",
         ERR("4:10", CHAR("!")), kNoFix},
    Case{"BangEqualsInDeclaration",
         "MODULE m;\nVAR a != b;\nBEGIN\nEND m;\n",
         ERR("2:7", CHAR("!")), kNoFix},
    // The module's name after a procedure's END: the module's END, maybe,
    // after a procedure whose END is missing.
    Case{"ModuleNameAfterProcedureEnd",
         "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  x := 1\nEND m;\n",
         ERR("6:5", "Error 3: Procedureend P expected, but M found"), kNoFix},
    Case{"EnclosingProcedureNameAfterProcedureEnd",
         "MODULE m;\nVAR x;\nPROCEDURE outer;\nPROCEDURE inner;\nBEGIN\n  x := 1\nEND outer;\n"
         "BEGIN\n  outer\nEND m;\n",
         ERR("7:5", "Error 3: Procedureend INNER expected, but OUTER found"), kNoFix},
    Case{"BangEqualsWithoutValue",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a != THEN a := 2 END\nEND m;\n",
         ERR("4:8", CHAR("!")), kNoFix},
    // '!' with no value after it to compare.
    Case{"BangBeforeThen",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 ! THEN a := 2 END\nEND m;\n",
         ERR("4:12", CHAR("!")), kNoFix},
};

// ---- Near misses that once got a wrong hint ----------------------------------

// Slips offered a keyword or name that cannot stand where the word stands.
const Case kWrongWords[] = {
    // A name alone is a call: WRITE needs a value after it, IF and WHILE a
    // condition, so none of them can have been meant.
    Case{"BareCallLikeWrite",
         "MODULE m;\nVAR a;\nBEGIN\n  Writer;\n  a := 1\nEND m;\n",
         ERR("4:3", UNKNOWN("WRITER")), kNoFix},
    Case{"BareCallLikeWriteBeforeEnd",
         "MODULE m;\nBEGIN\n  Writer\nEND m;\n",
         ERR("3:3", UNKNOWN("WRITER")), kNoFix},
    Case{"BareCallLikeIf",
         "MODULE m;\nVAR a;\nBEGIN\n  Iff;\n  a := 1\nEND m;\n",
         ERR("4:3", UNKNOWN("IFF")), kNoFix},
    Case{"BareCallLikeWhile",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\n  Whil\nEND m;\n",
         ERR("5:3", UNKNOWN("WHIL")), kNoFix},
    Case{"BareWordLikeWrite",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\n  writ\nEND m;\n",
         ERR("5:3", UNKNOWN("WRIT")), kNoFix},
    // An END before the module's own END would close the module's body
    // and leave that END over.
    Case{"EndSlipBeforeModuleEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\n  Edn\nEND m;\n",
         ERR("5:3", UNKNOWN("EDN")), kNoFix},
    // An empty block is no one's intent.
    Case{"BeginSlipBeforeEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\n  Begn\nEND m;\n",
         ERR("5:3", UNKNOWN("BEGN")), kNoFix},
    // The variable is hidden by a constant of its name: no variable of that
    // name can be assigned here.
    Case{"SlipForHiddenVariable",
         "MODULE m;\nVAR count;\nPROCEDURE p;\nCONST count = 1;\nBEGIN\n  cuont := 2\nEND p;\n"
         "BEGIN\nEND m;\n",
         ERR("6:3", UNKNOWN("CUONT")), kNoFix},
    // Two letters swapped from LAST, one changed from LOTS: two slips fit.
    Case{"SlipOfTwoNames",
         "MODULE m;\nVAR last, lots;\nBEGIN\n  WRITE lats\nEND m;\n",
         ERR("4:9", UNKNOWN("LATS")), kNoFix},
};

// A sign with no value after it, where the sign hint was given once: C's
// "--" and "++" after a value, a sign before a ';', a parenthesis never
// closed. No parentheses can go around a value that is not there.
const Case kSignWithoutValue[] = {
    Case{"DecrementInExpression",
         "MODULE m;\nVAR a;\nBEGIN\n  WRITE a--\nEND m;\n",
         ERR("4:11", EXPECTED(FACTOR, "-")), kNoFix},
    Case{"IncrementInExpression",
         "MODULE m;\nVAR a, b;\nBEGIN\n  b := a++;\n  WRITE b\nEND m;\n",
         ERR("4:10", EXPECTED(FACTOR, "+")), kNoFix},
    Case{"SignWithoutValue",
         "MODULE m;\nVAR a;\nBEGIN\n  a := a * -;\n  WRITE a\nEND m;\n",
         ERR("4:12", EXPECTED(FACTOR, "-")), kNoFix},
    Case{"SignBeforeUnclosedParenthesis",
         "MODULE m;\nVAR a, b;\nBEGIN\n  a := a * -(b\nEND m;\n",
         ERR("4:12", EXPECTED(FACTOR, "-")), kNoFix},
};

// Near misses of the structure hints: each looks like a fault they name,
// but the text does not show it.
const Case kStructureNoHint[] = {
    // The construct's own END follows under its keyword: the statement
    // before lacks its ';' rather than the construct its END, and the
    // indentation, out of line, does not say which.
    Case{"EndFollowsUnderTheWhile",
         "MODULE m;\nVAR x, y;\nBEGIN\n  WHILE x < 3 DO\n    x := x + 1\n  y := y + 1\n  END\nEND m;\n",
         ERR("6:3", EXPECTED("END", "Identifier")), kNoFix},
    Case{"EndFollowsUnderTheIf",
         "MODULE m;\nVAR x, y;\nBEGIN\n  IF x < 3 THEN\n    x := x + 1\n  y := y + 1\n  END\nEND m;\n",
         ERR("6:3", EXPECTED("END", "Identifier")), kNoFix},
    // A type after a procedure's name: no declaration of a variable.
    Case{"ProcedureWithResultType",
         "MODULE m;\nPROCEDURE p: INTEGER;\nBEGIN END p;\nBEGIN\nEND m;\n",
         ERR("2:12", EXPECTED(";", "Unknown")), kNoFix},
    // A name never declared, assigned among the declarations: a first value
    // for a variable may have been meant as well as a statement.
    Case{"UndeclaredNameAssignedInVar",
         "MODULE m;\nVAR a;\n  b := 1;\nBEGIN\nEND m;\n",
         ERR("3:5", EXPECTED(";", ":=")), kNoFix},
    // The VAR stands where the module's declarations go on: the procedure's
    // END is as likely missing.
    Case{"VarAfterProcedureStatements",
         "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  a := 1\nVAR b;\nBEGIN\nEND m;\n",
         ERR("6:1", EXPECTED("END", "VAR")), kNoFix},
    // Two ENDs on one line with the statements: either construct may lack
    // its END.
    Case{"TwoEndsOnOneLine",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN WHILE a < 9 DO a := a + 1 END END m;\n",
         ERR("4:51", EXPECTED("END", "Identifier")), kNoFix},
    // The next statement on the WHILE's line: no indentation to go by.
    Case{"StatementAfterOneLineWhile",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO a := a + 1\n  WRITE a\nEND m;\n",
         ERR("5:3", EXPECTED("END", "WRITE")), kNoFix},
    // A keyword after CONST, with no '=' after it: not a constant's name.
    Case{"KeywordAfterConstAlone",
         "MODULE m;\nCONST do;\nBEGIN\nEND m;\n",
         ERR("2:7", EXPECTED("Identifier", "DO")), kNoFix},
    // A second ELSE: no ELSEIF to move.
    Case{"SecondElse",
         "MODULE m;\nVAR a;\nBEGIN\n"
         "  IF a = 1 THEN a := 2 END ELSE a := 3 END ELSE a := 4 END\nEND m;\n",
         ERR("4:44", EXPECTED("END", "ELSE")), kNoFix},
    // A call with parentheses of a name that is a variable.
    Case{"VariableCalledWithParentheses",
         "MODULE m;\nVAR a;\nBEGIN\n  a();\nEND m;\n",
         ERR("4:4", EXPECTED(":=", "(")), kNoFix},
    // A PROCEDURE indented into the body may be meant inside the procedure,
    // declared after its BEGIN; with nothing indented, the text shows
    // neither.
    Case{"ProcedureIndentedInBody",
         "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  x := 1;\n  PROCEDURE q;\n  BEGIN\n"
         "    x := 1\n  END q;\nEND p;\nBEGIN\n  p\nEND m;\n",
         ERR("6:3", EXPECTED("END", "PROCEDURE")), kNoFix},
    Case{"ProcedureAfterUnindentedBody",
         "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\nx := 1;\nPROCEDURE q;\nBEGIN\nx := 1\n"
         "END q;\nBEGIN\np\nEND m;\n",
         ERR("6:1", EXPECTED("END", "PROCEDURE")), kNoFix},
    // The open construct is a WHILE in the procedure: more than one END is
    // missing.
    Case{"ProcedureAfterOpenWhile",
         "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  WHILE x < 1 DO\n    x := 1\n"
         "PROCEDURE q;\nBEGIN\nEND q;\nBEGIN\n  p\nEND m;\n",
         ERR("7:1", EXPECTED("END", "PROCEDURE")), kNoFix},
};

// ---- The faults beginners make most --------------------------------------------

// Two neighbouring letters swapped, and names offered as the student wrote
// them where they were declared.
const Case kSlips[] = {
    Case{"KeywordLettersSwapped",
         "MODULE m;\nVAR a;\nBEGIN\n  WHIEL a < 9 DO a := a + 1 END\nEND m;\n",
         ERR("4:3", UNKNOWN("WHIEL")) NOTE("4:3", "did you mean 'WHILE'?"),
         Replace(4, 3, 4, 8, "WHILE")},
    // In the student's letter case: keywords may be written in any.
    Case{"KeywordLettersSwappedInLowerCase",
         "module m;\nvar a;\nbegin\n  whiel a < 9 do a := a + 1 end\nend m;\n",
         ERR("4:3", UNKNOWN("WHIEL")) NOTE("4:3", "did you mean 'while'?"),
         Replace(4, 3, 4, 8, "while")},
    Case{"KeywordLettersSwappedCapitalised",
         "Module m;\nVar a;\nBegin\n  Whiel a < 9 Do a := a + 1 End\nEnd m;\n",
         ERR("4:3", UNKNOWN("WHIEL")) NOTE("4:3", "did you mean 'While'?"),
         Replace(4, 3, 4, 8, "While")},
    Case{"EndLettersSwapped",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\nEDN m;\n",
         ERR("5:1", UNKNOWN("EDN")) NOTE("5:1", "did you mean 'END'?"), Replace(5, 1, 5, 4, "END")},
    Case{"EndLettersSwappedAfterStatement",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1\nEDN m;\n",
         ERR("5:1", EXPECTED("END", "Identifier")) NOTE("5:1", "did you mean 'END'?"),
         Replace(5, 1, 5, 4, "END")},
    // The END of the branch, which the module's END follows.
    Case{"EndLettersSwappedInBranch",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    a := 2;\n  Edn\nEND m;\n",
         ERR("6:3", UNKNOWN("EDN")) NOTE("6:3", "did you mean 'End'?"), Replace(6, 3, 6, 6, "End")},
    Case{"ThenLettersSwapped",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 TEHN a := 2 END\nEND m;\n",
         ERR("4:12", EXPECTED("THEN", "Identifier")) NOTE("4:12", "did you mean 'THEN'?"),
         Replace(4, 12, 4, 16, "THEN")},
    // Taken for one more variable, not for a ';' missing.
    Case{"BeginLettersSwapped",
         "MODULE m;\nVAR a;\nBEGNI\n  a := 1\nEND m;\n",
         ERR("4:3", EXPECTED(";", "Identifier"))
             NOTE("3:1", "'BEGNI' was taken for a declared name; did you mean 'BEGIN'?"),
         Replace(3, 1, 3, 6, "BEGIN")},
    Case{"ProcedureLettersSwapped",
         "MODULE m;\nPROECDURE p;\nBEGIN END p;\nBEGIN\nEND m;\n",
         ERR("2:1", EXPECTED("BEGIN", "Identifier")) NOTE("2:1", "did you mean 'PROCEDURE'?"),
         Replace(2, 1, 2, 10, "PROCEDURE")},
    Case{"ModuleLettersSwapped",
         "MODLUE m;\nBEGIN\nEND m;\n",
         ERR("1:1", EXPECTED("MODULE", "Identifier")) NOTE("1:1", "did you mean 'MODULE'?"),
         Replace(1, 1, 1, 7, "MODULE")},
    Case{"WriteWithValueWrittenWrong",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\n  writ a\nEND m;\n",
         ERR("5:3", UNKNOWN("WRIT")) NOTE("5:3", "did you mean 'write'?"),
         Replace(5, 3, 5, 7, "write")},
    Case{"NameLettersSwapped",
         "MODULE m;\nVAR count;\nBEGIN\n  count := 0;\n  WRITE cuont\nEND m;\n",
         ERR("5:9", UNKNOWN("CUONT")) NOTE("5:9", "did you mean 'count' (declared on line 2)?"),
         Replace(5, 9, 5, 14, "count")},
    Case{"TargetLettersSwapped",
         "MODULE m;\nVAR total;\nBEGIN\n  totla := 1\nEND m;\n",
         ERR("4:3", UNKNOWN("TOTLA")) NOTE("4:3", "did you mean 'total' (declared on line 2)?"),
         Replace(4, 3, 4, 8, "total")},
    Case{"CallLettersSwapped",
         "MODULE m;\nPROCEDURE print;\nBEGIN END print;\nBEGIN\n  pirnt\nEND m;\n",
         ERR("5:3", UNKNOWN("PIRNT")) NOTE("5:3", "did you mean 'print' (declared on line 2)?"),
         Replace(5, 3, 5, 8, "print")},
    Case{"NameOneLetterWrong",
         "MODULE m;\nVAR price;\nBEGIN\n  WRITE prise\nEND m;\n",
         ERR("4:9", UNKNOWN("PRISE")) NOTE("4:9", "did you mean 'price' (declared on line 2)?"),
         Replace(4, 9, 4, 14, "price")},
    Case{"NameInItsOwnLetterCase",
         "MODULE m;\nVAR maxValue;\nBEGIN\n  maxValue := 0;\n  WRITE maxValeu\nEND m;\n",
         ERR("5:9", UNKNOWN("MAXVALEU"))
             NOTE("5:9", "did you mean 'maxValue' (declared on line 2)?"),
         Replace(5, 9, 5, 17, "maxValue")},
};

// A missing END: the construct that lacks it, where it opened.
const Case kMissingEnds[] = {
    Case{"WhileWithoutEndBeforeModuleEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO\n    a := a + 1\nEND m;\n",
         ERR("6:5", EXPECTED("END", "Identifier")) NOTE("4:3", "the WHILE on line 4 has no END"),
         kNoFix},
    Case{"IfWithoutEndBeforeModuleEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    a := 2\nEND m;\n",
         ERR("6:5", EXPECTED("END", "Identifier")) NOTE("4:3", "the IF on line 4 has no END"),
         kNoFix},
    Case{"BlockWithoutEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  BEGIN\n    a := 2\nEND m;\n",
         ERR("6:5", EXPECTED("END", "Identifier")) NOTE("4:3", "the BEGIN on line 4 has no END"),
         kNoFix},
    // The next statement stands under the WHILE, not under its body.
    Case{"WhileWithoutEndBeforeStatement",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO\n    a := a + 1\n  WRITE a\nEND m;\n",
         ERR("6:3", EXPECTED("END", "WRITE")) NOTE("4:3", "the WHILE on line 4 has no END"),
         kNoFix},
    Case{"IfWithoutEndBeforeStatement",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n  WRITE a\nEND m;\n",
         ERR("6:3", EXPECTED("END", "WRITE")) NOTE("4:3", "the IF on line 4 has no END"), kNoFix},
    // The END under the IF closed the WHILE.
    Case{"InnerWhileWithoutEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    WHILE a < 9 DO\n      a := a + 1\n  END\n"
         "END m;\n",
         ERR("8:5", EXPECTED("END", "Identifier")) NOTE("5:5", "the WHILE on line 5 has no END"),
         kNoFix},
    // The END under the WHILE is its own; the IF's is missing.
    Case{"IfWithoutEndAroundWhile",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    WHILE a < 9 DO\n      a := a + 1\n"
         "    END\nEND m;\n",
         ERR("8:5", EXPECTED("END", "Identifier")) NOTE("4:3", "the IF on line 4 has no END"),
         kNoFix},
    // The keyword as the student wrote it.
    Case{"LowerCaseWhileWithoutEnd",
         "module m;\nvar a;\nbegin\n  while a < 9 do\n    a := a + 1\nend m;\n",
         ERR("6:5", EXPECTED("END", "Identifier")) NOTE("4:3", "the while on line 4 has no END"),
         kNoFix},
    // No indentation to go by; the module's name shows whose END is there.
    Case{"UnindentedWhileWithoutEnd",
         "MODULE m;\nVAR a;\nBEGIN\nWHILE a < 9 DO\na := a + 1\nEND m;\n",
         ERR("6:5", EXPECTED("END", "Identifier")) NOTE("4:1", "the WHILE on line 4 has no END"),
         kNoFix},
    Case{"WhileWithoutEndInProcedure",
         "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  WHILE a < 9 DO\n    a := a + 1\nEND p;\n"
         "BEGIN\n  p\nEND m;\n",
         ERR("7:5", EXPECTED("END", "Identifier")) NOTE("5:3", "the WHILE on line 5 has no END"),
         kNoFix},
    Case{"ProcedureWithoutEnd",
         "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  a := 1\nBEGIN\n  p\nEND m;\n",
         ERR("6:1", EXPECTED("END", "BEGIN"))
             NOTE("3:1", "the procedure 'p' on line 3 has no 'END p;'"),
         kNoFix},
    // The module's BEGIN was read as a block in the procedure, and the
    // check stops only at the module's name.
    Case{"ProcedureWithoutEndFoundAtModuleEnd",
         "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  a := 1;\nBEGIN\n  p\nEND m;\n",
         ERR("8:5", EXPECTED("END", "Identifier"))
             NOTE("3:1", "the procedure 'p' on line 3 has no 'END p;'"),
         kNoFix},
    // The next procedure's PROCEDURE stands under this one's, after its ';'
    // or without it.
    Case{"ProcedureWithoutEndBeforeProcedure",
         "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  x := 1;\nPROCEDURE q;\nBEGIN\n  x := 1\n"
         "END q;\nBEGIN\n  p\nEND m;\n",
         ERR("6:1", EXPECTED("END", "PROCEDURE"))
             NOTE("3:1", "the procedure 'p' on line 3 has no 'END p;'"),
         kNoFix},
    Case{"NestedProcedureWithoutEndBeforeProcedure",
         "MODULE m;\nVAR x;\nPROCEDURE r;\n  PROCEDURE p;\n  BEGIN\n    x := 1\n"
         "  PROCEDURE q;\n  BEGIN\n    x := 1\n  END q;\nBEGIN\n  p\nEND r;\nBEGIN\n  r\nEND m;\n",
         ERR("7:3", EXPECTED("END", "PROCEDURE"))
             NOTE("4:3", "the procedure 'p' on line 4 has no 'END p;'"),
         kNoFix},
};

// A ';' missing inside a WHILE, IF or block: the next statement starts at the
// indentation of the one before, and the construct's END follows.
const Case kSemicolons[] = {
    Case{"SemicolonMissingInWhile",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO\n    a := a + 1\n    WRITE a\n  END\nEND m;\n",
         ERR("6:5", EXPECTED("END", "WRITE"))
             NOTE("5:15", "a ';' is probably missing at the end of line 5"),
         Insert(5, 15, ";")},
    Case{"SemicolonMissingInWhileCrLf",
         "MODULE m;\r\nVAR a;\r\nBEGIN\r\n  WHILE a < 9 DO\r\n    a := a + 1\r\n    WRITE a\r\n"
         "  END\r\nEND m;\r\n",
         ERR("6:5", EXPECTED("END", "WRITE"))
             NOTE("5:15", "a ';' is probably missing at the end of line 5"),
         Insert(5, 15, ";")},
    Case{"SemicolonMissingInThenBranch",
         "MODULE m;\nVAR a, b;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n    b := 3\n  END\nEND m;\n",
         ERR("6:5", EXPECTED("END", "Identifier"))
             NOTE("5:11", "a ';' is probably missing at the end of line 5"),
         Insert(5, 11, ";")},
    Case{"SemicolonMissingInElseBranch",
         "MODULE m;\nVAR a, b;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n  END ELSE\n    a := 3\n"
         "    b := 3\n  END\nEND m;\n",
         ERR("8:5", EXPECTED("END", "Identifier"))
             NOTE("7:11", "a ';' is probably missing at the end of line 7"),
         Insert(7, 11, ";")},
    Case{"SemicolonMissingInElseIfBranch",
         "MODULE m;\nVAR a, b;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n  END ELSEIF a = 2 THEN\n"
         "    a := 3\n    WHILE b < 3 DO b := b + 1 END\n  END\nEND m;\n",
         ERR("8:5", EXPECTED("END", "WHILE"))
             NOTE("7:11", "a ';' is probably missing at the end of line 7"),
         Insert(7, 11, ";")},
    Case{"SemicolonMissingInBlock",
         "MODULE m;\nVAR a, b;\nBEGIN\n  BEGIN\n    a := 2\n    b := 3\n  END\nEND m;\n",
         ERR("6:5", EXPECTED("END", "Identifier"))
             NOTE("5:11", "a ';' is probably missing at the end of line 5"),
         Insert(5, 11, ";")},
    Case{"SemicolonMissingInWhileOfProcedure",
         "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  WHILE a < 9 DO\n    a := a + 1\n    WRITE a\n"
         "  END\nEND p;\nBEGIN\n  p\nEND m;\n",
         ERR("7:5", EXPECTED("END", "WRITE"))
             NOTE("6:15", "a ';' is probably missing at the end of line 6"),
         Insert(6, 15, ";")},
    // Two are missing: the fix mends the first, and the check stops later.
    Case{"TwoSemicolonsMissing",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO\n    a := a + 1\n    WRITE a\n    WRITE a\n"
         "  END\nEND m;\n",
         ERR("6:5", EXPECTED("END", "WRITE"))
             NOTE("5:15", "a ';' is probably missing at the end of line 5"),
         Insert(5, 15, ";")},
};

// C's ELSE IF, a ';' between END and ELSE, an ELSE without the END before
// it, and ELSEIF after ELSE.
const Case kBranches[] = {
    Case{"ElseIfInTwoWords",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2 END ELSE IF a = 2 THEN a := 3 END\n"
         "END m;\n",
         ERR("5:5", EXPECTED("END", "Identifier"))
             NOTE("4:28", "ELSE IF starts a second IF inside the ELSE, which needs its own END; "
                          "write ELSEIF as one word"),
         Replace(4, 28, 4, 35, "ELSEIF")},
    Case{"ElseIfInTwoWordsOnLines",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n  END ELSE IF a = 2 THEN\n"
         "    a := 3\n  END\nEND m;\n",
         ERR("9:5", EXPECTED("END", "Identifier"))
             NOTE("6:7", "ELSE IF starts a second IF inside the ELSE, which needs its own END; "
                         "write ELSEIF as one word"),
         Replace(6, 7, 6, 14, "ELSEIF")},
    Case{"SemicolonBeforeElse",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2 END; ELSE a := 3 END\nEND m;\n",
         ERR("4:29", EXPECTED("END", "ELSE"))
             NOTE("4:27", "remove this ';': ELSE must come straight after the IF's END"),
         Delete(4, 27, 4, 28)},
    Case{"SemicolonBeforeElseOnItsLine",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n  END;\n  ELSE\n    a := 3\n"
         "  END\nEND m;\n",
         ERR("7:3", EXPECTED("END", "ELSE"))
             NOTE("6:6", "remove this ';': ELSE must come straight after the IF's END"),
         Delete(6, 6, 6, 7)},
    Case{"SemicolonBeforeElseIf",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2 END; ELSEIF a = 2 THEN a := 3 END\n"
         "END m;\n",
         ERR("4:29", EXPECTED("END", "ELSEIF"))
             NOTE("4:27", "remove this ';': ELSEIF must come straight after the IF's END"),
         Delete(4, 27, 4, 28)},
    // The hint exists; the END it asks for is the one edit.
    Case{"ElseWithoutEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2 ELSE a := 3 END\nEND m;\n",
         ERR("4:24", EXPECTED("END", "ELSE"))
             NOTE("4:24", "every branch of an IF ends in its own END: IF a = 1 THEN a := 2 END "
                          "ELSE a := 3 END"),
         Insert(4, 24, "END ")},
    // The student's own IF with the END, long or many-lined branches
    // shortened.
    Case{"ElseWithoutEndOnLines",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    a := 2;\n    a := a * a + 1\n  ELSE\n"
         "    a := 3\n  END\nEND m;\n",
         ERR("7:3", EXPECTED("END", "ELSE"))
             NOTE("7:3", "every branch of an IF ends in its own END: IF a = 1 THEN ... END "
                         "ELSE a := 3 END"),
         Insert(7, 3, "END ")},
    Case{"ElseWithoutEndBeforeLongBranch",
         "MODULE m;\nVAR a, b;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n  ELSE\n    a := 3;\n"
         "    b := a * a + 1;\n    WRITE b\n  END\nEND m;\n",
         ERR("6:3", EXPECTED("END", "ELSE"))
             NOTE("6:3", "every branch of an IF ends in its own END: IF a = 1 THEN a := 2 END "
                         "ELSE ... END"),
         Insert(6, 3, "END ")},
    Case{"ElseIfBranchWithoutEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2 END ELSEIF a = 2 THEN a := 1\n"
         "  ELSEIF a = 3 THEN a := 7 END\nEND m;\n",
         ERR("5:3", EXPECTED("END", "ELSEIF"))
             NOTE("5:3", "every branch of an IF ends in its own END: ELSEIF a = 2 THEN a := 1 "
                         "END ELSEIF a = 3 THEN a := 7 END"),
         Insert(5, 3, "END ")},
    // C's ELSE IF with one END: the inner IF needs its own.
    Case{"ElseIfInTwoWordsWithoutEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2 ELSE IF a = 2 THEN a := 3 END\n"
         "END m;\n",
         ERR("4:24", EXPECTED("END", "ELSE"))
             NOTE("4:24", "every branch of an IF ends in its own END: IF a = 1 THEN a := 2 END "
                          "ELSE IF a = 2 THEN a := 3 END END"),
         Insert(4, 24, "END ")},
    Case{"ElseIfAfterElse",
         "MODULE m;\nVAR a;\nBEGIN\n"
         "  IF a = 1 THEN a := 2 END ELSE a := 3 END ELSEIF a = 4 THEN END\nEND m;\n",
         ERR("4:44", EXPECTED("END", "ELSEIF"))
             NOTE("4:44", "the ELSE must be the last branch of an IF, so this ELSEIF has to come "
                          "before it"),
         kNoFix},
    Case{"ElseIfAfterElseOnLines",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n  END ELSE\n    a := 3\n"
         "  END ELSEIF a = 4 THEN\n    a := 5\n  END\nEND m;\n",
         ERR("8:7", EXPECTED("END", "ELSEIF"))
             NOTE("8:7", "the ELSE must be the last branch of an IF, so this ELSEIF has to come "
                         "before it"),
         kNoFix},
};

// Procedures take no parameters and are called by name alone.
const Case kProcedures[] = {
    Case{"ParenthesesInDeclaration",
         "MODULE m;\nPROCEDURE show();\nBEGIN\n  WRITE 1\nEND show;\nBEGIN\n  show\nEND m;\n",
         ERR("2:15", EXPECTED(";", "("))
             NOTE("2:15", "a procedure takes nothing in ( ): PROCEDURE show;"),
         Delete(2, 15, 2, 17)},
    Case{"ParametersInDeclaration",
         "MODULE m;\nPROCEDURE add(x, y);\nBEGIN\n  WRITE x + y\nEND add;\nBEGIN\nEND m;\n",
         ERR("2:14", EXPECTED(";", "("))
             NOTE("2:14", "a procedure takes nothing in ( ); declare x and y as variables with VAR "
                          "instead"),
         kNoFix},
    // A type, VAR, or a name declared already: not new variables to declare.
    Case{"TypedParametersInDeclaration",
         "MODULE m;\nPROCEDURE add(x, y: INTEGER);\nBEGIN\nEND add;\nBEGIN\nEND m;\n",
         ERR("2:14", EXPECTED(";", "("))
             NOTE("2:14", "a procedure takes nothing in ( ): PROCEDURE add; the values it needs go "
                          "in variables declared with VAR"),
         kNoFix},
    Case{"VarParameterInDeclaration",
         "MODULE m;\nPROCEDURE add(VAR x);\nBEGIN\nEND add;\nBEGIN\nEND m;\n",
         ERR("2:14", EXPECTED(";", "("))
             NOTE("2:14", "a procedure takes nothing in ( ): PROCEDURE add; the values it needs go "
                          "in variables declared with VAR"),
         kNoFix},
    Case{"DeclaredNameAsParameter",
         "MODULE m;\nVAR x;\nPROCEDURE add(x);\nBEGIN\nEND add;\nBEGIN\nEND m;\n",
         ERR("3:14", EXPECTED(";", "("))
             NOTE("3:14", "a procedure takes nothing in ( ): PROCEDURE add; the values it needs go "
                          "in variables declared with VAR"),
         kNoFix},
    Case{"ParenthesesInCall",
         "MODULE m;\nPROCEDURE show;\nBEGIN\n  WRITE 1\nEND show;\nBEGIN\n  show()\n"
         "END m;\n",
         ERR("7:7", EXPECTED("END", "("))
             NOTE("7:7", "a procedure is called by its name alone: show"),
         Delete(7, 7, 7, 9)},
    Case{"ParenthesesInCallBeforeSemicolon",
         "MODULE m;\nPROCEDURE show;\nBEGIN\n  WRITE 1\nEND show;\nBEGIN\n  show();\n  show\n"
         "END m;\n",
         ERR("7:7", EXPECTED("END", "("))
             NOTE("7:7", "a procedure is called by its name alone: show"),
         Delete(7, 7, 7, 9)},
    Case{"ArgumentInCall",
         "MODULE m;\nVAR a;\nPROCEDURE show;\nBEGIN\n  WRITE a\nEND show;\nBEGIN\n  show(5)\n"
         "END m;\n",
         ERR("8:7", EXPECTED("END", "("))
             NOTE("8:7", "a procedure takes no values: call it as show alone, and pass the value "
                         "in a variable"),
         kNoFix},
};

const Case kKeywordsAsNames[] = {
    Case{"KeywordAsVariable",
         "MODULE m;\nVAR start, end;\nBEGIN\nEND m;\n",
         ERR("2:12", EXPECTED("Identifier", "END"))
             NOTE("2:12", "'end' is a word of the language, so it cannot be a name; choose another "
                          "name"),
         kNoFix},
    Case{"KeywordAsFirstVariable",
         "MODULE m;\nVAR if, a;\nBEGIN\nEND m;\n",
         ERR("2:5", EXPECTED("Identifier", "IF"))
             NOTE("2:5", "'if' is a word of the language, so it cannot be a name; choose another "
                         "name"),
         kNoFix},
    Case{"KeywordAsConstant",
         "MODULE m;\nCONST do = 1;\nBEGIN\nEND m;\n",
         ERR("2:7", EXPECTED("Identifier", "DO"))
             NOTE("2:7", "'do' is a word of the language, so it cannot be a name; choose another "
                         "name"),
         kNoFix},
    Case{"KeywordAsProcedure",
         "MODULE m;\nPROCEDURE write;\nBEGIN\nEND write;\nBEGIN\nEND m;\n",
         ERR("2:11", EXPECTED("Identifier", "WRITE"))
             NOTE("2:11", "'write' is a word of the language, so it cannot be a name; choose "
                          "another name"),
         kNoFix},
};

// Comments, operators and words of other languages.
const Case kOtherLanguages[] = {
    Case{"LineCommentOfC",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1 // start at one\nEND m;\n",
         ERR("4:11", EXPECTED(FACTOR, "/"))
             NOTE("4:10", "comments are written (* like this *): (* start at one *)"),
         Replace(4, 10, 4, 25, "(* start at one *)")},
    Case{"BlockCommentOfC",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1 /* start at one */\nEND m;\n",
         ERR("4:11", EXPECTED(FACTOR, "*"))
             NOTE("4:10", "comments are written (* like this *): (* start at one *)"),
         Replace(4, 10, 4, 28, "(* start at one *)")},
    Case{"LineCommentOfCOnItsOwnLine",
         "MODULE m;\nVAR a;\nBEGIN\n  // start at one\n  a := 1\nEND m;\n",
         ERR("4:3", EXPECTED("END", "/"))
             NOTE("4:3", "comments are written (* like this *): (* start at one *)"),
         Replace(4, 3, 4, 18, "(* start at one *)")},
    Case{"BlockCommentOfCAfterStatement",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1; /* start at one */\n  a := 2\nEND m;\n",
         ERR("4:11", EXPECTED("END", "/"))
             NOTE("4:11", "comments are written (* like this *): (* start at one *)"),
         Replace(4, 11, 4, 29, "(* start at one *)")},
    Case{"BlockCommentOfCNeverClosed",
         "MODULE m;\nVAR a;\nBEGIN\n  /* start at one\n  a := 1\nEND m;\n",
         ERR("4:3", EXPECTED("END", "/")) NOTE("4:3", "comments are written (* like this *)"), kNoFix},
    Case{"CommentInBraces",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1 { start at one }\nEND m;\n",
         ERR("4:10", CHAR("{"))
             NOTE("4:10", "comments are written (* like this *): (* start at one *)"),
         Replace(4, 10, 4, 26, "(* start at one *)")},
    Case{"DoubleEquals",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a == 1 THEN a := 2 END\nEND m;\n",
         ERR("4:9", EXPECTED(FACTOR, "=")) NOTE("4:9", "a comparison takes one '=': a = 1"),
         Delete(4, 9, 4, 10)},
    Case{"LessOrEqualTurnedRound",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a =< 1 THEN a := 2 END\nEND m;\n",
         ERR("4:9", EXPECTED(FACTOR, "<"))
             NOTE("4:8", "less than or equal is written '<=': a <= 1"),
         Replace(4, 8, 4, 10, "<=")},
    Case{"GreaterOrEqualTurnedRound",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a => 1 DO a := a - 1 END\nEND m;\n",
         ERR("4:12", EXPECTED(FACTOR, ">"))
             NOTE("4:11", "greater than or equal is written '>=': a >= 1"),
         Replace(4, 11, 4, 13, ">=")},
    // The hints exist; the '#' is the one edit.
    Case{"NotEqualOfBasic",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a <> 1 THEN a := 1 END\nEND m;\n",
         ERR("4:9", EXPECTED(FACTOR, ">"))
             NOTE("4:8", "not-equal is written '#'; '<>' is read as '<' followed by '>'"),
         Replace(4, 8, 4, 10, "#")},
    Case{"NotEqualOfC",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a != 1 THEN a := 1 END\nEND m;\n",
         ERR("4:8", CHAR("!")) NOTE("4:8", "not-equal is written '#'"), Replace(4, 8, 4, 10, "#")},
    Case{"AndOfC",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a > 0 && a < 9 THEN a := 0 END\nEND m;\n",
         ERR("4:12", CHAR("&"))
             NOTE("4:12", "there is no '&&' in this language: a condition compares just two "
                          "values, so put one IF inside another"),
         kNoFix},
    Case{"OrOfC",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a < 0 || a > 9 THEN a := 0 END\nEND m;\n",
         ERR("4:12", CHAR("|"))
             NOTE("4:12", "there is no '||' in this language: a condition compares just two "
                          "values"),
         kNoFix},
    Case{"NotOfC",
         "MODULE m;\nVAR a;\nBEGIN\n  IF !(a = 1) THEN a := 1 END\nEND m;\n",
         ERR("4:6", CHAR("!"))
             NOTE("4:6", "there is no '!' in this language: write the opposite comparison, a # 1"),
         kNoFix},
    Case{"AndWord",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a > 0 AND a < 9 THEN a := 0 END\nEND m;\n",
         ERR("4:12", EXPECTED("THEN", "Identifier"))
             NOTE("4:12", "there is no 'AND' in this language: a condition compares just two "
                          "values, so put one IF inside another"),
         kNoFix},
    Case{"OrWord",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 0 OR a > 9 DO a := 0 END\nEND m;\n",
         ERR("4:15", EXPECTED("DO", "Identifier"))
             NOTE("4:15", "there is no 'OR' in this language: a condition compares just two values"),
         kNoFix},
    Case{"NotWord",
         "MODULE m;\nVAR a;\nBEGIN\n  IF NOT (a = 1) THEN a := 1 END\nEND m;\n",
         ERR("4:6", UNKNOWN("NOT"))
             NOTE("4:6", "there is no NOT in this language: write the opposite comparison, a # 1"),
         kNoFix},
    Case{"IncrementOfC",
         "MODULE m;\nVAR count;\nBEGIN\n  count := 0;\n  count++\nEND m;\n",
         ERR("5:8", EXPECTED(":=", "+"))
             NOTE("5:8", "there is no '++' in this language: count := count + 1"),
         Replace(5, 8, 5, 10, " := count + 1")},
    Case{"DecrementOfC",
         "MODULE m;\nVAR count;\nBEGIN\n  count := 9;\n  count--\nEND m;\n",
         ERR("5:8", EXPECTED(":=", "-"))
             NOTE("5:8", "there is no '--' in this language: count := count - 1"),
         Replace(5, 8, 5, 10, " := count - 1")},
    Case{"AddAndAssignOfC",
         "MODULE m;\nVAR total;\nBEGIN\n  total := 0;\n  total += 5\nEND m;\n",
         ERR("5:9", EXPECTED(":=", "+"))
             NOTE("5:9", "there is no '+=' in this language: total := total + 5"),
         Replace(5, 9, 5, 11, ":= total +")},
    Case{"PrintForWrite",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\n  PRINT a\nEND m;\n",
         ERR("5:3", UNKNOWN("PRINT"))
             NOTE("5:3", "this language writes a value with WRITE: WRITE a"),
         Replace(5, 3, 5, 8, "WRITE")},
    Case{"PrintInSmallLetters",
         "MODULE m;\nVAR a;\nBEGIN\n  print a\nEND m;\n",
         ERR("4:3", UNKNOWN("PRINT"))
             NOTE("4:3", "this language writes a value with WRITE: write a"),
         Replace(4, 3, 4, 8, "write")},
    // The other keywords a note shows or a fix puts in, in the case the
    // program writes the keyword at hand.
    Case{"ThenMissingInLowerCase",
         "module m;\nvar a;\nbegin\n  if a = 1\n    a := 2\n  end\nend m;\n",
         ERR("5:5", EXPECTED("THEN", "Identifier"))
             NOTE("4:11", "then is missing after 'if a = 1'"),
         Insert(4, 11, " then")},
    Case{"ElseIfInLowerCase",
         "module m;\nvar a;\nbegin\n  if a = 1 then a := 1 end else if a = 2 then a := 2 end\n"
         "end m;\n",
         ERR("5:5", EXPECTED("END", "Identifier"))
             NOTE("4:28", "ELSE IF starts a second IF inside the ELSE, which needs its own END; "
                          "write elseif as one word"),
         Replace(4, 28, 4, 35, "elseif")},
    Case{"ForLoop",
         "MODULE m;\nVAR i;\nBEGIN\n  FOR i := 1 TO 10 DO WRITE i END\nEND m;\n",
         ERR("4:3", UNKNOWN("FOR"))
             NOTE("4:3", "there is no FOR loop in this language; count with WHILE instead: "
                         "i := 1; WHILE i <= 10 DO ...; i := i + 1 END"),
         kNoFix},
    // A step other than one: no WHILE to show that counts the same.
    Case{"ForLoopWithStep",
         "MODULE m;\nVAR i;\nBEGIN\n  FOR i := 0 TO 10 STEP 2 DO WRITE i END\nEND m;\n",
         ERR("4:3", UNKNOWN("FOR"))
             NOTE("4:3", "there is no FOR loop in this language; count with WHILE instead"),
         kNoFix},
    Case{"RepeatLoop",
         "MODULE m;\nVAR i;\nBEGIN\n  i := 0;\n  REPEAT i := i + 1 UNTIL i = 10\nEND m;\n",
         ERR("5:3", UNKNOWN("REPEAT"))
             NOTE("5:3", "there is no REPEAT loop in this language; use a WHILE loop instead"),
         kNoFix},
    Case{"ReturnStatement",
         "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  a := 1;\n  RETURN\nEND p;\nBEGIN\n  p\n"
         "END m;\n",
         ERR("6:3", UNKNOWN("RETURN"))
             NOTE("6:3", "there is no RETURN in this language: a procedure ends at its END"),
         kNoFix},
};

// Declarations with types, declarations after BEGIN, a forgotten BEGIN.
const Case kDeclarations[] = {
    Case{"TypeOfVariable",
         "MODULE m;\nVAR x: INTEGER;\nBEGIN\n  x := 1\nEND m;\n",
         ERR("2:6", EXPECTED(";", "Unknown"))
             NOTE("2:6", "variables are declared without a type: VAR x;"),
         Delete(2, 6, 2, 15)},
    Case{"TypeOfVariables",
         "MODULE m;\nVAR x, y : INTEGER;\nBEGIN\n  x := y\nEND m;\n",
         ERR("2:10", EXPECTED(";", "Unknown"))
             NOTE("2:9", "variables are declared without a type: VAR x, y;"),
         Delete(2, 9, 2, 19)},
    Case{"TypeOfConstant",
         "MODULE m;\nCONST n: INTEGER = 5;\nBEGIN\n  WRITE n\nEND m;\n",
         ERR("2:8", EXPECTED("=", "Unknown"))
             NOTE("2:8", "constants are declared without a type: CONST n = 5;"),
         Delete(2, 8, 2, 17)},
    Case{"VariableDeclaredAfterBegin",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\n  VAR b;\n  b := a\nEND m;\n",
         ERR("5:3", EXPECTED("END", "VAR"))
             NOTE("5:3", "VAR, CONST and PROCEDURE come before BEGIN: move this VAR up, above the "
                         "BEGIN on line 3"),
         kNoFix},
    Case{"ConstantDeclaredAfterBegin",
         "MODULE m;\nBEGIN\n  CONST n = 5;\n  WRITE n\nEND m;\n",
         ERR("3:3", EXPECTED("END", "CONST"))
             NOTE("3:3", "VAR, CONST and PROCEDURE come before BEGIN: move this CONST up, above "
                         "the BEGIN on line 2"),
         kNoFix},
    // The first statement is read as one more variable of the section.
    Case{"BeginForgottenBeforeAssignment",
         "MODULE m;\nVAR a;\n  a := 1;\n  WRITE a\nEND m;\n",
         ERR("3:5", EXPECTED(";", ":="))
             NOTE("3:3", "a BEGIN is missing before the first instruction"),
         Insert(3, 3, "BEGIN ")},
    Case{"BeginForgottenBeforeWrite",
         "MODULE m;\nVAR a;\n  WRITE 1\nEND m;\n",
         ERR("3:3", EXPECTED("BEGIN", "WRITE"))
             NOTE("3:3", "a BEGIN is missing before the first instruction"),
         Insert(3, 3, "BEGIN ")},
    Case{"BeginForgottenWithoutDeclarations",
         "MODULE m;\n  WRITE 1\nEND m;\n",
         ERR("2:3", EXPECTED("BEGIN", "WRITE"))
             NOTE("2:3", "a BEGIN is missing before the first instruction"),
         Insert(2, 3, "BEGIN ")},
    Case{"BeginForgottenInProcedure",
         "MODULE m;\nVAR a;\nPROCEDURE p;\n  a := 1\nEND p;\nBEGIN\n  p\nEND m;\n",
         ERR("4:3", EXPECTED("BEGIN", "Identifier"))
             NOTE("4:3", "a BEGIN is missing before the first instruction"),
         Insert(4, 3, "BEGIN ")},
};

// A missing THEN or DO: the note where it goes, at the end of the condition.
const Case kThenAndDo[] = {
    Case{"ThenMissingAtLineEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1\n    a := 2\n  END\nEND m;\n",
         ERR("5:5", EXPECTED("THEN", "Identifier"))
             NOTE("4:11", "THEN is missing after 'IF a = 1'"),
         Insert(4, 11, " THEN")},
    Case{"ThenMissingOnOneLine",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 a := 2 END\nEND m;\n",
         ERR("4:12", EXPECTED("THEN", "Identifier"))
             NOTE("4:11", "THEN is missing after 'IF a = 1'"),
         Insert(4, 11, " THEN")},
    Case{"ThenMissingBeforeWrite",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 WRITE a END\nEND m;\n",
         ERR("4:12", EXPECTED("THEN", "WRITE")) NOTE("4:11", "THEN is missing after 'IF a = 1'"),
         Insert(4, 11, " THEN")},
    // A procedure's name cannot go on with the condition: it starts a statement.
    Case{"ThenMissingBeforeCall",
         "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN END p;\nBEGIN\n  IF a = 1\n    p\n  END\nEND m;\n",
         ERR("7:5", EXPECTED("THEN", "Identifier"))
             NOTE("6:11", "THEN is missing after 'IF a = 1'"),
         Insert(6, 11, " THEN")},
    Case{"ThenMissingAfterElseIf",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2\n  END ELSEIF a = 2\n    a := 3\n  END\n"
         "END m;\n",
         ERR("6:5", EXPECTED("THEN", "Identifier"))
             NOTE("5:19", "THEN is missing after 'ELSEIF a = 2'"),
         Insert(5, 19, " THEN")},
    Case{"DoMissingAtLineEnd",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9\n    a := a + 1\n  END\nEND m;\n",
         ERR("5:5", EXPECTED("DO", "Identifier")) NOTE("4:14", "DO is missing after 'WHILE a < 9'"),
         Insert(4, 14, " DO")},
    Case{"DoMissingAtLineEndCrLf",
         "MODULE m;\r\nVAR a;\r\nBEGIN\r\n  WHILE a < 9\r\n    a := a + 1\r\n  END\r\nEND m;\r\n",
         ERR("5:5", EXPECTED("DO", "Identifier")) NOTE("4:14", "DO is missing after 'WHILE a < 9'"),
         Insert(4, 14, " DO")},
};

// Where the file ends too early ("!none!" found), and how a module and a
// procedure end.
const Case kEnds[] = {
    Case{"EmptyFile",
         "",
         ERR("1:1", EXPECTED("MODULE", "!none!"))
             NOTE("1:1", "the file ends here without a program; a program starts with MODULE, "
                         "its name and a ';'"),
         kNoFix},
    Case{"BlankLinesOnly",
         "\n\n",
         ERR("3:1", EXPECTED("MODULE", "!none!"))
             NOTE("3:1", "the file ends here without a program; a program starts with MODULE, "
                         "its name and a ';'"),
         kNoFix},
    Case{"CommentOnly",
         "(* my program *)\n",
         ERR("2:1", EXPECTED("MODULE", "!none!"))
             NOTE("2:1", "the file ends here without a program; a program starts with MODULE, "
                         "its name and a ';'"),
         kNoFix},
    Case{"FinalSemicolonMissing",
         "MODULE m;\nBEGIN\nEND m\n",
         ERR("4:1", EXPECTED(";", "!none!"))
             NOTE("3:6", "the file ends without the ';' that ends the module: END m;"),
         Insert(3, 6, ";")},
    Case{"FinalSemicolonMissingAtLastByte",
         "MODULE m;\nBEGIN\nEND m",
         ERR("3:6", EXPECTED(";", "!none!"))
             NOTE("3:6", "the file ends without the ';' that ends the module: END m;"),
         Insert(3, 6, ";")},
    Case{"ModuleEndMissing",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1\n",
         ERR("5:1", EXPECTED("END", "!none!"))
             NOTE("5:1", "the file ends without the module's END: END m;"),
         Insert(5, 1, "END m;")},
    Case{"ModuleEndMissingAfterSemicolon",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\n",
         ERR("5:1", EXPECTED("END", "!none!"))
             NOTE("5:1", "the file ends without the module's END: END m;"),
         Insert(5, 1, "END m;")},
    // Where no rule above says more: that the file ends there, and the
    // construct still open inside it, not which other ENDs are missing.
    Case{"FileEndsInWhile",
         "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 1 DO\n",
         ERR("5:1", EXPECTED("END", "!none!"))
             NOTE("5:1", "the file ends here, before the program is finished")
                 NOTE("4:3", "the WHILE on line 4 has no END"),
         kNoFix},
    Case{"FileEndsInProcedure",
         "MODULE m;\nPROCEDURE p;\nBEGIN\n",
         ERR("4:1", EXPECTED("END", "!none!"))
             NOTE("4:1", "the file ends here, before the program is finished")
                 NOTE("2:1", "the procedure 'p' on line 2 has no 'END p;'"),
         kNoFix},
    Case{"FileEndsAfterDeclarations",
         "MODULE m;\nVAR a;\n",
         ERR("3:1", EXPECTED("BEGIN", "!none!"))
             NOTE("3:1", "the file ends here, before the program is finished"),
         kNoFix},
    Case{"FileEndsInExpression",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1 +\n",
         ERR("5:1", EXPECTED(FACTOR, "!none!"))
             NOTE("5:1", "the file ends here, before the program is finished"),
         kNoFix},
    // Code that a note shows or a fix puts in is written as the program
    // writes its keywords.
    Case{"ModuleEndMissingInLowerCase",
         "module m;\nvar a;\nbegin\n  a := 1\n",
         ERR("5:1", EXPECTED("END", "!none!"))
             NOTE("5:1", "the file ends without the module's END: end m;"),
         Insert(5, 1, "end m;")},
    Case{"ElseWithoutEndInLowerCase",
         "module m;\nvar a;\nbegin\n  if a = 1 then a := 2 else a := 3 end\nend m;\n",
         ERR("4:24", EXPECTED("END", "ELSE"))
             NOTE("4:24", "every branch of an IF ends in its own END: if a = 1 then a := 2 end else "
                          "a := 3 end"),
         Insert(4, 24, "end ")},
    Case{"BeginForgottenInLowerCase",
         "module m;\nvar a;\n  a := 1\nend m;\n",
         ERR("3:5", EXPECTED(";", ":="))
             NOTE("3:3", "a BEGIN is missing before the first instruction"),
         Insert(3, 3, "begin ")},
    Case{"ModuleNameMissingAtFileEnd",
         "MODULE m;\nBEGIN\nEND\n",
         ERR("4:1", EXPECTED("Identifier", "!none!"))
             NOTE("3:4", "the file ends without the module's name and ';' after its END: END m;"),
         Insert(3, 4, " m;")},
    Case{"ModuleEndsWithPeriod",
         "MODULE m;\nBEGIN\nEND m.\n",
         ERR("3:6", EXPECTED(";", ".")) NOTE("3:6", "the module ends with ';', not '.': END m;"),
         Replace(3, 6, 3, 7, ";")},
    Case{"ModuleEndWithoutNameEndsWithPeriod",
         "MODULE m;\nBEGIN\nEND.\n",
         ERR("3:4", EXPECTED("Identifier", "."))
             NOTE("3:4", "the module's END repeats its name and ends with ';': END m;"),
         Replace(3, 4, 3, 5, " m;")},
    Case{"ModuleEndWithoutName",
         "MODULE m;\nBEGIN\nEND;\n",
         ERR("3:4", EXPECTED("Identifier", ";"))
             NOTE("3:4", "the module's END repeats its name: END m;"),
         Insert(3, 4, " m")},
    Case{"ProcedureEndWithoutName",
         "MODULE m;\nPROCEDURE p;\nBEGIN\nEND;\nBEGIN\n  p\nEND m;\n",
         ERR("4:4", EXPECTED("Identifier", ";"))
             NOTE("4:4", "a procedure's END repeats its name: END p;"),
         Insert(4, 4, " p")},
    Case{"ProcedureEndsWithPeriod",
         "MODULE m;\nPROCEDURE p;\nBEGIN\nEND p.\nBEGIN\n  p\nEND m;\n",
         ERR("4:6", EXPECTED(";", "."))
             NOTE("4:6", "a procedure's END ends with ';', not '.': END p;"),
         Replace(4, 6, 4, 7, ";")},
    Case{"ProcedureEndNameWrong",
         "MODULE m;\nPROCEDURE count;\nBEGIN\nEND cuont;\nBEGIN\n  count\nEND m;\n",
         ERR("4:5", "Error 3: Procedureend COUNT expected, but CUONT found")
             NOTE("4:5", "the procedure is named 'count' on line 2, and its END repeats that "
                         "name: END count;"),
         Replace(4, 5, 4, 10, "count")},
    Case{"ModuleEndNameWrong",
         "MODULE first;\nBEGIN\nEND frist;\n",
         WARN("3:5", "Module ID <> End ID")
             NOTE("3:5", "the module is named 'first' on line 1, and its END repeats that name: "
                         "END first;"),
         Replace(3, 5, 3, 10, "first")},
};

// Numbers written as in other languages.
const Case kNumbers[] = {
    Case{"HexadecimalOfC",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 0xFF\nEND m;\n",
         ERR("4:9", EXPECTED("END", "Identifier"))
             NOTE("4:8", "hexadecimal numbers are written with '$': $FF"),
         Replace(4, 8, 4, 12, "$FF")},
    Case{"HexadecimalOfCInConstant",
         "MODULE m;\nCONST mask = 0x0F;\nBEGIN\nEND m;\n",
         ERR("2:15", EXPECTED(";", "Identifier"))
             NOTE("2:14", "hexadecimal numbers are written with '$': $0F"),
         Replace(2, 14, 2, 18, "$0F")},
    Case{"DecimalFraction",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 1.5\nEND m;\n",
         ERR("4:9", EXPECTED("END", "."))
             NOTE("4:8", "numbers here are whole numbers, so 1.5 cannot be written"),
         kNoFix},
    Case{"DecimalFractionInConstant",
         "MODULE m;\nCONST pi = 3.14;\nBEGIN\nEND m;\n",
         ERR("2:13", EXPECTED(";", "."))
             NOTE("2:12", "numbers here are whole numbers, so 3.14 cannot be written"),
         kNoFix},
    Case{"NumberBeforeName",
         "MODULE m;\nVAR a, x;\nBEGIN\n  a := 2x\nEND m;\n",
         ERR("4:9", EXPECTED("END", "Identifier")) NOTE("4:8", "to multiply, write 2 * x"),
         Replace(4, 8, 4, 10, "2 * x")},
    Case{"NumberBeforeNameInSum",
         "MODULE m;\nVAR a, x;\nBEGIN\n  a := 3 + 2x\nEND m;\n",
         ERR("4:13", EXPECTED("END", "Identifier")) NOTE("4:12", "to multiply, write 2 * x"),
         Replace(4, 12, 4, 14, "2 * x")},
};

#define NAME_CHARACTERS "names use only the letters A to Z, the digits 0 to 9 and '_'"

// Letters outside A to Z, other encodings, characters that look like ASCII.
const Case kCharacters[] = {
    // The name is read only up to the letter, and that part is unknown.
    Case{"LetterInNameOfStatement",
         "MODULE m;\nVAR grosse;\nBEGIN\n  gr\xC3\xB6\xC3\x9F" "e := 1\nEND m;\n",
         ERR("4:3", UNKNOWN("GR")) NOTE("4:5", "this is the character '\\xC3\\xB6' (U+00F6)")
             NOTE("4:5", NAME_CHARACTERS),
         kNoFix},
    Case{"LetterInNameInExpression",
         "MODULE m;\nVAR grosse;\nBEGIN\n  WRITE gr\xC3\xB6\xC3\x9F" "e\nEND m;\n",
         ERR("4:9", UNKNOWN("GR")) NOTE("4:11", "this is the character '\\xC3\\xB6' (U+00F6)")
             NOTE("4:11", NAME_CHARACTERS),
         kNoFix},
    Case{"Latin1LetterInDeclaration",
         "MODULE m;\nVAR gr\xF6sse;\nBEGIN\nEND m;\n",
         ERR("2:7", CHAR("\\xF6"))
             NOTE("2:7", "this is the byte 0xF6, which is '\\xC3\\xB6' in Latin-1: the file is not "
                         "saved as UTF-8")
                 NOTE("2:7", NAME_CHARACTERS),
         kNoFix},
    Case{"Latin1LetterInStatement",
         "MODULE m;\nVAR grosse;\nBEGIN\n  gr\xF6sse := 1\nEND m;\n",
         ERR("4:3", UNKNOWN("GR"))
             NOTE("4:5", "this is the byte 0xF6, which is '\\xC3\\xB6' in Latin-1: the file is not "
                         "saved as UTF-8")
                 NOTE("4:5", NAME_CHARACTERS),
         kNoFix},
    Case{"Windows1252Dash",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 5 \x96 2\nEND m;\n",
         ERR("4:10", CHAR("\\x96"))
             NOTE("4:10", "this is the byte 0x96, which is '\\xE2\\x80\\x93' in Windows-1252: the "
                          "file is not saved as UTF-8")
                 NOTE("4:10", "it looks like '-' but is not; type '-' instead"),
         Replace(4, 10, 4, 11, "-")},
    Case{"Windows1252Quote",
         "MODULE m;\nBEGIN\n  WRITE \x93hi\x94\nEND m;\n",
         ERR("3:9", CHAR("\\x93"))
             NOTE("3:9", "this is the byte 0x93, which is '\\xE2\\x80\\x9C' in Windows-1252: the file "
                         "is not saved as UTF-8")
                 NOTE("3:9", "the language has no text in quotes: WRITE writes only numbers, such "
                             "as WRITE x + 1"),
         kNoFix},
    Case{"CyrillicLetterAsName",
         "MODULE m;\nVAR \xD0\xB0;\nBEGIN\nEND m;\n",
         ERR("2:5", CHAR("\\xD0")) NOTE("2:5", "this is the character '\\xD0\\xB0' (U+0430)")
             NOTE("2:5", "it looks like the letter 'a' but is not one; type 'a' instead"),
         Replace(2, 5, 2, 7, "a")},
    Case{"CyrillicLetterInName",
         "MODULE m;\nVAR sum;\nBEGIN\n  sum := 0;\n  WRITE \xD1\x95um\nEND m;\n",
         ERR("5:9", CHAR("\\xD1")) NOTE("5:9", "this is the character '\\xD1\\x95' (U+0455)")
             NOTE("5:9", "it looks like the letter 's' but is not one; type 's' instead"),
         Replace(5, 9, 5, 11, "s")},
    // Typed right, the name is still unknown: no one edit mends it.
    Case{"CyrillicLetterInUnknownName",
         "MODULE m;\nVAR a;\nBEGIN\n  WRITE \xD1\x95um\nEND m;\n",
         ERR("4:9", CHAR("\\xD1")) NOTE("4:9", "this is the character '\\xD1\\x95' (U+0455)")
             NOTE("4:9", "it looks like the letter 's' but is not one; type 's' instead"),
         kNoFix},
    // The keyword is cut at the letter, and its first part taken for a name.
    Case{"CyrillicLetterInKeyword",
         "MODULE m;\nB\xD0\x95GIN\nEND m;\n",
         ERR("2:1", EXPECTED("BEGIN", "Identifier"))
             NOTE("2:2", "this is the character '\\xD0\\x95' (U+0415)")
                 NOTE("2:2", "it looks like the letter 'E' but is not one; type 'E' instead"),
         Replace(2, 2, 2, 4, "E")},
    Case{"EnDashForMinus",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 5 \xE2\x80\x93 2\nEND m;\n",
         ERR("4:10", CHAR("\\xE2")) NOTE("4:10", "this is the character '\\xE2\\x80\\x93' (U+2013)")
             NOTE("4:10", "it looks like '-' but is not; type '-' instead"),
         Replace(4, 10, 4, 13, "-")},
    Case{"MinusSignForMinus",
         "MODULE m;\nVAR a;\nBEGIN\n  a := 5 \xE2\x88\x92 2\nEND m;\n",
         ERR("4:10", CHAR("\\xE2")) NOTE("4:10", "this is the character '\\xE2\\x88\\x92' (U+2212)")
             NOTE("4:10", "it looks like '-' but is not; type '-' instead"),
         Replace(4, 10, 4, 13, "-")},
    Case{"NotEqualSign",
         "MODULE m;\nVAR a;\nBEGIN\n  IF a \xE2\x89\xA0 1 THEN END\nEND m;\n",
         ERR("4:8", CHAR("\\xE2")) NOTE("4:8", "this is the character '\\xE2\\x89\\xA0' (U+2260)")
             NOTE("4:8", "not-equal is written '#'"),
         Replace(4, 8, 4, 11, "#")},
    // Among declarations a minus mends nothing.
    Case{"DashInDeclaration",
         "MODULE m;\nVAR a\xE2\x80\x93" "b;\nBEGIN\nEND m;\n",
         ERR("2:6", CHAR("\\xE2")) NOTE("2:6", "this is the character '\\xE2\\x80\\x93' (U+2013)")
             NOTE("2:6", "it looks like '-' but is not; type '-' instead"),
         kNoFix},
    // The hint exists; removing the mark is the one edit.
    Case{"ByteOrderMark",
         "\xEF\xBB\xBFMODULE m;\nBEGIN\nEND m;\n",
         ERR("1:1", CHAR("\\xEF"))
             NOTE("1:1", "the file starts with a byte order mark (U+FEFF), an invisible character; "
                         "save the file as UTF-8 without a byte order mark"),
         Delete(1, 1, 1, 4)},
};

// A name hidden by a local one, and a name that belongs to another procedure.
const Case kScopes[] = {
    // A later declaration found however it is written: after a comment, a
    // ',' without a blank, a form feed, and as a constant after a ';'. (The
    // bytes around a name decide whether all the tokens are read for it.)
#define DECLARED_LATER(place, line) \
  ERR("4:7", UNKNOWN("CUONT"))      \
  NOTE(place, "'cuont' is declared only later, on line " line ": declare a name before you use it")
    Case{"DeclaredLaterAfterComment",
         "MODULE m;\nVAR count;\nPROCEDURE p;\nBEGIN cuont := 1 END p;\nVAR (* later *) cuont;\n"
         "BEGIN END m;\n",
         DECLARED_LATER("5:17", "5"), kNoFix},
    Case{"DeclaredLaterAfterComma",
         "MODULE m;\nVAR count;\nPROCEDURE p;\nBEGIN cuont := 1 END p;\nVAR a,cuont;\nBEGIN END m;\n",
         DECLARED_LATER("5:7", "5"), kNoFix},
    Case{"DeclaredLaterAfterFormFeed",
         "MODULE m;\nVAR count;\nPROCEDURE p;\nBEGIN cuont := 1 END p;\nVAR\fcuont;\nBEGIN END m;\n",
         DECLARED_LATER("5:5", "5"), kNoFix},
    Case{"DeclaredLaterAsConstant",
         "MODULE m;\nVAR count;\nPROCEDURE p;\nBEGIN WRITE cuont END p;\nCONST k = 1;\n  cuont = 2;\n"
         "BEGIN END m;\n",
         ERR("4:13", UNKNOWN("CUONT"))
             NOTE("6:3", "'cuont' is declared only later, on line 6: declare a name before you use it"),
         kNoFix},
#undef DECLARED_LATER
    Case{"ConstantHidesVariable",
         "MODULE m;\nVAR count;\nPROCEDURE p;\nCONST count = 0;\nBEGIN\n  count := count + 1\n"
         "END p;\nBEGIN\nEND m;\n",
         ERR("6:3", "Error 8: No Constant allowed here 'COUNT'")
             NOTE("4:7", "'count' here is the constant declared on line 4, which hides the "
                         "variable 'count' of line 2"),
         kNoFix},
    Case{"ProcedureHidesVariable",
         "MODULE m;\nVAR total;\nPROCEDURE p;\nPROCEDURE total;\nBEGIN END total;\nBEGIN\n"
         "  WRITE total\nEND p;\nBEGIN\nEND m;\n",
         ERR("7:9", "Error 5: Variable or Constant expected 'TOTAL'")
             NOTE("4:11", "'total' here is the procedure declared on line 4, which hides the "
                          "variable 'total' of line 2"),
         kNoFix},
    Case{"VariableHidesProcedure",
         "MODULE m;\nPROCEDURE show;\nBEGIN END show;\nPROCEDURE p;\nVAR show;\nBEGIN\n  show\n"
         "END p;\nBEGIN\nEND m;\n",
         ERR("8:1", EXPECTED(":=", "END"))
             NOTE("5:5", "'show' here is the variable declared on line 5, which hides the "
                         "procedure 'show' of line 2"),
         kNoFix},
    Case{"NameOfLaterProcedure",
         "MODULE m;\nPROCEDURE p;\nBEGIN x := 1 END p;\nPROCEDURE q;\nVAR x;\nBEGIN END q;\n"
         "BEGIN\nEND m;\n",
         ERR("3:7", UNKNOWN("X"))
             NOTE("5:5", "'x' belongs to the procedure 'q' on line 4 and can be used only inside "
                         "it"),
         kNoFix},
    Case{"NameOfProcedureInModuleBody",
         "MODULE m;\nCONST step = 1;\nPROCEDURE p;\nCONST size = 1; steps = 2;\nBEGIN END p;\n"
         "BEGIN\n  WRITE steps\nEND m;\n",
         ERR("7:9", UNKNOWN("STEPS"))
             NOTE("4:17", "'steps' belongs to the procedure 'p' on line 3 and can be used only "
                          "inside it"),
         kNoFix},
    Case{"NameOfProcedureAssigned",
         "MODULE m;\nPROCEDURE count;\nVAR total;\nBEGIN\n  total := 0\nEND count;\nBEGIN\n"
         "  total := 1\nEND m;\n",
         ERR("8:3", UNKNOWN("TOTAL"))
             NOTE("3:5", "'total' belongs to the procedure 'count' on line 2 and can be used only "
                         "inside it"),
         kNoFix},
};

// A sign after an operator: the fixed text, and "value" for "term".
const Case kSigns[] = {
    Case{"SignAfterTimes",
         "MODULE m;\nVAR a, b;\nBEGIN\n  a := a * -b\nEND m;\n",
         ERR("4:12", EXPECTED(FACTOR, "-"))
             NOTE("4:12", "a sign after '*' needs parentheses around it and its value: a * (-b)"),
         Replace(4, 12, 4, 14, "(-b)")},
    Case{"SignAfterMinus",
         "MODULE m;\nVAR a, b;\nBEGIN\n  a := a - -b\nEND m;\n",
         ERR("4:12", EXPECTED(FACTOR, "-"))
             NOTE("4:12", "a sign after '-' needs parentheses around it and its value: a - (-b)"),
         Replace(4, 12, 4, 14, "(-b)")},
    Case{"SignBeforeNumber",
         "MODULE m;\nVAR a;\nBEGIN\n  a := a - -1\nEND m;\n",
         ERR("4:12", EXPECTED(FACTOR, "-"))
             NOTE("4:12", "a sign after '-' needs parentheses around it and its value: a - (-1)"),
         Replace(4, 12, 4, 14, "(-1)")},
    // The value before the operator is one in parentheses.
    Case{"SignAfterParenthesisedValue",
         "MODULE m;\nVAR a, b;\nBEGIN\n  a := (a + 1) * -b\nEND m;\n",
         ERR("4:18", EXPECTED(FACTOR, "-"))
             NOTE("4:18", "a sign after '*' needs parentheses around it and its value: "
                          "(a + 1) * (-b)"),
         Replace(4, 18, 4, 20, "(-b)")},
    Case{"SignBeforeParentheses",
         "MODULE m;\nVAR a, b;\nBEGIN\n  WRITE a / -(b + 1)\nEND m;\n",
         ERR("4:13", EXPECTED(FACTOR, "-"))
             NOTE("4:13", "a sign after '/' needs parentheses around it and its value: "
                          "a / (-(b + 1))"),
         Replace(4, 13, 4, 21, "(-(b + 1))")},
};

INSTANTIATE_TEST_SUITE_P(Today, BeginnerHint, testing::ValuesIn(kToday), CaseName);
INSTANTIATE_TEST_SUITE_P(NoHint, BeginnerHint, testing::ValuesIn(kNoHint), CaseName);
INSTANTIATE_TEST_SUITE_P(SignWithoutValue, BeginnerHint, testing::ValuesIn(kSignWithoutValue),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(StructureNoHint, BeginnerHint, testing::ValuesIn(kStructureNoHint),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(WrongWords, BeginnerHint, testing::ValuesIn(kWrongWords), CaseName);
INSTANTIATE_TEST_SUITE_P(Slips, BeginnerHint, testing::ValuesIn(kSlips), CaseName);
INSTANTIATE_TEST_SUITE_P(Scopes, BeginnerHint, testing::ValuesIn(kScopes), CaseName);
INSTANTIATE_TEST_SUITE_P(Characters, BeginnerHint, testing::ValuesIn(kCharacters), CaseName);
INSTANTIATE_TEST_SUITE_P(Numbers, BeginnerHint, testing::ValuesIn(kNumbers), CaseName);
INSTANTIATE_TEST_SUITE_P(OtherLanguages, BeginnerHint, testing::ValuesIn(kOtherLanguages),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(MissingEnds, BeginnerHint, testing::ValuesIn(kMissingEnds),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Semicolons, BeginnerHint, testing::ValuesIn(kSemicolons),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Branches, BeginnerHint, testing::ValuesIn(kBranches), CaseName);
INSTANTIATE_TEST_SUITE_P(Procedures, BeginnerHint, testing::ValuesIn(kProcedures),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(KeywordsAsNames, BeginnerHint,
                         testing::ValuesIn(kKeywordsAsNames), CaseName);
INSTANTIATE_TEST_SUITE_P(Declarations, BeginnerHint, testing::ValuesIn(kDeclarations),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(ThenAndDo, BeginnerHint, testing::ValuesIn(kThenAndDo),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Ends, BeginnerHint, testing::ValuesIn(kEnds), CaseName);
INSTANTIATE_TEST_SUITE_P(Signs, BeginnerHint, testing::ValuesIn(kSigns), CaseName);

const std::span<const Case> kTables[] = {
    kToday,      kNoHint,         kWrongWords,     kSignWithoutValue, kStructureNoHint,
    kSlips,      kMissingEnds,
    kSemicolons, kBranches,       kProcedures,     kKeywordsAsNames, kOtherLanguages,
    kDeclarations, kThenAndDo,    kEnds,           kNumbers,      kCharacters,
    kScopes,     kSigns,
};

std::vector<Case> AllRows(bool withFixOnly) {
  std::vector<Case> rows;
  for (const std::span<const Case> table : kTables)
    for (const Case& c : table)
      if (!withFixOnly || c.fix) rows.push_back(c);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(AllRows, BeginnerProgram, testing::ValuesIn(AllRows(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(AllRows, BeginnerFix, testing::ValuesIn(AllRows(true)), CaseName);

}  // namespace
