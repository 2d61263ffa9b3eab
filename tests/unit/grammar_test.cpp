// The parser through the whole checker: each case is a source and the exact
// bytes the run writes to standard output. Sources that span lines mostly use
// CR LF line ends, so that the line number of each diagnostic is checked too
// (the number is that of the character after the offending token, so a token
// that ends its line is reported on the next one).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "check.h"
#include "cli/console.h"
#include "cli/console_run.h"

namespace {

// One row of the tables below, and the parameter that each of the three tests takes. The two views
// own nothing: they point into string literals, which last as long as the program, so the copies
// the test framework keeps stay valid until the tests run. A row built from a temporary
// std::string would leave them dangling.
struct Case {
  // Ends up as the last part of a test's name through CaseName, and as the printed form of the row
  // through PrintTo. It must therefore be non-null, consist of letters and digits without spaces,
  // and be unique within its table. Two tables may share a name, because the table's own prefix
  // keeps the tests apart.
  const char* name;
  std::string_view source;
  std::string_view expected;
};

// Failures and test listings name the case instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A macro and not a constant, because rows such as OtherClosingName put it right after another
// literal and rely on the compiler joining the two. Keep a space before it there: written directly
// against the closing quote, it would be read as a literal suffix. The line carries no number, and
// it also follows warnings, since those do not make a module faulty. The name is undefined again
// after the last table.
#define OK "Done, no syntax errors detected...\r\n"

// Ties the tests to the tables: every TEST_P of this class runs once for every row of every
// INSTANTIATE_TEST_SUITE_P that names it, so a new row is at once checked in all three ways, and a
// new TEST_P applies to all rows. It needs no members, as the framework makes a new object for
// each test and the row comes from GetParam.
class ParserCases : public ::testing::TestWithParam<Case> {};

// The base case, with all arguments of CheckSource but the source left at their defaults. If a row
// fails here as well as in the two tests below, look first at the grammar or at the expected text;
// if it fails only in one of those, look at the block handling or at the mode that goes on after
// errors.
TEST_P(ParserCases, WritesExactly) {
  // A reference is enough, as the framework keeps the row alive for as long as the test runs.
  const Case& c = GetParam();
  // Standard input is given as empty, so the wait for Enter returns at once.
  const CheckOutcome r = CheckSource(c.source);
  // Compares all bytes, so a lone line feed in place of CR LF, a missing last line or an extra one
  // fails too. The source is added to the message because the row itself prints only as its name.
  // A mismatch does not end the test, so the status below is still checked.
  EXPECT_EQ(r.output, c.expected) << "source: " << c.source;
  // Zero is expected of faulty sources too, not just of accepted ones: EmptySource and the rows of
  // Expected pass through here as well. A change that reported a syntax error by the exit status
  // would fail on all those rows.
  EXPECT_EQ(r.exitStatus, 0);
}

// The source handed over in small blocks, as a file is read, so that tokens,
// line ends and comments cross block boundaries at every kind of place.
TEST_P(ParserCases, WritesTheSameReadInSmallBlocks) {
  // The same row as in the test above, so the expected text may not depend on the block size.
  const Case& c = GetParam();
  // Each size moves the cuts to other places. Take "MODULE m;" with CR LF, 11 bytes: blocks of 2
  // give MO, DU, LE, " m", then ";" with the CR, and the LF alone, so the line end is split and
  // must still count as one line. Blocks of 3 cut the keyword after MOD but keep CR LF together; 8
  // cuts between the name and its semicolon, 9 just after it. Size 1 cuts inside every token
  // longer than one byte, such as ":=".
  for (const std::size_t block : {1, 2, 3, 7, 8, 9, 16}) {
    // A fresh run for each size, so nothing carries over from one pass to the next. The second
    // argument is spelled out because C++ cannot skip it to reach the block size.
    const CheckOutcome r = CheckSource(c.source, "parser", block);
    // The block size belongs in the message: the loop goes on after a mismatch, and the set of
    // sizes that fail tells which cut in the source is at fault.
    EXPECT_EQ(r.output, c.expected) << "blocks of " << block << ", source: " << c.source;
    // Checked in every pass, since text and status are separate fields and one can be right while
    // the other is not.
    EXPECT_EQ(r.exitStatus, 0);
  }
}

// A check that goes on after errors shows the console the same text: its
// first error and the warnings before it.
TEST_P(ParserCases, WritesTheSameGoingOnAfterErrors) {
  // Once more the same row: no table has an expected text of its own for this mode.
  const Case& c = GetParam();
  // Everything but the one field set below keeps its default.
  CheckOptions options;
  // The result may now hold findings after the first error, which the expected text does not list.
  options.allErrors = true;
  EXPECT_EQ(ConsoleText(CheckText(c.source, options)), c.expected) << "source: " << c.source;
}

// Passed as the last argument of each table, in place of the framework's default of numbering the
// rows. The row If of Statements thus runs as Statements/ParserCases.WritesExactly/If and can be
// picked by that name in a filter. The framework refuses a name that occurs twice in one table or
// holds characters it does not allow.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // Leaves out info.index, so that inserting or moving a row does not rename the others.
  return info.param.name;
}

// The scoping rules, on the shape of one module: a variable A, a procedure P
// with a local B, then a constant C that takes B's place in the table.
INSTANTIATE_TEST_SUITE_P(
    Scoping, ParserCases,
    ::testing::Values(
        Case{"WorkedExample",
             "MODULE m;\r\nVAR a;\r\nPROCEDURE p;\r\n  VAR b;\r\n"
             "BEGIN b := a; p END p;\r\nCONST c = 1;\r\n"
             "BEGIN a := c; p END m;\r\n",
             OK},
        Case{"LocalsOfFinishedProcedureHidden",
             "MODULE m;\r\nVAR a;\r\nPROCEDURE p;\r\n  VAR b;\r\n"
             "BEGIN b := a END p;\r\nBEGIN\r\n  a := b\r\nEND m;\r\n",
             "8: Error 4: Unknown Identifier\r\n"},
        Case{"LocalEntryOverwrittenByLaterDeclaration",
             "MODULE m; VAR a; PROCEDURE p; VAR b; BEGIN END p; CONST c = 1;"
             " BEGIN c := 2 END m;",
             "1: Error 8: No Constant allowed here\r\n"},
        Case{"LocalConstantShadowsOuterVariableAsFactor",
             "MODULE m; VAR a; PROCEDURE p; VAR b; CONST a = 2;"
             " BEGIN b := a END p; BEGIN a := 1 END m;",
             OK},
        Case{"LocalConstantShadowsOuterVariableAsTarget",
             "MODULE m;\r\nVAR a;\r\nPROCEDURE p;\r\n  CONST a = 2;\r\n"
             "BEGIN\r\n  a := 1\r\nEND p;\r\nBEGIN END m;\r\n",
             "6: Error 8: No Constant allowed here\r\n"},
        Case{"ProcedureCallsItself",
             "MODULE m; PROCEDURE p; BEGIN p END p; BEGIN p END m;", OK},
        Case{"CallOfProcedureDeclaredLater",
             "MODULE m;\r\nPROCEDURE p;\r\nBEGIN\r\n  q\r\nEND p;\r\n"
             "PROCEDURE q; BEGIN END q;\r\nBEGIN END m;\r\n",
             "5: Error 4: Unknown Identifier\r\n"},
        Case{"VariableDeclaredAfterProcedure",
             "MODULE m; PROCEDURE p; BEGIN x := 1 END p; VAR x; BEGIN END m;",
             "1: Error 4: Unknown Identifier\r\n"},
        Case{"LaterProcedureSeesEarlierOne",
             "MODULE m; PROCEDURE p; BEGIN END p;"
             " PROCEDURE q; BEGIN p END q; BEGIN q END m;",
             OK},
        Case{"NestedProcedureNameVisibleInEnclosingBody",
             "MODULE m; PROCEDURE p; PROCEDURE q; VAR z; BEGIN z := 1 END q;"
             " BEGIN q END p; BEGIN p END m;",
             OK},
        Case{"NestedProcedureLocalsHiddenInEnclosingBody",
             "MODULE m; PROCEDURE p; PROCEDURE q; VAR z; BEGIN END q;"
             " BEGIN z := 1 END p; BEGIN END m;",
             "1: Error 4: Unknown Identifier\r\n"},
        Case{"NestedProcedureNameHiddenAtModuleLevel",
             "MODULE m; PROCEDURE p; PROCEDURE q; BEGIN END q;"
             " BEGIN END p; BEGIN q END m;",
             "1: Error 4: Unknown Identifier\r\n"},
        Case{"InnerProcedureSeesOuterNames",
             "MODULE m; VAR a; PROCEDURE p; VAR b; PROCEDURE q;"
             " BEGIN a := b; p; q END q; BEGIN END p; BEGIN END m;",
             OK},
        Case{"DeclaredTwiceVariableGoverns",
             "MODULE m; CONST x = 1; VAR x; BEGIN x := 2 END m;", OK},
        Case{"DeclaredTwiceConstantGoverns",
             "MODULE m; VAR x; CONST x = 1; BEGIN x := 2 END m;",
             "1: Error 8: No Constant allowed here\r\n"},
        Case{"DeclaredTwiceProcedureGoverns",
             "MODULE m; VAR x; PROCEDURE x; BEGIN END x; BEGIN WRITE x END m;",
             "1: Error 5: Variable or Constant expected\r\n"},
        Case{"ModuleNameNotDeclared",
             "MODULE m; VAR a; BEGIN a := m END m;",
             "1: Error 4: Unknown Identifier\r\n"},
        Case{"NamesIgnoreLetterCase",
             "MODULE m; VAR Total; BEGIN tOTAL := TOTAL END M;", OK},
        Case{"UnknownNameWithEmptyTable", "MODULE m; BEGIN x END m;",
             "1: Error 4: Unknown Identifier\r\n"}),
    CaseName);

// Every statement form, written correctly.
INSTANTIATE_TEST_SUITE_P(
    Statements, ParserCases,
    ::testing::Values(
        Case{"Assignment", "MODULE m; VAR x; BEGIN x := 1 END m;", OK},
        Case{"Call", "MODULE m; PROCEDURE p; BEGIN END p; BEGIN p END m;", OK},
        Case{"Block", "MODULE m; BEGIN BEGIN BEGIN END END END m;", OK},
        Case{"If", "MODULE m; VAR x; BEGIN IF x = 1 THEN x := 2 END END m;",
             OK},
        Case{"IfElse",
             "MODULE m; VAR x; BEGIN IF x < 1 THEN x := 2 END ELSE x := 3 END"
             " END m;",
             OK},
        Case{"IfElseIfChain",
             "MODULE m; VAR x; BEGIN IF x > 1 THEN END ELSEIF x >= 2 THEN END"
             " ELSEIF x <= 3 THEN END ELSE END END m;",
             OK},
        Case{"While",
             "MODULE m; VAR x; BEGIN WHILE x # 0 DO x := x - 1 END END m;", OK},
        Case{"Write", "MODULE m; BEGIN WRITE 1 END m;", OK},
        Case{"ExpressionForms",
             "MODULE m; VAR x; CONST k = $1F;"
             " BEGIN x := -(+k * (x - 2) / (-3)) + x END m;",
             OK},
        Case{"EmptyStatementsOnly", "MODULE m; BEGIN ;; ; END m;", OK},
        Case{"NoDeclarationsEmptyBody", "MODULE m; BEGIN END m;", OK},
        Case{"SeveralSections",
             "MODULE m; VAR a, b; c; CONST d = 1; e = 2; VAR f;"
             " BEGIN a := b + c + d + e + f END m;",
             OK}),
    CaseName);

// Error 1 with each kind that a take or check asks for alone, and with the
// two longer lists.
INSTANTIATE_TEST_SUITE_P(
    Expected, ParserCases,
    ::testing::Values(
        Case{"Module", "BEGIN END m;",
             "1: Error 1: Parser: MODULE expected, BEGIN found instead\r\n"},
        Case{"ModuleName", "MODULE ; BEGIN END m;",
             "1: Error 1: Parser: Identifier expected, ; found instead\r\n"},
        Case{"SemicolonAfterModuleName", "MODULE m\r\nBEGIN END m;",
             "2: Error 1: Parser: ; expected, BEGIN found instead\r\n"},
        Case{"Begin", "MODULE m; END m;",
             "1: Error 1: Parser: BEGIN expected, END found instead\r\n"},
        Case{"ConstEquals", "MODULE m; CONST c := 1; BEGIN END m;",
             "1: Error 1: Parser: = expected, := found instead\r\n"},
        Case{"ConstValue", "MODULE m; CONST c = d; BEGIN END m;",
             "1: Error 1: Parser: Integer expected, Identifier found instead\r\n"},
        Case{"Becomes", "MODULE m; VAR x; BEGIN x = 1 END m;",
             "1: Error 1: Parser: := expected, = found instead\r\n"},
        Case{"LoneColonIsUnknown", "MODULE m; VAR x; BEGIN x : 1 END m;",
             "1: Error 1: Parser: := expected, Unknown found instead\r\n"},
        Case{"Then", "MODULE m; VAR x; BEGIN IF x = 1 DO END END m;",
             "1: Error 1: Parser: THEN expected, DO found instead\r\n"},
        Case{"Do", "MODULE m; VAR x; BEGIN WHILE x = 1 THEN END END m;",
             "1: Error 1: Parser: DO expected, THEN found instead\r\n"},
        Case{"RParen", "MODULE m; BEGIN WRITE (1 END m;",
             "1: Error 1: Parser: ) expected, END found instead\r\n"},
        Case{"FactorStart", "MODULE m; VAR x; BEGIN x := ) END m;",
             "1: Error 1: Parser: Identifier, Integer, ( expected, ) found "
             "instead\r\n"},
        Case{"Relation",
             "MODULE m;\r\nVAR x;\r\nBEGIN\r\n  IF x THEN END\r\nEND m;\r\n",
             "4: Error 1: Parser: =, <, >, >=, <=, # expected, THEN found "
             "instead\r\n"},
        Case{"NotEqualIsNotLessGreater",
             "MODULE m; VAR x; BEGIN IF x <> 1 THEN END END m;",
             "1: Error 1: Parser: Identifier, Integer, ( expected, > found "
             "instead\r\n"}),
    CaseName);

// The name checks and the procedure's closing name.
INSTANTIATE_TEST_SUITE_P(
    NameErrors, ParserCases,
    ::testing::Values(
        Case{"ProcedureEndNameInUpperCase",
             "MODULE m;\r\nPROCEDURE Draw;\r\nBEGIN\r\nEND Paint;\r\n"
             "BEGIN END m;\r\n",
             "4: Error 3: Procedureend DRAW expected, but PAINT found\r\n"},
        Case{"ProcedureEndNameOtherCaseAccepted",
             "MODULE m; PROCEDURE Draw; BEGIN END DRAW; BEGIN END m;", OK},
        Case{"UnknownInExpression",
             "MODULE m;\r\nVAR x;\r\nBEGIN\r\n  x := 1 + y\r\nEND m;\r\n",
             "5: Error 4: Unknown Identifier\r\n"},
        Case{"ProcedureAsFactor",
             "MODULE m; VAR x; PROCEDURE p; BEGIN END p;"
             " BEGIN x := (1 + p) END m;",
             "1: Error 5: Variable or Constant expected\r\n"},
        Case{"ProcedureInCondition",
             "MODULE m; PROCEDURE p; BEGIN END p; BEGIN WHILE p = 1 DO END"
             " END m;",
             "1: Error 5: Variable or Constant expected\r\n"},
        Case{"AssignToConstant",
             "MODULE m;\r\nCONST c = 1;\r\nBEGIN\r\n  c := 2\r\nEND m;\r\n",
             "4: Error 8: No Constant allowed here\r\n"},
        Case{"ConstantAsFactor",
             "MODULE m; VAR x; CONST c = 1; BEGIN x := c END m;", OK}),
    CaseName);

// The end of the module: its closing name, its `;` and what follows it.
INSTANTIATE_TEST_SUITE_P(
    ModuleEnd, ParserCases,
    ::testing::Values(
        Case{"OtherClosingName", "MODULE m;\r\nBEGIN\r\nEND n;\r\n",
             "3: Warning: Module ID <> End ID\r\n" OK},
        Case{"ClosingNameOtherCase", "MODULE Shapes; BEGIN END SHAPES;", OK},
        Case{"CodeAfterEnd", "MODULE m;\r\nBEGIN\r\nEND m;\r\nx\r\n",
             "5: Code after Module END is ignored!\r\n" OK},
        Case{"BothWarnings", "MODULE m;\r\nBEGIN\r\nEND n;\r\nx := 1\r\n",
             "3: Warning: Module ID <> End ID\r\n"
             "4: Code after Module END is ignored!\r\n" OK},
        Case{"TextAfterTrailingTokenNotScanned",
             "MODULE m; BEGIN END m; x ? ! {",
             "1: Code after Module END is ignored!\r\n" OK},
        Case{"RejectedCharRightAfterSemicolon", "MODULE m; BEGIN END m;?",
             "1: Error 0: Scanner: Unexpected Char Found in Stream: ?\r\n"},
        Case{"WarningThenRejectedChar", "MODULE m; BEGIN END n;\r\n@",
             "1: Warning: Module ID <> End ID\r\n"
             "2: Error 0: Scanner: Unexpected Char Found in Stream: @\r\n"},
        Case{"CommentAfterEndIsNoCode", "MODULE m; BEGIN END m; (* fine *)",
             OK},
        Case{"EndsInPeriod", "MODULE m; BEGIN END m.",
             "1: Error 1: Parser: ; expected, . found instead\r\n"},
        Case{"NothingAfterClosingName", "MODULE m;\r\nBEGIN\r\nEND m",
             "3: Error 1: Parser: ; expected, !none! found instead\r\n"},
        Case{"NoClosingName", "MODULE m; BEGIN END ;",
             "1: Error 1: Parser: Identifier expected, ; found instead\r\n"}),
    CaseName);

// Edge cases where a plausible fault in the parser draws a different line.
INSTANTIATE_TEST_SUITE_P(
    Edges, ParserCases,
    ::testing::Values(
        Case{"EmptySource", "",
             "1: Error 1: Parser: MODULE expected, !none! found instead\r\n"},
        Case{"BlankLinesOnly", " \r\n\t\r\n",
             "3: Error 1: Parser: MODULE expected, !none! found instead\r\n"},
        Case{"LineFeedEndsCountLines",
             "MODULE m;\nVAR x;\nBEGIN\n  x := y\nEND m;\n",
             "5: Error 4: Unknown Identifier\r\n"},
        Case{"TwoStatementsWithoutSemicolon",
             "MODULE m;\r\nVAR x;\r\nBEGIN\r\n  x := 1\r\n  x := 2\r\nEND m;\r\n",
             "5: Error 1: Parser: END expected, Identifier found instead\r\n"},
        Case{"ThenBranchDirectlyElse",
             "MODULE m; VAR x; BEGIN IF x < 1 THEN x := 2 ELSE x := 3 END"
             " END m;",
             "1: Error 1: Parser: END expected, ELSE found instead\r\n"},
        Case{"ThenBranchDirectlyElseIf",
             "MODULE m; VAR x; BEGIN IF x = 1 THEN ELSEIF x = 2 THEN END END"
             " m;",
             "1: Error 1: Parser: END expected, ELSEIF found instead\r\n"},
        Case{"ElseIfAfterElseBranch",
             "MODULE m; VAR x; BEGIN IF x = 1 THEN END ELSE END"
             " ELSEIF x = 2 THEN END END m;",
             "1: Error 1: Parser: END expected, ELSEIF found instead\r\n"},
        Case{"ProcedureNameThenBecomes",
             "MODULE m; PROCEDURE p; BEGIN END p; BEGIN p := 1 END m;",
             "1: Error 1: Parser: END expected, := found instead\r\n"},
        Case{"SignBeforeLaterTerm",
             "MODULE m; VAR x; BEGIN x := 1 - -2 END m;",
             "1: Error 1: Parser: Identifier, Integer, ( expected, - found "
             "instead\r\n"},
        Case{"SignAfterTimes", "MODULE m; VAR x; BEGIN x := 2 * +1 END m;",
             "1: Error 1: Parser: Identifier, Integer, ( expected, + found "
             "instead\r\n"},
        Case{"SignInsideParenthesesAccepted",
             "MODULE m; VAR x; BEGIN x := 1 - (-2) END m;", OK},
        Case{"ConstWithSignedValue", "MODULE m; CONST c = -1; BEGIN END m;",
             "1: Error 1: Parser: Integer expected, - found instead\r\n"},
        Case{"WriteThenSemicolon", "MODULE m; BEGIN WRITE; END m;",
             "1: Error 1: Parser: Identifier, Integer, ( expected, ; found "
             "instead\r\n"},
        Case{"VarThenBegin", "MODULE m;\r\nVAR\r\nBEGIN END m;\r\n",
             "3: Error 1: Parser: Identifier expected, BEGIN found instead\r\n"},
        Case{"VarListTrailingComma", "MODULE m; VAR a, ; BEGIN END m;",
             "1: Error 1: Parser: Identifier expected, ; found instead\r\n"},
        Case{"ProcedureWithoutSemicolon",
             "MODULE m; PROCEDURE p BEGIN END p; BEGIN END m;",
             "1: Error 1: Parser: ; expected, BEGIN found instead\r\n"},
        Case{"ProcedureEndWithoutSemicolon",
             "MODULE m; PROCEDURE p; BEGIN END p BEGIN END m;",
             "1: Error 1: Parser: ; expected, BEGIN found instead\r\n"},
        Case{"NameAfterVarSectionIsAnotherVarDecl",
             "MODULE m; VAR x; x := 1; BEGIN END m;",
             "1: Error 1: Parser: ; expected, := found instead\r\n"},
        Case{"StatementBeforeBegin", "MODULE m; WRITE 1; BEGIN END m;",
             "1: Error 1: Parser: BEGIN expected, WRITE found instead\r\n"},
        Case{"NumberAfterAnyName", "MODULE m; VAR x; BEGIN WRITE 5 END m;",
             OK}),
    CaseName);

#undef OK

}  // namespace
