// Deeply nested sources: 100000 levels of every nesting construct are checked
// like any other source; a million levels end with the stack-overflow report
// and exit status 1, never with a signal.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "cli/console_run.h"

namespace {

// `open` repeated `depth` times, then `middle`, then `close` repeated.
std::string Nest(std::size_t depth, std::string_view open,
                 std::string_view middle, std::string_view close) {
  std::string s;
  s.reserve(depth * (open.size() + close.size()) + middle.size());
  for (std::size_t i = 0; i < depth; ++i) s += open;
  s += middle;
  for (std::size_t i = 0; i < depth; ++i) s += close;
  return s;
}

std::string InBody(const std::string& statements) {
  return "MODULE m;\r\nBEGIN " + statements + " END m;\r\n";
}

struct NestingCase {
  const char* name;
  std::function<std::string(std::size_t)> source;
};

const NestingCase kCases[] = {
    {"Parentheses",
     [](std::size_t d) { return InBody("WRITE " + Nest(d, "(", "1", ")")); }},
    {"BeginBlocks",
     [](std::size_t d) { return InBody(Nest(d, "BEGIN ", "WRITE 1", " END")); }},
    {"IfAndWhile",
     [](std::size_t d) {
       return InBody(Nest(d / 2, "IF 1=1 THEN WHILE 0#1 DO ", "",
                          " END END"));
     }},
    {"ElseBranches",
     [](std::size_t d) {
       return InBody(Nest(d, "IF 1<2 THEN END ELSEIF 2>1 THEN END ELSE ", "",
                          " END"));
     }},
    {"Procedures",
     [](std::size_t d) {
       // Each procedure repeats its own name at its end and calls itself;
       // the innermost one also reaches the module's variable.
       return "MODULE m; VAR x;\r\n" +
              Nest(d - 1, "PROCEDURE p; ", "PROCEDURE p; BEGIN x := 1; p END p; ",
                   "BEGIN p END p; ") +
              "\r\nBEGIN p END m;\r\n";
     }},
};

const std::regex kStackOverflowReport(
    "Exception StackOverflow in Modul parser bei [0-9A-F]{8}\\.\n"
    "Stack-Überlauf\\.\r\n");

class Nesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(Nesting, HundredThousandLevelsPass) {
  const CheckOutcome r = CheckSource(GetParam().source(100000));
  EXPECT_EQ(r.output, "Done, no syntax errors detected...\r\n");
  EXPECT_EQ(r.exitStatus, 0);
}

TEST_P(Nesting, MillionLevelsReportStackOverflow) {
  const CheckOutcome r = CheckSource(GetParam().source(1000000));
  EXPECT_TRUE(std::regex_match(r.output, kStackOverflowReport)) << r.output;
  EXPECT_EQ(r.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Constructs, Nesting, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// The guard counts levels, not tokens: a long flat source is no deeper than
// a short one.
TEST(NestingFlat, MillionStatementsInOneSequencePass) {
  std::string body;
  for (int i = 0; i < 1000000; ++i) body += "WRITE (1);";
  const CheckOutcome r = CheckSource(InBody(body));
  EXPECT_EQ(r.output, "Done, no syntax errors detected...\r\n");
  EXPECT_EQ(r.exitStatus, 0);
}

// The failure unwinds the whole run: the next run starts at depth 0.
TEST(NestingFlat, RunAfterOverflowStartsAfresh) {
  CheckSource(InBody(Nest(1000000, "BEGIN ", "", " END")));
  const CheckOutcome r =
      CheckSource(InBody("WRITE " + Nest(100000, "(", "1", ")")));
  EXPECT_EQ(r.output, "Done, no syntax errors detected...\r\n");
}

}  // namespace
