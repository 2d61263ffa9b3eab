// Hints: small programs with the faults beginners make, each with the
// diagnostic and its hint as the GNU form shows them, and near misses that
// must get no hint at all. Every case is also checked for the console text,
// which hints must leave exactly as it is.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "check.h"
#include "cli/console.h"
#include "cli/forms.h"
#include "hints.h"
#include "line_index.h"

namespace {

struct Case {
  const char* name;
  std::string_view source;
  std::string_view gnu;  // GNU form of the check with hints, for the file "t.mod"
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

CheckResult WithHints(std::string_view source, std::size_t block = 0) {
  CheckOptions options;
  options.hints = true;
  return CheckText(source, options, block);
}

class Hinted : public testing::TestWithParam<Case> {};

TEST_P(Hinted, ShowsTheHintInTheGnuForm) {
  const Case& c = GetParam();
  EXPECT_EQ(GnuText(WithHints(c.source), "t.mod"), c.gnu);
  // The hints come from the text, however the check was handed it.
  EXPECT_EQ(GnuText(WithHints(c.source, 1), "t.mod"), c.gnu);
}

TEST_P(Hinted, LeavesTheConsoleTextAsItIs) {
  const Case& c = GetParam();
  const CheckResult plain = CheckText(c.source);
  for (const Finding& f : plain.findings) EXPECT_TRUE(f.hints.empty()) << "not asked for";
  EXPECT_EQ(ConsoleText(WithHints(c.source)), ConsoleText(plain));
}

bool AtOrBefore(Position a, Position b) {
  return a.line < b.line || (a.line == b.line && a.column <= b.column);
}

// Every fix a hint carries mends its finding: applied to the source, the
// check finds no error of that code, nor any error, at or before its place.
TEST_P(Hinted, FixesMendTheirFindings) {
  const Case& c = GetParam();
  const CheckResult result = WithHints(c.source);
  const LineIndex lines(c.source);
  for (const Finding& mended : result.findings)
    for (const Hint& h : mended.hints) {
      if (!h.fix || !mended.span) continue;
      const std::size_t begin = lines.Offset(h.fix->span.start), end = lines.Offset(h.fix->span.end);
      std::string fixed(c.source.substr(0, begin));
      fixed.append(h.fix->text).append(c.source.substr(end));
      for (const Finding& f : CheckText(fixed).findings) {
        const bool early = !f.span || AtOrBefore(f.span->start, mended.span->start);
        EXPECT_FALSE(early && (f.code == mended.code || f.severity == Severity::Error))
            << "still " << f.message << " in:\n" << fixed;
      }
    }
}

#define ERR(place, text) "t.mod:" place ": error: " text "\n"
#define WARN(place, text) "t.mod:" place ": warning: " text "\n"
#define NOTE(place, text) "t.mod:" place ": note: " text "\n"
#define EXPECTED(what, found) "Error 1: Parser: " what " expected, " found " found instead"

INSTANTIATE_TEST_SUITE_P(
    Punctuation, Hinted,
    testing::Values(
        Case{"CommentNeverClosed",
             "MODULE m;\nVAR a;\nBEGIN\n  a := 1 (* set a *\nEND m;\n",
             ERR("6:1", EXPECTED("END", "!none!"))
                 NOTE("4:10", "this comment is never closed, so it takes the rest of the file; "
                              "'*)' ends a comment")},
        // "(*)" opens a comment and does not close it.
        Case{"CommentOpenedByParenStarParen",
             "MODULE m;\r\nBEGIN (*) note\r\nEND m;\r\n",
             ERR("4:1", EXPECTED("END", "!none!"))
                 NOTE("2:7", "this comment is never closed, so it takes the rest of the file; "
                             "'*)' ends a comment")},
        Case{"SemicolonMissingBetweenStatements",
             "MODULE m;\nVAR a, b;\nBEGIN\n  a := 1\n  b := 2\nEND m;\n",
             ERR("5:3", EXPECTED("END", "Identifier"))
                 NOTE("4:9", "a ';' is probably missing at the end of line 4")},
        Case{"SemicolonMissingInProcedure",
             "MODULE m;\nVAR a, b;\nPROCEDURE p;\nBEGIN\n  a := 1\n  b := 2\nEND p;\n"
             "BEGIN\nEND m;\n",
             ERR("6:3", EXPECTED("END", "Identifier"))
                 NOTE("5:9", "a ';' is probably missing at the end of line 5")},
        // A name one edit from END but assigned to starts a statement.
        // A procedure may call itself: without a ';' after it, its name
        // starts a statement.
        Case{"SemicolonMissingBeforeCallOfItself",
             "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  a := 1\n  p\nEND p;\nBEGIN\nEND m;\n",
             ERR("6:3", EXPECTED("END", "Identifier"))
                 NOTE("5:9", "a ';' is probably missing at the end of line 5")},
        Case{"SemicolonMissingBeforeAssignedName",
             "MODULE m;\nVAR a, ends;\nBEGIN\n  a := 1\n  ends := 2\nEND m;\n",
             ERR("5:3", EXPECTED("END", "Identifier"))
                 NOTE("4:9", "a ';' is probably missing at the end of line 4")},
        Case{"SemicolonMissingBeforeWhile",
             "MODULE m;\r\nVAR a;\r\nBEGIN\r\n  a := 1 (* start *)\r\n"
             "  WHILE a < 9 DO a := a + 1 END\r\nEND m;\r\n",
             ERR("5:3", EXPECTED("END", "WHILE"))
                 NOTE("4:9", "a ';' is probably missing at the end of line 4")},
        Case{"SemicolonMissingAfterHeading",
             "MODULE m\nVAR a;\nBEGIN\nEND m;\n",
             ERR("2:1", EXPECTED(";", "VAR"))
                 NOTE("1:9", "a ';' is probably missing at the end of line 1")},
        Case{"SemicolonMissingAfterProcedure",
             "MODULE m;\nPROCEDURE p;\nBEGIN\nEND p\nBEGIN\n  p\nEND m;\n",
             ERR("5:1", EXPECTED(";", "BEGIN"))
                 NOTE("4:6", "a ';' is probably missing at the end of line 4")},
        // In the module's own body a BEGIN can only start a block statement.
        Case{"SemicolonMissingBeforeBlock",
             "MODULE m;\nVAR a;\nBEGIN\n  a := 1\n  BEGIN a := 2 END\nEND m;\n",
             ERR("5:3", EXPECTED("END", "BEGIN"))
                 NOTE("4:9", "a ';' is probably missing at the end of line 4")},
        Case{"EqualsForAssignment",
             "MODULE m;\nVAR a;\nBEGIN\n  a = 1\nEND m;\n",
             ERR("4:5", EXPECTED(":=", "="))
                 NOTE("4:5",
                      "'=' compares two values; to give 'a' a value, write ':=': a := 1")},
        Case{"AnglesForNotEqual",
             "MODULE m;\nVAR a;\nBEGIN\n  IF a <> 1 THEN a := 1 END\nEND m;\n",
             ERR("4:9", EXPECTED("Identifier, Integer, (", ">"))
                 NOTE("4:8", "not-equal is written '#'; '<>' is read as '<' followed by '>'")},
        Case{"AnglesBeforeEquals",
             "MODULE m;\nVAR a;\nBEGIN\n  WHILE a <>= 1 DO END\nEND m;\n",
             ERR("4:12", EXPECTED("Identifier, Integer, (", ">="))
                 NOTE("4:11", "not-equal is written '#'; '<>' is read as '<' followed by '>'")},
        Case{"BangForNotEqual",
             "MODULE m;\nVAR a;\nBEGIN\n  IF a != 1 THEN END\nEND m;\n",
             ERR("4:8", "Error 0: Scanner: Unexpected Char Found in Stream: !")
                 NOTE("4:8", "not-equal is written '#'")},
        Case{"SignAfterTimes",
             "MODULE m;\nVAR a, b;\nBEGIN\n  a := a * -b\nEND m;\n",
             ERR("4:12", EXPECTED("Identifier, Integer, (", "-"))
                 NOTE("4:12", "a sign after '*' needs parentheses around it and its value: "
                              "a * (-b)")},
        Case{"SignAfterSign",
             "MODULE m;\nVAR a, b;\nBEGIN\n  a := a - +b\nEND m;\n",
             ERR("4:12", EXPECTED("Identifier, Integer, (", "+"))
                 NOTE("4:12", "a sign after '-' needs parentheses around it and its value: "
                              "a - (+b)")},
        Case{"SignedConstant",
             "MODULE m;\nCONST c = -1;\nBEGIN\nEND m;\n",
             ERR("2:11", EXPECTED("Integer", "-"))
                 NOTE("2:11", "a constant's value is a number without a sign, as in CONST c = 1")},
        // A closed comment: no hint on it, but on the END missing after it.
        Case{"CommentClosed",
             "MODULE m;\nBEGIN (**)\n",
             ERR("3:1", EXPECTED("END", "!none!"))
                 NOTE("3:1", "the file ends without the module's END: END m;")},
        Case{"ProcedureEndName",
             "MODULE m;\nPROCEDURE p;\nBEGIN END q;\nBEGIN\nEND m;\n",
             ERR("3:11", "Error 3: Procedureend P expected, but Q found")
                 NOTE("3:11", "the procedure is named 'p' on line 2, and its END repeats that "
                              "name: END p;")}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Branches, Hinted,
    testing::Values(
        Case{"ElseWithoutEnd",
             "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2 ELSE a := 3 END\nEND m;\n",
             ERR("4:24", EXPECTED("END", "ELSE"))
                 NOTE("4:24", "every branch of an IF ends in its own END: IF a = 1 THEN a := 2 END "
                              "ELSE a := 3 END")},
        Case{"ElseIfWithoutEnd",
             "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2;\n"
             "  ELSEIF a = 2 THEN a := 3 END\nEND m;\n",
             ERR("5:3", EXPECTED("END", "ELSEIF"))
                 NOTE("5:3", "every branch of an IF ends in its own END: IF a = 1 THEN a := 2; END "
                             "ELSEIF a = 2 THEN a := 3 END")},
        // The END before the ELSE closes the WHILE; the THEN branch is open,
        // and too long to be shown whole.
        Case{"ElseAfterInnerEnd",
             "MODULE m;\nVAR a;\nBEGIN\n"
             "  IF a = 1 THEN WHILE a < 9 DO a := a + 1 END ELSE a := 3 END\nEND m;\n",
             ERR("4:47", EXPECTED("END", "ELSE"))
                 NOTE("4:47", "every branch of an IF ends in its own END: IF a = 1 THEN ... END "
                              "ELSE a := 3 END")},
        // After the END of a THEN branch the IF may go on with ELSE or ELSEIF.
        Case{"ElseWrittenWrong",
             "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 2 END ELS a := 3 END\nEND m;\n",
             ERR("4:28", EXPECTED("END", "Identifier")) NOTE("4:28", "did you mean 'ELSE'?")},
        Case{"ElseIfWrittenWrong",
             "MODULE m;\nVAR a;\nBEGIN\n"
             "  IF a = 1 THEN a := 2 END elsif a = 2 THEN a := 3 END\nEND m;\n",
             ERR("4:28", EXPECTED("END", "Identifier")) NOTE("4:28", "did you mean 'elseif'?")}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Names, Hinted,
    testing::Values(
        Case{"WhileWrittenWrong",
             "MODULE m;\nVAR a;\nBEGIN\n  whil a < 1 DO a := a + 1 END\nEND m;\n",
             ERR("4:3", "Error 4: Unknown Identifier 'WHIL'") NOTE("4:3", "did you mean 'while'?")},
        Case{"EndWrittenWrong",
             "MODULE m;\nVAR a;\nBEGIN\n  a := 1;\nENDD m;\n",
             ERR("5:1", "Error 4: Unknown Identifier 'ENDD'") NOTE("5:1", "did you mean 'END'?")},
        Case{"EndWrittenWrongAfterStatement",
             "MODULE m;\nVAR a;\nBEGIN\n  a := 1\nEnd_ m;\n",
             ERR("5:1", EXPECTED("END", "Identifier")) NOTE("5:1", "did you mean 'End'?")},
        Case{"BeginWrittenWrong",
             "MODULE m;\nVAR a;\nBEGN\n  a := 1\nEND m;\n",
             ERR("4:3", EXPECTED(";", "Identifier"))
                 NOTE("3:1", "'BEGN' was taken for a declared name; did you mean 'BEGIN'?")},
        Case{"BeginWrittenWrongAfterConstants",
             "MODULE m;\nCONST c = 1;\nbegn\n  WRITE c\nEND m;\n",
             ERR("4:3", EXPECTED("=", "WRITE"))
                 NOTE("3:1", "'begn' was taken for a declared name; did you mean 'begin'?")},
        Case{"BeginWrittenWrongWithoutDeclarations",
             "MODULE m;\nBEGN\nEND m;\n",
             ERR("2:1", EXPECTED("BEGIN", "Identifier")) NOTE("2:1", "did you mean 'BEGIN'?")},
        Case{"ProcedureWrittenWrong",
             "MODULE m;\nVAR a;\nPROCEDUR p;\nBEGIN END p;\nBEGIN\nEND m;\n",
             ERR("3:10", EXPECTED(";", "Identifier"))
                 NOTE("3:1",
                      "'PROCEDUR' was taken for a declared name; did you mean 'PROCEDURE'?")},
        Case{"ThenWrittenWrong",
             "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THN a := 2 END\nEND m;\n",
             ERR("4:12", EXPECTED("THEN", "Identifier")) NOTE("4:12", "did you mean 'THEN'?")},
        Case{"ModuleWrittenWrong",
             "Modul m;\nBEGIN\nEND m;\n",
             ERR("1:1", EXPECTED("MODULE", "Identifier")) NOTE("1:1", "did you mean 'Module'?")},
        Case{"VisibleNameWrittenWrong",
             "MODULE m;\nVAR count;\nBEGIN\n  count := 0;\n  WRITE coun + 1\nEND m;\n",
             ERR("5:9", "Error 4: Unknown Identifier 'COUN'")
                 NOTE("5:9", "did you mean 'count' (declared on line 2)?")},
        // Where a keyword is one edit away too but the name is assigned to,
        // it is the variable that was meant.
        Case{"AssignedNameIsNoKeyword",
             "MODULE m;\nVAR ends;\nBEGIN\n  endd := 1\nEND m;\n",
             ERR("4:3", "Error 4: Unknown Identifier 'ENDD'")
                 NOTE("4:3", "did you mean 'ends' (declared on line 2)?")},
        Case{"ComparedNameIsNoKeyword",
             "MODULE m;\nVAR ends;\nBEGIN\n  endd = 1\nEND m;\n",
             ERR("4:3", "Error 4: Unknown Identifier 'ENDD'")
                 NOTE("4:3", "did you mean 'ends' (declared on line 2)?")},
        Case{"OuterNameWrittenWrongInProcedure",
             "MODULE m;\nVAR total;\nPROCEDURE add;\nBEGIN totl := totl + 1 END add;\n"
             "BEGIN\nEND m;\n",
             ERR("4:7", "Error 4: Unknown Identifier 'TOTL'")
                 NOTE("4:7", "did you mean 'total' (declared on line 2)?")},
        // A name alone as a statement calls a procedure.
        Case{"CallWrittenWrong",
             "MODULE m;\nVAR a;\nPROCEDURE print;\nBEGIN END print;\nBEGIN\n  prin;\n  a := 1\n"
             "END m;\n",
             ERR("6:3", "Error 4: Unknown Identifier 'PRIN'")
                 NOTE("6:3", "did you mean 'print' (declared on line 3)?")},
        // Declared where the use cannot see it; no slip for the visible
        // name one edit away either.
        Case{"DeclaredLater",
             "MODULE m;\nVAR count;\nPROCEDURE p;\nBEGIN counts := 1 END p;\n"
             "VAR counts;\nBEGIN\nEND m;\n",
             ERR("4:7", "Error 4: Unknown Identifier 'COUNTS'")
                 NOTE("5:5", "'counts' is declared only later, on line 5: declare a name "
                             "before you use it")},
        Case{"ProcedureDeclaredLater",
             "MODULE m;\nPROCEDURE ping;\nBEGIN pong END ping;\n"
             "PROCEDURE pong;\nBEGIN ping END pong;\nBEGIN\nEND m;\n",
             ERR("3:7", "Error 4: Unknown Identifier 'PONG'")
                 NOTE("4:11", "'pong' is declared only later, on line 4: declare a name "
                              "before you use it")},
        // Later in a procedure around the use, which sees its names.
        Case{"DeclaredLaterInEnclosingProcedure",
             "MODULE m;\nPROCEDURE outer;\nPROCEDURE inner;\nBEGIN n := 1 END inner;\n"
             "VAR n;\nBEGIN END outer;\nBEGIN\nEND m;\n",
             ERR("4:7", "Error 4: Unknown Identifier 'N'")
                 NOTE("5:5", "'n' is declared only later, on line 5: declare a name before "
                             "you use it")},
        // Later, but as a local of a later procedure: not visible even then.
        Case{"DeclaredInLaterProcedure",
             "MODULE m;\nPROCEDURE p;\nBEGIN x := 1 END p;\nPROCEDURE q;\nVAR x;\nBEGIN END q;\n"
             "BEGIN\nEND m;\n",
             ERR("3:7", "Error 4: Unknown Identifier 'X'")
                 NOTE("5:5", "'x' belongs to the procedure 'q' on line 4 and can be used only "
                             "inside it")},
        Case{"DeclaredInAnotherProcedure",
             "MODULE m;\nCONST step = 1;\nPROCEDURE p;\nCONST size = 1; steps = 2;\nBEGIN END p;\n"
             "BEGIN\n  WRITE steps\nEND m;\n",
             ERR("7:9", "Error 4: Unknown Identifier 'STEPS'")
                 NOTE("4:17", "'steps' belongs to the procedure 'p' on line 3 and can be used "
                              "only inside it")},
        Case{"ModuleNameUsed",
             "MODULE sum;\nVAR a;\nBEGIN\n  a := sum\nEND sum;\n",
             ERR("4:8", "Error 4: Unknown Identifier 'SUM'")
                 NOTE("1:8", "'sum' is the module's own name and stands for nothing: it cannot be "
                             "used between BEGIN and END")},
        Case{"ConstantAssigned",
             "MODULE m;\nCONST c = 1;\nBEGIN\n  c := 2\nEND m;\n",
             ERR("4:3", "Error 8: No Constant allowed here 'C'")
                 NOTE("4:3", "'c' is a constant: its value is fixed where it is declared, and only "
                             "a variable can be assigned")},
        Case{"ConstantComparedForAssignment",
             "MODULE m;\nCONST c = 1;\nBEGIN\n  c = 2\nEND m;\n",
             ERR("4:3", "Error 8: No Constant allowed here 'C'")
                 NOTE("4:3", "'c' is a constant: its value is fixed where it is declared, and only "
                             "a variable can be assigned")},
        Case{"ConstantAsCall",
             "MODULE m;\nCONST c = 1;\nBEGIN\n  c;\n  WRITE c\nEND m;\n",
             ERR("4:3", "Error 8: No Constant allowed here 'C'")
                 NOTE("4:3", "'c' is a constant, so it cannot be called: only a procedure is called "
                             "by writing its name alone")},
        Case{"ProcedureAsValue",
             "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN END p;\nBEGIN\n  a := p\nEND m;\n",
             ERR("6:8", "Error 5: Variable or Constant expected 'P'")
                 NOTE("6:8", "'p' is a procedure, so it has no value to use here: only constants "
                             "and variables have values, and a procedure is called by its name "
                             "alone")}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Characters, Hinted,
    testing::Values(
        Case{"DoubleQuote",
             "MODULE m;\nBEGIN\n  WRITE \"hello\"\nEND m;\n",
             ERR("3:9", "Error 0: Scanner: Unexpected Char Found in Stream: \"")
                 NOTE("3:9", "the language has no text in quotes: WRITE writes only numbers, such "
                             "as WRITE x + 1")},
        Case{"CurlyQuote",
             "MODULE m;\nBEGIN\n  WRITE \xE2\x80\x9Chello\xE2\x80\x9D\nEND m;\n",
             ERR("3:9", "Error 0: Scanner: Unexpected Char Found in Stream: \\xE2")
                 NOTE("3:9", "this is the character '\\xE2\\x80\\x9C' (U+201C)")
                     NOTE("3:9", "the language has no text in quotes: WRITE writes only numbers, "
                                 "such as WRITE x + 1")},
        Case{"ByteOrderMark",
             "\xEF\xBB\xBFMODULE m;\nBEGIN\nEND m;\n",
             ERR("1:1", "Error 0: Scanner: Unexpected Char Found in Stream: \\xEF")
                 NOTE("1:1", "the file starts with a byte order mark (U+FEFF), an invisible "
                             "character; save the file as UTF-8 without a byte order mark")},
        Case{"LetterInName",
             "MODULE m;\nVAR gr\xC3\xB6\xC3\x9F" "e;\nBEGIN\nEND m;\n",
             ERR("2:7", "Error 0: Scanner: Unexpected Char Found in Stream: \\xC3")
                 NOTE("2:7", "this is the character '\\xC3\\xB6' (U+00F6)")
                     NOTE("2:7", "names use only the letters A to Z, the digits 0 to 9 and '_'")},
        // A Cyrillic letter that looks like no Latin one.
        Case{"CyrillicLetter",
             "MODULE m;\nVAR \xD0\xB1;\nBEGIN\nEND m;\n",
             ERR("2:5", "Error 0: Scanner: Unexpected Char Found in Stream: \\xD0")
                 NOTE("2:5", "this is the character '\\xD0\\xB1' (U+0431)")
                     NOTE("2:5", "names use only the letters A to Z, the digits 0 to 9 and '_'")},
        // A word of another script, though its first letter looks like 'c':
        // no slip of the keyboard.
        Case{"WordInAnotherScript",
             "MODULE m;\nVAR \xD1\x81\xD1\x83\xD0\xBC\xD0\xBC\xD0\xB0;\nBEGIN\nEND m;\n",
             ERR("2:5", "Error 0: Scanner: Unexpected Char Found in Stream: \\xD1")
                 NOTE("2:5", "this is the character '\\xD1\\x81' (U+0441)")
                     NOTE("2:5", "names use only the letters A to Z, the digits 0 to 9 and '_'")},
        // Any script: a character next to a name's characters, or where only
        // a name may stand, is taken for a letter of the name.
        Case{"LetterOfAnotherScriptInName",
             "MODULE m;\nVAR x\xE5\x90\x8D;\nBEGIN\nEND m;\n",
             ERR("2:6", "Error 0: Scanner: Unexpected Char Found in Stream: \\xE5")
                 NOTE("2:6", "this is the character '\\xE5\\x90\\x8D' (U+540D)")
                     NOTE("2:6", "names use only the letters A to Z, the digits 0 to 9 and '_'")},
        Case{"LetterOfAnotherScriptAfterVar",
             "MODULE m;\nVAR \xE5\x90\x8D;\nBEGIN\nEND m;\n",
             ERR("2:5", "Error 0: Scanner: Unexpected Char Found in Stream: \\xE5")
                 NOTE("2:5", "this is the character '\\xE5\\x90\\x8D' (U+540D)")
                     NOTE("2:5", "names use only the letters A to Z, the digits 0 to 9 and '_'")},
        // A letter that stands in no name: the character is named, names are not.
        Case{"LetterOutsideName",
             "MODULE m;\nBEGIN\n  WRITE \xC3\xA9\nEND m;\n",
             ERR("3:9", "Error 0: Scanner: Unexpected Char Found in Stream: \\xC3")
                 NOTE("3:9", "this is the character '\\xC3\\xA9' (U+00E9)")},
        Case{"NoBreakSpaceBeforeName",
             "MODULE m;\nVAR\xC2\xA0" "a;\nBEGIN\nEND m;\n",
             ERR("2:4", "Error 0: Scanner: Unexpected Char Found in Stream: \\xC2")
                 NOTE("2:4", "this is a no-break space (U+00A0), an invisible character")},
        Case{"SingleQuote",
             "MODULE m;\nBEGIN\n  WRITE 'a'\nEND m;\n",
             ERR("3:9", "Error 0: Scanner: Unexpected Char Found in Stream: '")
                 NOTE("3:9", "the language has no text in quotes: WRITE writes only numbers, such "
                             "as WRITE x + 1")},
        Case{"PrimeOnName",
             "MODULE m;\nVAR a;\nBEGIN\n  a' := 1\nEND m;\n",
             ERR("4:4", "Error 0: Scanner: Unexpected Char Found in Stream: '")
                 NOTE("4:4", "a name takes no prime ('); names use only the letters A to Z, the "
                             "digits 0 to 9 and '_'")},
        // A sign, not a letter: the character is named, names are not.
        Case{"EuroSign",
             "MODULE m;\nBEGIN\n  WRITE 5\xE2\x82\xAC\nEND m;\n",
             ERR("3:10", "Error 0: Scanner: Unexpected Char Found in Stream: \\xE2")
                 NOTE("3:10", "this is the character '\\xE2\\x82\\xAC' (U+20AC)")},
        Case{"NoBreakSpace",
             "MODULE m;\nVAR a;\nBEGIN\n  a :=\xC2\xA0" "1\nEND m;\n",
             ERR("4:7", "Error 0: Scanner: Unexpected Char Found in Stream: \\xC2")
                 NOTE("4:7", "this is a no-break space (U+00A0), an invisible character")},
        // A file without UTF-8, at a byte that neither Latin-1 nor
        // Windows-1252 gives a character.
        Case{"ByteOfAnotherEncoding",
             "MODULE m;\nVAR gr\x81sse;\nBEGIN\nEND m;\n",
             ERR("2:7", "Error 0: Scanner: Unexpected Char Found in Stream: \\x81")
                 NOTE("2:7", "this is the byte 0x81, which starts no UTF-8 character")},
        Case{"ControlByte",
             "MODULE m;\nBEGIN\x7F\nEND m;\n",
             ERR("2:6", "Error 0: Scanner: Unexpected Char Found in Stream: \\x7F")
                 NOTE("2:6", "this is the byte 0x7F, a control character")}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Literals, Hinted,
    testing::Values(
        Case{"DecimalTooLarge",
             "MODULE m;\nVAR a;\nBEGIN\n  a := 2147483648\nEND m;\n",
             ERR("4:8", "'2147483648' is not a valid integer")
                 NOTE("4:8", "a number may be at most 2147483647")},
        Case{"HexadecimalTooLarge",
             "MODULE m;\nCONST big = $100000000;\nBEGIN\nEND m;\n",
             ERR("2:13", "'$100000000' is not a valid integer")
                 NOTE("2:13", "a hexadecimal number may be at most $FFFFFFFF")},
        Case{"DollarWithoutDigits",
             "MODULE m;\nVAR a;\nBEGIN\n  a := $\nEND m;\n",
             ERR("4:8", "'$' is not a valid integer")
                 NOTE("4:8", "'$' starts a hexadecimal number and needs at least one digit 0-9 "
                             "or A-F after it")}),
    CaseName);

// The one failure at a token of the program: nesting deeper than the checker
// follows gets a plain sentence beside its report's words.
TEST(Hints, NestingTooDeepIsSaidPlainly) {
  std::string source = "MODULE m;\nVAR a;\nBEGIN\n  a := ";
  source += std::string(static_cast<std::size_t>(RunStackNesting()) + 5, '(');
  source += "1\nEND m;\n";
  const CheckResult r = WithHints(source);
  ASSERT_EQ(r.findings.size(), 1u);
  EXPECT_EQ(r.findings[0].code, "F5");
  ASSERT_EQ(r.findings[0].hints.size(), 1u);
  EXPECT_EQ(r.findings[0].hints[0].text.rfind("the program puts blocks, IFs, WHILEs", 0), 0u)
      << r.findings[0].hints[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, Hinted,
    testing::Values(
        Case{"ModuleEndName",
             "MODULE first;\nBEGIN\nEND second;\n",
             WARN("3:5", "Module ID <> End ID")
                 NOTE("3:5", "the module is named 'first' on line 1, and its END repeats that "
                             "name: END first;")},
        Case{"CodeAfterEnd",
             "MODULE m;\nBEGIN\nEND m;\nBEGIN\n",
             WARN("4:1", "Code after Module END is ignored!")
                 NOTE("4:1", "the module ends at the ';' after its closing name; what follows is "
                             "not checked")}),
    CaseName);

// Near misses: each looks like one of the faults above but is not it, and
// gets the diagnostic alone.
INSTANTIATE_TEST_SUITE_P(
    NearMisses, Hinted,
    testing::Values(
        // An ELSE where no THEN branch is open: in a WHILE, in a block,
        // after the ELSE branch. (An ELSEIF after the ELSE branch, and an
        // ELSE after the ';' that ended the IF, get hints of their own: see
        // the beginner table.)
        Case{"ElseInWhile",
             "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 1 DO a := a + 1 ELSE a := 0 END\nEND m;\n",
             ERR("4:29", EXPECTED("END", "ELSE"))},
        Case{"ElseInBlock",
             "MODULE m;\nVAR a;\nBEGIN\n  BEGIN a := 1 ELSE END\nEND m;\n",
             ERR("4:16", EXPECTED("END", "ELSE"))},
        Case{"SecondElse",
             "MODULE m;\nVAR a;\nBEGIN\n"
             "  IF a = 1 THEN a := 2 END ELSE a := 3 ELSE a := 4 END\nEND m;\n",
             ERR("4:40", EXPECTED("END", "ELSE"))},
        Case{"TwoEditsFromName",
             "MODULE m;\nVAR count;\nBEGIN\n  WRITE cuotn\nEND m;\n",
             ERR("4:9", "Error 4: Unknown Identifier 'CUOTN'")},
        Case{"TwoEditsFromKeyword",
             "MODULE m;\nVAR a;\nBEGIN\n  wihel a < 1 DO END\nEND m;\n",
             ERR("4:3", "Error 4: Unknown Identifier 'WIHEL'")},
        // At a statement's start only keywords that may start a statement
        // are offered; a visible name only where its kind may stand.
        Case{"ThenAtStatementStart",
             "MODULE m;\nVAR a;\nBEGIN\n  thn\nEND m;\n",
             ERR("4:3", "Error 4: Unknown Identifier 'THN'")},
        Case{"ConstAtStatementStart",
             "MODULE m;\nVAR a;\nBEGIN\n  cons\nEND m;\n",
             ERR("4:3", "Error 4: Unknown Identifier 'CONS'")},
        Case{"ProcedureAtStatementStart",
             "MODULE m;\nVAR a;\nBEGIN\n  procedur\nEND m;\n",
             ERR("4:3", "Error 4: Unknown Identifier 'PROCEDUR'")},
        Case{"ProcedureInExpression",
             "MODULE m;\nVAR a;\nPROCEDURE print;\nBEGIN END print;\nBEGIN\n  a := prin\nEND m;\n",
             ERR("6:8", "Error 4: Unknown Identifier 'PRIN'")},
        Case{"ConstantAsTarget",
             "MODULE m;\nCONST max = 1;\nBEGIN\n  maxx := 1\nEND m;\n",
             ERR("4:3", "Error 4: Unknown Identifier 'MAXX'")},
        // "x = 2" among statements declares no constant.
        Case{"ComparisonAmongStatements",
             "MODULE m;\nVAR y;\nBEGIN\n  y := 1;\n  WRITE x;\n  x = 2\nEND m;\n",
             ERR("5:9", "Error 4: Unknown Identifier 'X'")},
        // One edit from two visible names: neither is the likely one.
        Case{"OneEditFromTwoNames",
             "MODULE m;\nVAR cat, car;\nBEGIN\n  WRITE caz\nEND m;\n",
             ERR("4:9", "Error 4: Unknown Identifier 'CAZ'")},
        // Too short to tell a slip from another name; a different first
        // letter is no slip (AND is no END).
        Case{"ShortName",
             "MODULE m;\nVAR a;\nBEGIN\n  id := 1\nEND m;\n",
             ERR("4:3", "Error 4: Unknown Identifier 'ID'")},
        Case{"OtherFirstLetter",
             "MODULE m;\nVAR a, b;\nBEGIN\n  a := a AND b\nEND m;\n",
             ERR("4:10", EXPECTED("END", "Identifier"))},
        // A local of a finished procedure is no longer visible.
        Case{"LocalOfFinishedProcedure",
             "MODULE m;\nPROCEDURE p;\nVAR total;\nBEGIN END p;\nBEGIN\n  WRITE totl\nEND m;\n",
             ERR("6:9", "Error 4: Unknown Identifier 'TOTL'")},
        // Declared both before and after the use: which one was meant is
        // unclear. Nor is it a slip for the visible TOTAL.
        Case{"DeclaredOnBothSides",
             "MODULE m;\nVAR total;\nPROCEDURE p;\nVAR totl;\nBEGIN END p;\n"
             "PROCEDURE q;\nBEGIN totl := 1 END q;\nPROCEDURE r;\nVAR totl;\nBEGIN END r;\n"
             "BEGIN\nEND m;\n",
             ERR("7:7", "Error 4: Unknown Identifier 'TOTL'")},
        // A declared variable after a condition is a missing operator as
        // likely as a THEN written wrong.
        Case{"DeclaredNameWhereKeywordExpected",
             "MODULE m;\nVAR a, them;\nBEGIN\n  IF a = 1 them := 2 END\nEND m;\n",
             ERR("4:12", EXPECTED("THEN", "Identifier"))},
        Case{"AnglesApart",
             "MODULE m;\nVAR a;\nBEGIN\n  IF a < > 1 THEN END\nEND m;\n",
             ERR("4:10", EXPECTED("Identifier, Integer, (", ">"))},
        Case{"StatementsOnOneLine",
             "MODULE m;\nVAR a, b;\nBEGIN\n  a := 1 b := 2\nEND m;\n",
             ERR("4:10", EXPECTED("END", "Identifier"))},
        Case{"QuestionMark",
             "MODULE m;\nBEGIN ?\nEND m;\n",
             ERR("2:7", "Error 0: Scanner: Unexpected Char Found in Stream: ?")},
        // An apostrophe after a number is neither a prime on a name nor
        // surely a string.
        Case{"ApostropheAfterNumber",
             "MODULE m;\nVAR a;\nBEGIN\n  WRITE 5'\nEND m;\n",
             ERR("4:10", "Error 0: Scanner: Unexpected Char Found in Stream: '")},
        // The closing END written wrong: a ';' would only lead to the next
        // error. (A procedure's END missing before the module's BEGIN has a
        // hint of its own: see the beginner table.)
        Case{"EndTooShort",
             "MODULE m;\nVAR a;\nBEGIN\n  a := 1\nEN m;\n",
             ERR("5:1", EXPECTED("END", "Identifier"))},
        // A BEGIN after the statements of an IF: its END may be missing as
        // well as a ';'.
        Case{"BlockAfterThenBranch",
             "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 1\n  BEGIN END\nEND m;\n",
             ERR("5:3", EXPECTED("END", "BEGIN"))},
        // So does any statement after those of an IF branch, a WHILE or a
        // block.
        Case{"StatementAfterThenBranch",
             "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN a := 1\n  WRITE a\nEND m;\n",
             ERR("5:3", EXPECTED("END", "WRITE"))},
        Case{"StatementAfterWhileBody",
             "MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 9 DO a := a + 1\n  a := 0\nEND m;\n",
             ERR("5:3", EXPECTED("END", "Identifier"))},
        Case{"StatementAfterBlock",
             "MODULE m;\nVAR a;\nBEGIN\n  BEGIN a := 1\n  IF a = 1 THEN END\nEND m;\n",
             ERR("5:3", EXPECTED("END", "IF"))},
        // The module's name where a statement may follow: its END is missing.
        Case{"ModuleNameAfterStatement",
             "MODULE m;\nVAR a;\nBEGIN\n  a := 1\nm;\n",
             ERR("5:1", EXPECTED("END", "Identifier"))},
        Case{"ProcedureNameAfterStatement",
             "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  a := 1\np;\nBEGIN\nEND m;\n",
             ERR("6:1", EXPECTED("END", "Identifier"))},
        // Declared only in the text after the module, which is not checked.
        Case{"DeclaredAfterModule",
             "MODULE m;\nBEGIN\n  x := 1\nEND m;\nVAR x;\n",
             ERR("3:3", "Error 4: Unknown Identifier 'X'")},
        // A constant's name before anything but ":=", "=" or a statement's
        // end: what was meant is unclear.
        Case{"ConstantBeforeOperator",
             "MODULE m;\nCONST c = 1;\nBEGIN\n  c + 1\nEND m;\n",
             ERR("4:3", "Error 8: No Constant allowed here 'C'")}),
    CaseName);

TEST(Hints, CleanSourceGetsNone) {
  const CheckResult r = WithHints(
      "MODULE m;\nVAR a;\nBEGIN\n"
      "  IF a = 1 THEN a := 2 END ELSEIF a # 2 THEN a := -a END ELSE END\nEND m;\n");
  EXPECT_EQ(r.outcome, Outcome::Clean);
  EXPECT_TRUE(r.findings.empty());
}

struct EditCase {
  std::string_view a, b;
  bool oneEdit;
};

TEST(OneEditApart, CountsInsertionsDeletionsReplacementsAndSwapsLetterCaseAside) {
  const EditCase cases[] = {
      {"WHIL", "WHILE", true},  {"WHILE", "WHIL", true}, {"ENDD", "END", true},
      {"begn", "BEGIN", true},  {"THAN", "THEN", true},  {"XND", "END", true},
      {"", "A", true},          {"A", "B", true},        {"END", "end", false},
      {"END", "END", false},    {"COUTN", "COUNT", true}, {"AB", "ABCD", false},
      {"ABCD", "ABDC", true},   {"", "", false},         {"EDN", "end", true},
      {"BA", "AB", true},       {"ACBD", "ABDC", false}, {"ABCD", "BADC", false},
      {"ABC", "CBA", false},
  };
  for (const EditCase& c : cases)
    EXPECT_EQ(OneEditApart(c.a, c.b), c.oneEdit) << c.a << " / " << c.b;
}

}  // namespace
