// The line index: byte offsets to the checker's places and an editor's, and
// back, with lines ended as the console counts them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "line_index.h"

namespace {

struct OffsetCase {
  std::string_view text;
  std::size_t offset;
  Position place;          // line and byte column from 1
  TextPosition utf16, utf8;  // line and character from 0
};

TEST(LineIndex, TurnsOffsetsIntoPlacesAndBack) {
  const OffsetCase cases[] = {
      {"ab\ncd", 3, {2, 1}, {1, 0}, {1, 0}},              // LF
      {"ab\r\ncd", 4, {2, 1}, {1, 0}, {1, 0}},            // CR LF counts once
      {"ab\rcd", 4, {2, 2}, {1, 1}, {1, 1}},              // CR alone
      {"a\n\r\n\rb", 5, {4, 1}, {3, 0}, {3, 0}},          // LF, CR LF, CR
      {"x\xC3\xA4y", 3, {1, 4}, {0, 2}, {0, 3}},          // a two-byte character
      {"\xF0\x9F\x98\x80z", 4, {1, 5}, {0, 2}, {0, 4}},   // a surrogate pair
      {"ab", 2, {1, 3}, {0, 2}, {0, 2}},                  // the end of the text
  };
  for (const OffsetCase& c : cases) {
    const LineIndex lines(c.text);
    EXPECT_EQ(lines.Place(c.offset), c.place) << c.text;
    EXPECT_EQ(lines.Offset(c.place), c.offset) << c.text;
    EXPECT_EQ(lines.TextPositionAt(c.offset, TextEncoding::Utf16), c.utf16) << c.text;
    EXPECT_EQ(lines.TextPositionAt(c.offset, TextEncoding::Utf8), c.utf8) << c.text;
    EXPECT_EQ(lines.Offset(c.utf16, TextEncoding::Utf16), c.offset) << c.text;
    EXPECT_EQ(lines.Offset(c.utf8, TextEncoding::Utf8), c.offset) << c.text;
  }
}

TEST(LineIndex, CountsTheUtf16UnitsBeforeAnOffset) {
  struct Case {
    std::string_view text;
    std::size_t offset, units;
  };
  const Case cases[] = {
      {"ab\r\ncd", 4, 4},                // every byte of a line end counts
      {"x\xC3\xA4y", 3, 2},              // a two-byte character is one unit
      {"x\xC3\xA4y", 2, 2},              // inside it: the whole character
      {"\xF0\x9F\x98\x80z", 4, 2},     // a surrogate pair is two
      {"\xE2\x80\x93-", 4, 2},          // a three-byte character is one
      {"ab", 9, 2},                        // past the end: the text's end
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineIndex(c.text).Utf16Offset(c.offset), c.units) << c.text << " " << c.offset;
}

TEST(LineIndex, ClampsPlacesOutsideTheText) {
  const LineIndex lines("ab\r\ncd");
  EXPECT_EQ(lines.LineCount(), 2u);
  EXPECT_EQ(lines.ContentEnd(0), 2u);
  EXPECT_EQ(lines.Offset(Position{1, 9}), 2u);  // past the content: its end, not the next line
  EXPECT_EQ(lines.Offset(Position{9, 1}), 6u);  // past the last line: the text's end
  EXPECT_EQ(lines.Offset(TextPosition{0, 9}, TextEncoding::Utf16), 2u);
  EXPECT_EQ(lines.Offset(TextPosition{-1, 0}, TextEncoding::Utf16), 0u);
  EXPECT_EQ(lines.Place(99), (Position{2, 3}));
  // A byte inside a character stands for the character's first byte.
  const LineIndex wide("\xC3\xA4");
  EXPECT_EQ(wide.Offset(TextPosition{0, 1}, TextEncoding::Utf8), 0u);
}

// The index reads the text a word at a time: line ends at every place in a
// word and across two words, against the line rule byte by byte.
TEST(LineIndex, FindsEachLineEndWhereverItStands) {
  std::uint32_t state = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = round % 40;
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      text += "ab\r\n"[(state >> 16) % 4];
    }
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
        starts.push_back(i + 1);
    const LineIndex lines(text);
    ASSERT_EQ(lines.LineCount(), starts.size()) << text;
    for (std::size_t line = 0; line < starts.size(); ++line) EXPECT_EQ(lines.Start(line), starts[line]) << text;
  }
}

}  // namespace
