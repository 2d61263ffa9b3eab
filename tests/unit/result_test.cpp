// The check's result as data: every finding's code, console line and the
// place of the token at fault, and the names resolved for editors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "check.h"

namespace {

struct PlaceCase {
  const char* name;
  std::string source;
  std::string code;        // of the last finding
  std::int32_t consoleLine;
  Span span;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

Span At(std::int32_t line, std::int32_t column, std::int32_t endColumn) {
  return {{line, column}, {line, endColumn}};
}

class Places : public testing::TestWithParam<PlaceCase> {};

TEST_P(Places, NameTheTokenAtFault) {
  const PlaceCase& c = GetParam();
  for (const std::size_t block : {0, 1, 3}) {
    const CheckResult r = CheckText(c.source, {}, block);
    ASSERT_FALSE(r.findings.empty());
    const Finding& f = r.findings.back();
    EXPECT_EQ(f.code, c.code) << "block " << block;
    EXPECT_EQ(f.consoleLine, c.consoleLine) << "block " << block;
    ASSERT_TRUE(f.span.has_value());
    EXPECT_EQ(*f.span, c.span) << "block " << block << ": " << f.span->start.line << ":"
                               << f.span->start.column << "-" << f.span->end.line << ":"
                               << f.span->end.column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Result, Places,
    testing::Values(
        // The console names the line after a token that ends its line; the
        // place is the token's own line.
        PlaceCase{"LastTokenOfLine", "MODULE m;\nBEGIN\n  x := 1\nEND m;", "E4", 3, At(3, 3, 4)},
        PlaceCase{"MidLine", "MODULE m; VAR x; BEGIN x := y + 1 END m;", "E4", 1, At(1, 29, 30)},
        PlaceCase{"AfterTab", "MODULE m;\r\nBEGIN\r\n\tx := 1\r\nEND m;", "E4", 3, At(3, 2, 3)},
        PlaceCase{"LastTokenCarriageReturns", "MODULE m;\rBEGIN\r  x\rEND m;", "E4", 4,
                  At(3, 3, 4)},
        PlaceCase{"LineFeedsOnly", "MODULE m;\nVAR a;\nBEGIN a := 1 a := 2\nEND m;", "E1", 3,
                  At(3, 14, 15)},
        PlaceCase{"EndOfSource", "MODULE m;\r\nBEGIN\r\n", "E1", 3, At(3, 1, 1)},
        PlaceCase{"EndOfSourceMidLine", "MODULE m; BEGIN", "E1", 1, At(1, 16, 16)},
        PlaceCase{"UnexpectedChar", "MODULE m;\n  BEGIN ?", "E0", 2, At(2, 9, 10)},
        PlaceCase{"Keyword", "MODULE m; BEGIN IF 1 = 1 DO END END m;", "E1", 1, At(1, 26, 28)},
        PlaceCase{"ProcedureEnd", "MODULE m; PROCEDURE p; BEGIN END q; BEGIN END m;", "E3", 1,
                  At(1, 34, 35)},
        PlaceCase{"ConstantAssigned", "MODULE m; CONST c = 1; BEGIN c := 2 END m;", "E8", 1,
                  At(1, 30, 31)},
        PlaceCase{"ProcedureAsValue", "MODULE m; PROCEDURE p; BEGIN END p; BEGIN WRITE p END m;",
                  "E5", 1, At(1, 49, 50)},
        PlaceCase{"NumberTooLarge", "MODULE m;\nCONST c = 99999999999;", "L1", 0, At(2, 11, 22)},
        PlaceCase{"LongName", "MODULE m; BEGIN " + std::string(300, 'a') + " END m;", "E4", 1,
                  At(1, 17, 317)},
        PlaceCase{"ModuleEndName", "MODULE m; BEGIN END n;", "W1", 1, At(1, 21, 22)},
        PlaceCase{"CodeAfterEnd", "MODULE m; BEGIN END m;\n\n  x", "W2", 3, At(3, 3, 4)}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

TEST(Result, FailuresWithoutATokenHaveNoPlace) {
  const CheckResult r = CheckFile("/nonexistent/dir/x.mod");
  ASSERT_EQ(r.outcome, Outcome::Failure);
  ASSERT_EQ(r.findings.size(), 1u);
  EXPECT_EQ(r.findings[0].code, "F1");
  EXPECT_EQ(r.findings[0].message, "No such directory");
  EXPECT_EQ(r.failure->message, "Ungültiger Dateiname");
  EXPECT_FALSE(r.findings[0].span.has_value());
  EXPECT_EQ(r.failure->kind, FailureKind::InputOutput);
}

// A file checked with hints: streamed, and read whole for them only after a
// finding, the same hints as for the text in memory; none asked, none given.
TEST(Result, AFileGetsTheHintsOfItsText) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("result_test_" + std::to_string(getpid()) + ".mod");
  const std::string sources[] = {
      "MODULE m; VAR a; BEGIN a = 1 END m;",  // an error with a hint
      "MODULE m; BEGIN END n;",               // a warning with a hint, then clean
      "MODULE m; BEGIN END m;",               // clean, nothing to hint at
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    std::ofstream(path, std::ios::binary) << source;
    const CheckResult inMemory = CheckText(source, {.hints = true});
    const CheckResult file = CheckFile(path.string(), {.hints = true});
    ASSERT_EQ(file.findings.size(), inMemory.findings.size());
    for (std::size_t i = 0; i < file.findings.size(); ++i) {
      ASSERT_EQ(file.findings[i].hints.size(), inMemory.findings[i].hints.size());
      for (std::size_t h = 0; h < file.findings[i].hints.size(); ++h)
        EXPECT_EQ(file.findings[i].hints[h].text, inMemory.findings[i].hints[h].text);
    }
    for (const Finding& f : CheckFile(path.string()).findings) EXPECT_TRUE(f.hints.empty());
  }
  std::filesystem::remove(path);
  // The first two give hints at all, so that the comparison above means something.
  EXPECT_FALSE(CheckText(sources[0], {.hints = true}).findings.back().hints.empty());
  EXPECT_FALSE(CheckText(sources[1], {.hints = true}).findings.back().hints.empty());
}

TEST(Result, WarningsComeBeforeTheEnd) {
  const CheckResult r = CheckText("MODULE m; BEGIN END n; x");
  EXPECT_EQ(r.outcome, Outcome::Clean);
  ASSERT_EQ(r.findings.size(), 2u);
  EXPECT_EQ(r.findings[0].code, "W1");
  EXPECT_EQ(r.findings[1].code, "W2");
  EXPECT_EQ(r.findings[1].severity, Severity::Warning);
  EXPECT_EQ(r.Error(), nullptr);
}

TEST(Result, NamesAtFaultAreGiven) {
  EXPECT_EQ(CheckText("MODULE m; BEGIN foo END m;").findings.back().name, "FOO");
  EXPECT_EQ(CheckText("MODULE m; BEGIN END m;; x").findings.back().name, "");
}

// The names are recorded only when asked for, and then each use leads to
// the declaration that the scoping rules pick.
TEST(Result, NamesResolveToTheirDeclarations) {
  const std::string source =
      "MODULE m;\n"
      "CONST c = 7;\n"
      "VAR a;\n"
      "PROCEDURE p;\n"
      "  VAR a;\n"
      "BEGIN a := c; p END p;\n"
      "BEGIN a := c; p END m;\n";
  EXPECT_TRUE(CheckText(source).names.declarations.empty());
  const CheckResult r = CheckText(source, {.recordNames = true});
  ASSERT_EQ(r.outcome, Outcome::Clean);
  const auto& d = r.names.declarations;
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].kind, Declaration::Module);
  EXPECT_EQ(d[0].extent, (Span{{1, 1}, {7, 23}}));
  EXPECT_EQ(d[1].kind, Declaration::Const);
  EXPECT_EQ(d[1].value, 7);
  EXPECT_EQ(d[1].span, At(2, 7, 8));
  EXPECT_EQ(d[3].name, "P");
  EXPECT_EQ(d[3].extent, (Span{{4, 1}, {6, 23}}));
  EXPECT_EQ(d[4].parent, 3);  // the local A
  EXPECT_EQ(d[4].span, At(5, 7, 8));
  // Uses in order: A, C, P, P (the closing name), A, C, P, M (the closing name).
  std::vector<std::int32_t> resolved;
  for (const Use& u : r.names.uses) resolved.push_back(u.declaration);
  EXPECT_EQ(resolved, (std::vector<std::int32_t>{4, 1, 3, 3, 2, 1, 3, 0}));
  EXPECT_EQ(r.names.uses[4].span, At(7, 7, 8));
}

// A closing name that is not the procedure's is a use of nothing, as the
// module's is; the error stands at it all the same.
TEST(Result, AWrongClosingNameResolvesToNothing) {
  const CheckResult r =
      CheckText("MODULE m;\nPROCEDURE p; BEGIN END q;\nBEGIN END m;", {.recordNames = true});
  ASSERT_NE(r.Error(), nullptr);
  EXPECT_EQ(r.Error()->code, "E3");
  ASSERT_EQ(r.names.uses.size(), 1u);
  EXPECT_EQ(r.names.uses[0].span, At(2, 24, 25));
  EXPECT_EQ(r.names.uses[0].declaration, -1);
}

TEST(Result, NamesGoAsFarAsTheCheckGot) {
  const CheckResult r =
      CheckText("MODULE m;\nPROCEDURE p;\nBEGIN y\n", {.recordNames = true});
  ASSERT_EQ(r.outcome, Outcome::Diagnostic);
  ASSERT_EQ(r.names.declarations.size(), 2u);
  EXPECT_EQ(r.names.declarations[1].extent, (Span{{2, 1}, {3, 8}}));
  ASSERT_EQ(r.names.uses.size(), 1u);
  EXPECT_EQ(r.names.uses[0].declaration, -1);
}

}  // namespace
