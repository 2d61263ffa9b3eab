// Checks that go on after an error: the findings of a source with several
// independent faults, in order; one finding for one fault; the cap; and the
// ends a check keeps (failures, the end of the source).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "cli/console.h"

namespace {

// A finding as "CODE@LINE" (the line of the token at fault), so that a
// mismatch shows the whole list.
std::vector<std::string> Found(const CheckResult& r) {
  std::vector<std::string> out;
  for (const Finding& f : r.findings)
    out.push_back(std::string(f.code) + "@" + std::to_string(f.span ? f.span->start.line : 0));
  return out;
}

CheckResult AllErrors(std::string_view source, std::size_t block = 0, std::int32_t cap = 100) {
  CheckOptions options;
  options.allErrors = true;
  options.maxErrors = cap;
  return CheckText(source, options, block);
}

struct Case {
  const char* name;
  std::string_view source;
  std::vector<std::string> findings;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

class Recovery : public testing::TestWithParam<Case> {};

TEST_P(Recovery, FindsEachFaultOnce) {
  const Case& c = GetParam();
  // Also handed over a byte and seven bytes at a time, as a file is read.
  for (const std::size_t block : {0, 1, 7}) {
    const CheckResult r = AllErrors(c.source, block);
    EXPECT_EQ(Found(r), c.findings) << "blocks of " << block;
    EXPECT_EQ(r.outcome, Outcome::Diagnostic);
  }
  // The first error is the one the console shows, as a check that ends there
  // gives it.
  EXPECT_EQ(ConsoleText(AllErrors(c.source)), ConsoleText(CheckText(c.source)));
}

// Two or three faults in different statements, procedures and declarations:
// each is found, and nothing that follows from one of them.
INSTANTIATE_TEST_SUITE_P(
    IndependentFaults, Recovery,
    testing::Values(
        Case{"InTwoStatements",
             "MODULE m;\nVAR x, y;\nBEGIN\n  x := 1 + ;\n  y := 2;\n  y := (x\nEND m;\n",
             {"E1@4", "E1@7"}},
        Case{"InTwoProceduresAndTheBody",
             "MODULE m;\nVAR x;\n"
             "PROCEDURE p;\nBEGIN\n  x := 1\n  x := 2\nEND p;\n"
             "PROCEDURE q;\nBEGIN\n  x := 3\nEND r;\n"
             "BEGIN\n  p; q; z := 1\nEND m;\n",
             {"E1@6", "E3@11", "E4@13"}},
        // Characters of no token, one after the other (as the bytes of a
        // dash that is not '-' are): the skip goes on past them all.
        Case{"AfterCharactersInARow",
             "MODULE m;\nVAR a;\nBEGIN\n  a := 1 ?? 1;\n  a := 1;\n  a := 1\n  a := 2\nEND m;\n",
             {"E0@4", "E1@7"}},
        Case{"AfterADashThatIsNoMinus",
             "MODULE m;\nVAR a;\nBEGIN\n  a := 1 \xE2\x80\x93 1;\n  a := 1;\n  a := 1\n  a := 2\nEND m;\n",
             {"E0@4", "E1@7"}},
        Case{"InDeclarations",
             "MODULE m;\nVAR a b;\nCONST k = x;\nVAR c;\n"
             "BEGIN\n  a := k; b := c; c := 1\nEND m;\n",
             {"E1@2", "E1@3"}},
        Case{"ProcedureLeftByRecoveryTakesItsLocals",
             "MODULE m;\nVAR x;\nPROCEDURE p;\nVAR local;\nBEGIN\n  local := 1\nEND p\n"
             "BEGIN\n  x := 1;\n  local := 2\nEND m;\n",
             {"E1@8", "E4@10"}},
        Case{"InBranchesOfOneIf",
             "MODULE m;\nVAR x;\nCONST c = 1;\nBEGIN\n"
             "  IF x > 0 THEN\n    x := 1 *\n  ELSE\n    x := 2;\n    c := 2\n  END;\n  WRITE x\n"
             "END m;\n",
             {"E1@7", "E8@9"}},
        Case{"ScannerAndParser",
             "MODULE m;\nVAR x;\nBEGIN\n  x := 1 ? 2;\n  x := 2;\n  WRITE p\nEND m;\n",
             {"E0@4", "E4@6"}},
        Case{"NameErrorsGoOnWhereTheyAre",
             "MODULE m;\nVAR x;\nCONST c = 1;\nPROCEDURE p;\nBEGIN END p;\n"
             "BEGIN\n  x := p + 1;\n  c := x;\n  WRITE x\nEND m;\n",
             {"E5@7", "E8@8"}},
        Case{"FaultRightAfterTheResynchronisingSemicolon",
             "MODULE m;\nVAR a, b;\nBEGIN\n  b = a;\n  c := 3;\n  a := 1\nEND m;\n",
             {"E1@4", "E4@5"}},
        Case{"StrayEndInTheModuleBody",
             "MODULE m;\nVAR x;\nBEGIN\n  x := 1;\n  END;\n  x := 2;\n  y := 3\nEND m;\n",
             {"E1@5", "E4@7"}},
        Case{"StrayEndAfterAnIf",
             "MODULE m;\nVAR x;\nBEGIN\n  x := 1;;\n  IF x > 1 THEN x := 2 END END;\n  x := 3;\n"
             "  y := 1\nEND m;\n",
             {"E1@5", "E4@7"}},
        Case{"StrayEndInAProcedure",
             "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  IF x > 1 THEN x := 2 END END;\n  x := 1\n"
             "END p;\nBEGIN\n  p;\n  y := 1\nEND m;\n",
             {"E1@5", "E4@10"}},
        Case{"DeclarationInTheBody",
             "MODULE m;\nVAR x;\nBEGIN\n  x := 1;\n  VAR y;\n  y := 2;\n  z := 3\nEND m;\n",
             {"E1@5", "E4@7"}},
        Case{"ProcedureHeadingWithoutItsName",
             "MODULE m;\nVAR x;\nPROCEDURE ;\nVAR a;\nBEGIN\n  a := 1\nEND p;\n"
             "BEGIN\n  x := 1;\n  a := 2;\n  y := 3\nEND m;\n",
             {"E1@3", "E4@10", "E4@11"}},
        // "y" is skipped in what reads as a statement, not a declaration: it
        // is not taken as declared, and its use later is a fault of its own.
        Case{"NamesSkippedInAStatementAreNotDeclared",
             "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  x := 1\nEND p := y;\n"
             "BEGIN\n  p;\n  y := 1\nEND m;\n",
             {"E1@6", "E4@9"}},
        Case{"WarningsAfterAnError",
             "MODULE m;\nVAR x;\nBEGIN\n  x := ;\n  x := 1;\n  x := 2\nEND n;\nx",
             {"E1@4", "W1@7", "W2@8"}}),
    CaseName);

// One fault, one finding: what the parser skips or meets while it gets back
// in step is not reported.
INSTANTIATE_TEST_SUITE_P(
    OneFault, Recovery,
    testing::Values(
        Case{"MissingSemicolonBetweenStatements",
             "MODULE m;\nVAR x;\nBEGIN\n  x := 1\n  x := 2;\n  x := 3\nEND m;\n",
             {"E1@5"}},
        Case{"MissingSemicolonBeforeIf",
             "MODULE m;\nVAR x;\nBEGIN\n  x := 1\n  IF x > 0 THEN x := 2 END;\n  x := 3\nEND m;\n",
             {"E1@5"}},
        Case{"MissingSemicolonAfterDeclaration",
             "MODULE m;\nVAR x\nCONST c = 1;\nBEGIN\n  x := c\nEND m;\n", {"E1@3"}},
        Case{"MissingEndBeforeElse",
             "MODULE m;\nVAR x;\nBEGIN\n  IF x > 0 THEN\n    x := 1\n  ELSE\n    x := 2\n"
             "  END;\n  x := 3\nEND m;\n",
             {"E1@6"}},
        Case{"MissingEndOfIfBeforeTheProcedureEnd",
             "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  IF x > 0 THEN\n    x := 1\nEND p;\n"
             "BEGIN\n  p;\n  x := 2\nEND m;\n",
             {"E1@7"}},
        Case{"MissingEndOfLoopBeforeTheModuleEnd",
             "MODULE m;\nVAR x;\nBEGIN\n  WHILE x < 3 DO\n    IF x = 1 THEN x := 2 END;\n"
             "    x := x + 1\nEND m;\n",
             {"E1@7"}},
        Case{"MissingEndOfProcedure",
             "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  x := 1\n"
             "PROCEDURE q;\nBEGIN\n  x := 2\nEND q;\nBEGIN\n  p; q\nEND m;\n",
             {"E1@6"}},
        Case{"MissingEndOfLoop",
             "MODULE m;\nVAR x;\nBEGIN\n  WHILE x < 3 DO\n    x := x + 1\nEND m;\n",
             {"E1@6"}},
        Case{"MisspeltWhile",
             "MODULE m;\nVAR x;\nBEGIN\n  WHLIE x < 3 DO\n    x := x + 1;\n    WRITE x\n"
             "  END;\n  x := 0\nEND m;\n",
             {"E4@4"}},
        Case{"MisspeltThen",
             "MODULE m;\nVAR x;\nBEGIN\n  IF x > 0 THNE\n    x := 1;\n    WRITE x\n"
             "  END;\n  x := 0\nEND m;\n",
             {"E1@4"}},
        // The misspelt word is taken as a variable's name: the fault shows
        // at the name after it.
        Case{"MisspeltBegin",
             "MODULE m;\nVAR x;\nBEGN\n  x := 1;\n  WRITE x\nEND m;\n", {"E1@4"}},
        Case{"UnclosedComment",
             "MODULE m;\nVAR x;\nBEGIN\n  x := 1 (* the end\nEND m;\n", {"E1@6"}},
        Case{"WrongClosingName",
             "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  x := 1\nEND q;\n"
             "BEGIN\n  p\nEND m;\n",
             {"E3@6"}},
        Case{"UnknownNameUsedManyTimes",
             "MODULE m;\nVAR x;\nBEGIN\n  u := 1;\n  x := u;\n  WRITE u + x;\n"
             "  u := u * 2\nEND m;\n",
             {"E4@4"}},
        Case{"ConstantWithoutItsValue",
             "MODULE m;\nCONST limit = max;\nVAR x;\nBEGIN\n  x := limit;\n  WRITE limit\n"
             "END m;\n",
             {"E1@2"}},
        Case{"MisspeltVar",
             "MODULE m;\nVRA x, y;\nBEGIN\n  x := 1;\n  y := x\nEND m;\n", {"E1@2"}},
        Case{"MisspeltConst",
             "MODULE m;\nCONTS k = 1;\nVAR x;\nBEGIN\n  x := k\nEND m;\n", {"E1@2"}},
        Case{"MisspeltProcedureFirst",
             "MODULE m;\nPROCEDUR p;\nBEGIN\n  WRITE 1\nEND p;\nBEGIN\n  p\nEND m;\n", {"E1@2"}},
        Case{"MisspeltProcedureAfterAnother",
             "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  x := 1\nEND p;\nPROCEDUR q;\nBEGIN\n"
             "  x := 2\nEND q;\nBEGIN\n  p; q\nEND m;\n",
             {"E1@7"}},
        Case{"MisspeltProcedureAfterVariables",
             "MODULE m;\nVAR x;\nPROCEDUR p;\nBEGIN\n  x := 1\nEND p;\nBEGIN\n  p;\n  x := 2\n"
             "END m;\n",
             {"E1@3"}},
        Case{"MisspeltBeginAfterNoDeclarations",
             "MODULE m;\nBEGN\n  WRITE 1\nEND m;\n", {"E1@2"}},
        Case{"ExtraEndInAProcedure",
             "MODULE m;\nVAR x;\nPROCEDURE p;\nBEGIN\n  x := 1\nEND;\nBEGIN\n  p\nEND m;\n",
             {"E1@6"}},
        Case{"ProcedureHeadingWithParameters",
             "MODULE m;\nPROCEDURE p(a);\nBEGIN\n  WRITE a\nEND p;\nBEGIN\n  p\nEND m;\n",
             {"E1@2"}}),
    CaseName);

// A finding is held back until three tokens have been taken since the last
// error, unless recovery resumed at a ";": the statement after it is a sure
// restart. "y" fails at its first token after the ";" of the failed
// assignment; the ")" at its second token after the one the skip stopped at.
TEST(RecoveryHoldsBack, FindingsWithinThreeTokensOfTheLastError) {
  EXPECT_EQ(Found(AllErrors("MODULE m;\nVAR x;\nBEGIN\n  x := ;\n  WRITE ;\n  x := 1\nEND m;\n")),
            (std::vector<std::string>{"E1@4", "E1@5"}));
  EXPECT_EQ(Found(AllErrors("MODULE m;\nVAR x;\nBEGIN\n  x := ;\n  x := ;\n  x := 1\nEND m;\n")),
            (std::vector<std::string>{"E1@4", "E1@5"}));
  EXPECT_EQ(Found(AllErrors("MODULE m;\nVAR x;\nBEGIN\n  x := 1 2 );\n  x := 1\nEND m;\n")),
            (std::vector<std::string>{"E1@4"}));
}

// Recovery that keeps failing, an error every token or two, ends the check
// after a bounded number of held-back errors, keeping the findings so far.
TEST(RecoveryEnds, WhenErrorsKeepComing) {
  std::string source = "MODULE m;\nVAR x;\nBEGIN\n  x := ;\n";
  for (int i = 0; i < 5000; ++i) source += "  ELSE\n";
  source += "  y := 1\nEND m;\n";
  const CheckResult r = AllErrors(source);
  // The first stray ELSE is heard; the unknown "y" at the end is never reached.
  EXPECT_EQ(Found(r), (std::vector<std::string>{"E1@4", "E1@5"}));
  EXPECT_EQ(ConsoleText(r), ConsoleText(CheckText(source)));
}

TEST(RecoveryEnds, AtTheCap) {
  const std::string source =
      "MODULE m;\nVAR x;\nBEGIN\n  x := ;\n  x := ;\n  x := ;\n  x := ;\nEND m;\n";
  EXPECT_EQ(Found(AllErrors(source, 0, 4)), (std::vector<std::string>{"E1@4", "E1@5", "E1@6", "E1@7"}));
  EXPECT_EQ(Found(AllErrors(source, 0, 2)), (std::vector<std::string>{"E1@4", "E1@5"}));
  EXPECT_EQ(Found(AllErrors(source, 0, 1)), Found(CheckText(source)));
}

// A failure ends the check as it does without recovery, and what was found
// before it stays. (A number that does not convert is a fault of the
// program: the outcome stays a diagnostic.)
TEST(RecoveryEnds, AtAFailureKeepingWhatWasFound) {
  const std::string source =
      "MODULE m;\nVAR x;\nBEGIN\n  x := ;\n  x := 1;\n  x := 99999999999;\n  y := 1\nEND m;\n";
  const CheckResult r = AllErrors(source);
  EXPECT_EQ(r.outcome, Outcome::Diagnostic);
  ASSERT_TRUE(r.failure);
  EXPECT_EQ(r.failure->kind, FailureKind::Conversion);
  EXPECT_EQ(Found(r), (std::vector<std::string>{"E1@4", "L1@6"}));
  // The console would have stopped at the first error.
  EXPECT_EQ(ConsoleText(r), ConsoleText(CheckText(source)));
}

// Nesting deeper than the limit is the stack-overflow failure, as without
// recovery, also when the parser is back in step after an error.
TEST(RecoveryEnds, AtTheNestingLimit) {
  std::string deep = "MODULE m;\nVAR x;\nBEGIN\n  x := ;\n  x := 1;\n  x := ";
  const std::int32_t levels = RunStackNesting() + 10;
  deep.append(static_cast<std::size_t>(levels), '(');
  const CheckResult r = AllErrors(deep);
  EXPECT_EQ(r.outcome, Outcome::Failure);
  ASSERT_TRUE(r.failure);
  EXPECT_EQ(r.failure->kind, FailureKind::StackOverflow);
  EXPECT_EQ(Found(r).front(), "E1@4");
}

// Hints are given for the first error only, for now.
TEST(RecoveryHints, OnlyForTheFirstError) {
  CheckOptions options;
  options.allErrors = true;
  options.hints = true;
  const CheckResult r =
      CheckText("MODULE m;\nVAR x;\nBEGIN\n  x = 1;\n  x := 2;\n  x = 3\nEND m;\n", options);
  ASSERT_EQ(Found(r), (std::vector<std::string>{"E1@4", "E1@6"}));
  EXPECT_FALSE(r.findings[0].hints.empty());
  EXPECT_TRUE(r.findings[1].hints.empty());
}

}  // namespace
