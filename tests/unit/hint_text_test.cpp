// The hints' reading of the text against the token table: every keyword the
// table spells is a keyword to the hints, in any letter case, and nothing
// else is.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
