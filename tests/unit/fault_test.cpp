// The parser's record of a fault, which hints read in place of the message:
// what it expected and found, the name at fault, the names visible there
// and the constructs open there.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "check.h"
#include "symbols.h"

namespace {

CheckResult WithHints(std::string_view source) {
  CheckOptions options;
  options.hints = true;
  return CheckText(source, options);
}

// The "Error 1" message as the recorded kinds spell it with the token
// table's display names.
std::string MessageOf(const FaultFacts& fault) {
  std::string expected;
  for (const TSymbol k : fault.expected) {
    if (!expected.empty()) expected += ", ";
    expected += SymbolName(k);
  }
  return "Error 1: Parser: " + expected + " expected, " + std::string(SymbolName(fault.found)) +
         " found instead";
}

// Every place where the parser reports an "expected ... found": the facts
// the rules read must name exactly what the message names, so that a rule
// that names a kind and the table's display name of that kind cannot part.
TEST(FaultFacts, NameWhatTheMessageNames) {
  static constexpr std::string_view kSources[] = {
      "",                                                  // MODULE, at the end
      "BEGIN",                                             // MODULE
      "MODULE ;",                                          // the module's name
      "MODULE m BEGIN",                                    // ";" after it
      "MODULE m; VAR a, ; BEGIN END m;",                   // a variable's name
      "MODULE m; CONST c := 1; BEGIN END m;",              // "=" of a constant
      "MODULE m; CONST c = -1; BEGIN END m;",              // its number
      "MODULE m; VAR a; BEGIN a = 1 END m;",               // ":="
      "MODULE m; VAR a; BEGIN a := * END m;",              // a factor
      "MODULE m; VAR a; BEGIN a := (1 END m;",             // ")"
      "MODULE m; VAR a; BEGIN IF a THEN END END m;",       // a relation
      "MODULE m; VAR a; BEGIN IF a = 1 DO END END m;",     // THEN
      "MODULE m; VAR a; BEGIN WHILE a = 1 THEN END END m;",  // DO
      "MODULE m; VAR a; BEGIN a := 1 a := 2 END m;",       // END
      "MODULE m; PROCEDURE p; BEGIN END; BEGIN END m;",    // the procedure's name
      "MODULE m; BEGIN END m",                             // the final ";"
      "MODULE m; BEGIN END 1;",                            // the closing name
  };
  for (const std::string_view source : kSources) {
    const CheckResult r = WithHints(source);
    ASSERT_NE(r.Error(), nullptr) << source;
    ASSERT_EQ(r.Error()->code, "E1") << source;
    EXPECT_TRUE(r.fault.recorded) << source;
    EXPECT_EQ(MessageOf(r.fault), r.Error()->message) << source;
  }
}

TEST(FaultFacts, AreRecordedOnlyForHintsAndAnError) {
  const std::string_view faulty = "MODULE m; BEGIN x := 1 END m;";
  EXPECT_FALSE(CheckText(faulty).fault.recorded);
  EXPECT_FALSE(WithHints("MODULE m; BEGIN END m;").fault.recorded);
  const CheckResult r = WithHints(faulty);
  EXPECT_TRUE(r.fault.recorded);
  EXPECT_EQ(r.fault.found, symIdent);
  EXPECT_EQ(r.fault.name, "X");
  EXPECT_TRUE(r.fault.expected.empty());  // an unknown name expects nothing
}

TEST(FaultFacts, HoldTheNamesVisibleAtAnUnknownName) {
  const CheckResult r = WithHints(
      "MODULE m; CONST c = 1; VAR v;\n"
      "PROCEDURE p; VAR local; BEGIN END p;\n"
      "BEGIN q END m;");
  ASSERT_EQ(r.Error()->code, "E4");
  std::vector<std::pair<std::string, Declaration::Kind>> visible;
  for (const FaultFacts::Name& n : r.fault.visibleNames) visible.emplace_back(n.name, n.kind);
  const std::vector<std::pair<std::string, Declaration::Kind>> expected = {
      {"C", Declaration::Const}, {"V", Declaration::Var}, {"P", Declaration::Procedure}};
  EXPECT_EQ(visible, expected);
}

using C = FaultFacts::Construct;

struct OpenCase {
  std::string_view source;
  // Innermost first: the kind, the line and column of its keyword, its name.
  std::vector<std::tuple<C, int, int, std::string>> open;
  std::optional<C> closedBefore;
};

std::vector<std::tuple<C, int, int, std::string>> OpenOf(const FaultFacts& fault) {
  std::vector<std::tuple<C, int, int, std::string>> open;
  for (const FaultFacts::Open& o : fault.open) open.emplace_back(o.kind, o.keyword.line, o.keyword.column, o.name);
  return open;
}

TEST(FaultFacts, HoldTheConstructsOpenAtTheFaultInnermostFirst) {
  const OpenCase cases[] = {
      {"MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 1 DO\n    IF a = 0 THEN a := 1\n  END\nEND m;\n",
       {{C::ModuleBody, 1, 1, "M"}},
       C::WhileBody},  // the IF's END closes the WHILE, the module's END is wrong
      {"MODULE m;\nVAR a;\nBEGIN\n  WHILE a < 1 DO\n    IF a = 0 THEN a := 1 END\n    a := 2\n",
       {{C::WhileBody, 4, 3, ""}, {C::ModuleBody, 1, 1, "M"}},
       C::ThenBranch},
      {"MODULE m;\nPROCEDURE p;\nBEGIN\n  BEGIN END ELSE\n",
       {{C::ProcedureBody, 2, 1, "P"}, {C::ModuleHead, 1, 1, "M"}},
       C::Block},
      {"MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN END ELSEIF a THEN END\nEND m;\n",
       {{C::IfCondition, 4, 21, ""}, {C::ModuleBody, 1, 1, "M"}},
       std::nullopt},
      {"MODULE m;\nPROCEDURE p;\nVAR 1;\n",
       {{C::ProcedureHead, 2, 1, "P"}, {C::ModuleHead, 1, 1, "M"}},
       std::nullopt},
      {"MODULE m;\nBEGIN\n  IF 1 = 1 THEN END ELSE WRITE 1 ELSE END\nEND m;\n",
       {{C::ElseBranch, 3, 21, ""}, {C::ModuleBody, 1, 1, "M"}},
       std::nullopt},
      {"MODULE ;", {{C::ModuleHead, 1, 1, ""}}, std::nullopt},
  };
  for (const OpenCase& c : cases) {
    const CheckResult r = WithHints(c.source);
    ASSERT_NE(r.Error(), nullptr) << c.source;
    EXPECT_EQ(OpenOf(r.fault), c.open) << c.source;
    EXPECT_EQ(r.fault.closedBefore, c.closedBefore) << c.source;
  }
}

}  // namespace
