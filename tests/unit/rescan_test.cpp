// The scanner run again over a text after a check: every token with its
// kind and byte offsets, also past what would end a check.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rescan.h"

namespace {

// The tokens of `text` from `from` as "kind:begin-end", at most `most`.
std::vector<std::string> Tokens(std::string_view text, std::size_t from = 0,
                                std::size_t most = 100) {
  std::vector<std::string> out;
  ScanText(text, from, [&](const ScannedToken& t) {
    out.push_back(std::string(SymbolName(t.kind)) + ":" + std::to_string(t.begin) + "-" +
                  std::to_string(t.end));
    return out.size() < most;
  });
  return out;
}

TEST(ScanText, GivesEachTokenItsKindAndOffsets) {
  struct Case {
    std::string_view text;
    std::size_t from;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"a := 12;", 0, {"Identifier:0-1", ":=:2-4", "Integer:5-7", ";:7-8"}},
      {"x (* c *)\r\nEND", 0, {"Identifier:0-1", "END:11-14"}},
      {"a := 12;", 1, {":=:2-4", "Integer:5-7", ";:7-8"}},       // from a token's end
      {"a ! b", 0, {"Identifier:0-1", "Unknown:2-3", "Identifier:4-5"}},  // goes on
      {"\xC3\xA4x", 0, {"Unknown:0-1", "Unknown:1-2", "Identifier:2-3"}},
      {"$ 99999999999 1", 0, {"Integer:0-1", "Integer:2-13", "Integer:14-15"}},
      {"a : b", 0, {"Identifier:0-1", "Unknown:2-3", "Identifier:4-5"}},
      {"a (* never closed", 0, {"Identifier:0-1"}},
      {"", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text, c.from), c.tokens) << c.text;
}

TEST(ScanText, StopsWhenTold) {
  EXPECT_EQ(Tokens("a ! b ! c", 0, 2), (std::vector<std::string>{"Identifier:0-1", "Unknown:2-3"}));
  bool stopped = ScanText("a b", 0, [](const ScannedToken&) { return false; });
  EXPECT_TRUE(stopped);
  stopped = ScanText("a b", 0, [](const ScannedToken&) { return true; });
  EXPECT_FALSE(stopped);
}

}  // namespace
