// The editors' and the page's highlighting keep their own lists of the
// language's keywords (and the page its class of operator characters), as
// they are written in other languages and cannot include the token table.
// These tests read those files and hold each list to kTokens: a keyword
// missing from a list, or a list naming a word that is no keyword, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "symbols.h"

namespace {

using Words = std::set<std::string>;

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(PARSER_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Words TableKeywords() {
  Words words;
  for (const TToken& t : kTokens)
    if (IsKeyword(t.spelling)) words.emplace(t.spelling);
  return words;
}

// The text between the first `open` and the next `close` after it; empty
// when either is missing, which the comparison then shows.
std::string Between(const std::string& text, std::string_view open, std::string_view close) {
  const std::size_t from = text.find(open);
  if (from == std::string::npos) return "";
  const std::size_t start = from + open.size();
  const std::size_t end = text.find(close, start);
  return end == std::string::npos ? "" : text.substr(start, end - start);
}

// Every word in single or double quotes, upper case.
Words QuotedWords(const std::string& text) {
  static const std::regex quoted(R"re(["']([A-Za-z_]+)["'])re");
  Words words;
  for (auto m = std::sregex_iterator(text.begin(), text.end(), quoted);
       m != std::sregex_iterator(); ++m) {
    std::string word = (*m)[1];
    for (char& c : word) c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
    words.insert(word);
  }
  return words;
}

// The alternatives of a pattern such as "(?i)(?:IF|THEN)(?![A-Za-z0-9_])"
// or "(?i)WRITE(?![A-Za-z0-9_])": its words once the case flag and the
// check that no name character follows are taken away.
Words Alternatives(std::string pattern) {
  for (const std::string_view part : {"(?i)", "(?![A-Za-z0-9_])", "(?:", ")"}) {
    for (std::size_t at; (at = pattern.find(part)) != std::string::npos;)
      pattern.erase(at, part.size());
  }
  Words words;
  std::istringstream in(pattern);
  for (std::string word; std::getline(in, word, '|');) words.insert(word);
  return words;
}

// The page's editor: the KEYWORDS set of its tokenizer.
Words PageKeywords() {
  return QuotedWords(Between(ReadSourceFile("web/src/language.js"), "KEYWORDS = new Set([", "]"));
}

// Neovim: the lists of the s:keywords dictionary, one for each highlight
// group ('modStatement': [...]), the group names left out.
Words NeovimKeywords() {
  const std::string block =
      Between(ReadSourceFile("editors/nvim/syntax/mod.vim"), "let s:keywords = {", "\\ }");
  static const std::regex list(R"re(\[([^\]]*)\])re");
  Words words;
  for (auto m = std::sregex_iterator(block.begin(), block.end(), list);
       m != std::sregex_iterator(); ++m)
    words.merge(QuotedWords((*m)[1]));
  return words;
}

nlohmann::json VscodeGrammar() {
  return nlohmann::json::parse(ReadSourceFile("editors/vscode/syntaxes/mod.tmLanguage.json"));
}

// VS Code: the keyword patterns, each a list of alternatives.
Words VscodeKeywords() {
  const nlohmann::json grammar = VscodeGrammar();
  Words words;
  for (const auto& pattern : grammar["repository"]["keyword"]["patterns"])
    words.merge(Alternatives(pattern["match"].get<std::string>()));
  return words;
}

struct ListCase {
  const char* name;
  Words (*read)();
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class KeywordList : public testing::TestWithParam<ListCase> {};

TEST_P(KeywordList, NamesEveryKeywordOfTheTableAndNoOtherWord) {
  EXPECT_EQ(GetParam().read(), TableKeywords());
}

INSTANTIATE_TEST_SUITE_P(Highlighting, KeywordList,
                         testing::Values(ListCase{"Page", PageKeywords},
                                         ListCase{"Neovim", NeovimKeywords},
                                         ListCase{"Vscode", VscodeKeywords}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name after MODULE or PROCEDURE is scoped as the declared name unless it
// is a keyword: each heading pattern lists the keywords it must not take.
TEST(KeywordList, VscodeHeadingsLeaveEveryKeywordOut) {
  const nlohmann::json headings = VscodeGrammar()["repository"]["heading"]["patterns"];
  ASSERT_FALSE(headings.empty());
  for (const auto& pattern : headings) {
    const std::string match = pattern["match"];
    SCOPED_TRACE(match);
    EXPECT_EQ(Alternatives(Between(match, "(?!(?:", ")")), TableKeywords());
  }
}

// The page styles a character as an operator when it starts one of the
// table's fixed spellings that are no keyword, and only then.
TEST(OperatorClass, PageStartsAnOperatorWhereTheTableDoes) {
  const std::string language = ReadSourceFile("web/src/language.js");
  const std::string cls = Between(language, "OPERATOR_START = /[", "]/");
  ASSERT_FALSE(cls.empty());
  std::string page;
  for (std::size_t i = 0; i < cls.size(); ++i) {
    if (cls[i] == '\\' && i + 1 < cls.size()) ++i;  // an escaped character stands for itself
    page += cls[i];
  }
  std::string table;
  for (int c = 1; c < 128; ++c)
    if (StartsOperator(static_cast<unsigned char>(c))) table += static_cast<char>(c);
  std::sort(page.begin(), page.end());
  EXPECT_EQ(page, table);
}

}  // namespace
