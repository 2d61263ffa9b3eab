// The hints' reading of the text: against the token table (every keyword
// the table spells is a keyword to the hints, in any letter case, and
// nothing else is), and from the parser's restart against the text's start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "check.h"
#include "fault.h"
#include "hints/structure.h"
#include "hints/text.h"

namespace {

TEST(HintText, KnowsTheKeywordsOfTheTokenTable) {
  for (const TToken& t : kTokens) {
    if (!IsKeyword(t.spelling)) continue;
    std::string lower(t.spelling);
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(hinting::KeywordOf(t.spelling), t.kind) << t.spelling;
    EXPECT_EQ(hinting::KeywordOf(lower), t.kind) << lower;
    EXPECT_EQ(hinting::KeywordOf(std::string(t.spelling) + "X"), symIdent) << t.spelling;
  }
  for (const char* other : {"x", "ENDE", "_END", "PROC", ":=", "1"})
    EXPECT_EQ(hinting::KeywordOf(other), symIdent) << other;
}

// The tokens the rules read are the scanner's: what follows a point, and the
// tokens before one.
TEST(HintText, ReadsTheTokensAsTheScannerDoes) {
  const std::string_view text = "MODULE m; (* c *) BEGIN x:=1 END m;";
  const auto next = hinting::NextToken(text, 9);
  ASSERT_TRUE(next);
  EXPECT_EQ(text.substr(next->begin, next->end - next->begin), "BEGIN");
  TextTokens tokens(text);
  const auto before = tokens.EndingBefore(27);  // the "1"
  ASSERT_TRUE(before);
  EXPECT_EQ(text.substr(before->begin, before->end - before->begin), ":=");
  EXPECT_EQ(tokens.All().size(), 10u);  // the comment is no token
  const auto module = hinting::ModuleNameToken(text);
  ASSERT_TRUE(module);
  EXPECT_EQ(hinting::NameKey(text, *module), "M");
}

// A reading that starts inside the text answers for the tokens after its
// start, and reads from the text's start once asked for those before it.
TEST(HintText, ReadsFromInsideTheTextAndBackToItsStart) {
  const std::string_view text = "MODULE m; VAR a; BEGIN a := 1 END m;";
  TextTokens whole(text);
  TextTokens tokens(text);
  const std::size_t begin = text.find("BEGIN");
  const auto from = tokens.Between(begin, text.size());
  ASSERT_FALSE(from.empty());
  EXPECT_EQ(from.front().begin, begin);
  EXPECT_EQ(tokens.EndingBefore(text.find("1"))->begin, text.find(":="));
  EXPECT_EQ(tokens.EndingBefore(begin)->begin, text.find("; BEGIN"));  // before the start
  ASSERT_EQ(tokens.All().size(), whole.All().size());
  for (std::size_t i = 0; i < whole.All().size(); ++i)
    EXPECT_EQ(tokens.All()[i].begin, whole.All()[i].begin);
}

using Opened = std::vector<std::tuple<FaultFacts::Construct, int, int, std::string>>;

Opened OpenOf(const FaultFacts& fault) {
  Opened open;
  for (const FaultFacts::Open& o : fault.open) open.emplace_back(o.kind, o.keyword.line, o.keyword.column, o.name);
  return open;
}

std::vector<std::tuple<FaultFacts::Construct, std::size_t>> OpenOf(const hinting::Outline& o) {
  std::vector<std::tuple<FaultFacts::Construct, std::size_t>> open;
  for (const hinting::Opened& u : o.open) open.emplace_back(u.kind, u.keyword);
  return open;
}

std::vector<std::tuple<std::size_t, FaultFacts::Construct, std::size_t>> EndsOf(const hinting::Outline& o) {
  std::vector<std::tuple<std::size_t, FaultFacts::Construct, std::size_t>> ends;
  for (const hinting::Closing& c : o.lastEnds) ends.emplace_back(c.end, c.closed.kind, c.closed.keyword);
  return ends;
}

// The fault's record and the hints' outline read the text from the parser's
// restart, the last keyword that opened a construct, unit's BEGIN or
// statement it noted before the fault: what they find there must be what a
// reading from the text's start finds.
// Checked with a fault put at the start of every line, and after its first
// word, of programs whose procedures nest and close before it, with each
// kind of line end, for the outline at every token up to the fault.
TEST(HintText, ReadFromTheRestartAsFromTheStart) {
  std::vector<std::string> programs = {
      "MODULE m;\nVAR a;\nPROCEDURE p;\n  VAR b;\n  PROCEDURE q;\n  BEGIN\n    b := 1\n  END q;\n"
      "BEGIN\n  WHILE b < 1 DO\n    IF a = 1 THEN q END\n    ELSE b := 2 END\n  END\nEND p;\n"
      "PROCEDURE r;\nBEGIN\n  BEGIN a := 1 END\nEND r;\nCONST c = 1;\nBEGIN\n  p;\n"
      "  IF a = c THEN r END\nEND m;\n",
      "MODULE m;\nVAR a;\nBEGIN\n  IF a = 1 THEN\n    a := 2\n  END\n  ELSEIF a = 2 THEN\n"
      "    WHILE a < 9 DO\n      BEGIN a := a + 1 END\n    END\n  END\n  ELSE\n"
      "    IF a = 3 THEN a := 4 END ELSE a := 5 END;\n    WRITE a\n  END;\n  a := 6\nEND m;\n"};
  for (const auto& entry : std::filesystem::directory_iterator(PARSER_SOURCE_DIR "/examples"))
    if (entry.path().extension() == ".mod") {
      std::ifstream in(entry.path(), std::ios::binary);
      programs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  // The same with CR LF and with CR line ends, and tabs for the blanks that
  // indent.
  for (std::size_t i = 0, n = programs.size(); i < n; ++i) {
    std::string crlf, cr;
    for (const char c : programs[i]) {
      crlf += c == '\n' ? std::string("\r\n") : c == ' ' ? std::string("\t") : std::string(1, c);
      cr += c == '\n' ? '\r' : c;
    }
    programs.push_back(crlf);
    programs.push_back(cr);
  }
  // Faults from `from` on: all of a short program, the end of a long one.
  struct Program {
    std::string text;
    std::size_t from = 0;
  };
  std::vector<Program> all(programs.begin(), programs.end());
  // Bodies longer than the statements between two restarts, so that the
  // last restart before a fault at the end is one in mid-sequence, nested.
  {
    std::string text = "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  WHILE a < 1 DO\n    IF a = 1 THEN\n";
    for (int i = 0; i < 300; ++i) text += "      a := 1;\n";
    text += "      a := 2\n    END\n    ELSE\n";
    for (int i = 0; i < 260; ++i) text += "      a := 1;\n";
    const std::size_t from = text.size();
    for (int i = 0; i < 30; ++i) text += "      a := 1;\n";
    text += "      BEGIN a := 3 END\n    END\n  END\nEND p;\nBEGIN\n  p\nEND m;\n";
    all.push_back({text, from});
  }
  CheckOptions hints;
  hints.hints = true;
  int restarted = 0, midSequence = 0;
  for (const auto& [program, from] : all)
    for (std::size_t at = from; at < program.size(); ++at) {
      // A fault at the start of each line, and after the first word of each.
      if (at > 0 && program[at - 1] != '\n' && program[at - 1] != '\r' &&
          !(program[at] == ' ' && at > 0 && program[at - 1] != ' '))
        continue;
      for (const std::string_view stray : {"zz ", "END ", "; ", "BEGIN ", "ELSE ", "THEN "}) {
        std::string text = program;
        text.insert(at, stray);
        const CheckResult r = CheckText(text, hints);
        if (!r.fault.recorded || !r.Error() || !r.Error()->span) continue;
        FaultFacts whole = r.fault;
        whole.restart.reset();
        TextTokens all(text);
        NoteOpenConstructs(whole, all, r.Error()->span->start);
        EXPECT_EQ(OpenOf(r.fault), OpenOf(whole)) << text;
        EXPECT_EQ(r.fault.closedBefore, whole.closedBefore) << text;
        if (!r.fault.restart) continue;
        ++restarted;
        if (from > 0 && text[r.fault.restart->at] == 'a') ++midSequence;
        TextTokens tokens(text);
        const hinting::Text seen(text, tokens);
        const std::size_t fault = seen.Offset(r.Error()->span->start);
        const hinting::Scene fromRestart{seen, tokens, *r.Error(), r.fault, {fault, fault}};
        const hinting::Scene fromStart{seen, tokens, *r.Error(), whole, {fault, fault}};
        for (const ScannedToken& t : tokens.All()) {
          if (t.begin > fault) break;
          if (t.begin < std::min<std::size_t>(from, r.fault.restart->at)) continue;
          const hinting::Outline a = OutlineBefore(fromRestart, t.begin);
          const hinting::Outline b = OutlineBefore(fromStart, t.begin);
          EXPECT_EQ(OpenOf(a), OpenOf(b)) << text << "\nat " << t.begin;
          EXPECT_EQ(EndsOf(a), EndsOf(b)) << text << "\nat " << t.begin;
          EXPECT_EQ(a.statementStart, b.statementStart) << text << "\nat " << t.begin;
        }
      }
    }
  EXPECT_GT(restarted, 100);  // the faults came after a restart, mostly
  EXPECT_GT(midSequence, 100);  // at the end of the long bodies, after one at a statement
}

// The first error's hints are made from the facts of that error alone, also
// where the check goes on after it: an unexpected character that comes
// first does not get the facts of a later error in the grammar.
TEST(HintText, TheFirstErrorsHintsAreTheSameWhereTheCheckGoesOn) {
  const std::string programs[] = {
      "MODULE m;\nVAR a, b;\nBEGIN\n  IF a = 1 THEN a := 2 END;\n  WHILE a < 1 DO\n    a := 1;\n"
      "    b := 2\n  END\nEND m;\n",
      "MODULE m;\nVAR a;\nPROCEDURE p;\nBEGIN\n  IF a = 1 THEN a := 2 END\nEND p;\nBEGIN\n  p;\n"
      "  WHILE a < 1 DO a := a + 1 END\nEND m;\n"};
  CheckOptions stops, goesOn;
  stops.hints = goesOn.hints = true;
  goesOn.allErrors = true;
  const auto hintsOf = [](const Finding& f) {
    std::vector<std::tuple<std::string, std::optional<Span>, std::optional<Fix>>> hints;
    for (const Hint& h : f.hints) hints.emplace_back(h.text, h.related, h.fix);
    return hints;
  };
  int compared = 0;
  for (const std::string& program : programs)
    for (std::size_t at = 0; at < program.size(); ++at) {
      if (at > 0 && program[at - 1] != '\n' && program[at - 1] != ' ') continue;
      // An unexpected character first, and a second fault after it, past
      // the constructs that open in between: the last ';' missing.
      for (const std::string_view stray : {"| ", "! ", "? ", "&& "}) {
        std::string text = program;
        const std::size_t semicolon = text.rfind(";\n");
        if (semicolon <= at) continue;
        text.erase(semicolon, 1);
        text.insert(at, stray);
        const CheckResult a = CheckText(text, stops), b = CheckText(text, goesOn);
        ASSERT_TRUE(a.Error() && b.Error()) << text;
        EXPECT_EQ(a.Error()->message, b.Error()->message) << text;
        EXPECT_EQ(hintsOf(*a.Error()), hintsOf(*b.Error())) << text;
        ++compared;
      }
    }
  EXPECT_GT(compared, 50);
}

}  // namespace
