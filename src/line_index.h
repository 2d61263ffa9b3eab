// The one line index: a text's byte offsets turned into places and back, as
// the checker counts them (line and byte column from 1) and as an editor
// does (line and character from 0, in UTF-16 code units or in bytes). Both
// count lines by the console's rule, CR LF, LF or CR. The hints, the
// language server and the page's glue all use it.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "result.h"

// How a position's character counts the text of its line.
enum class TextEncoding : std::uint8_t { Utf16, Utf8 };

// A byte that continues a UTF-8 sequence (10xxxxxx) rather than starting a
// character: what counts characters, here and in the renderers.
constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// A place as an editor counts it: line and character, both from 0.
struct TextPosition {
  std::int64_t line = 0;
  std::int64_t character = 0;
  bool operator==(const TextPosition&) const = default;
  // In the document's order: by line, then by character.
  auto operator<=>(const TextPosition&) const = default;
};

struct TextRange {
  TextPosition start, end;
  bool operator==(const TextRange&) const = default;
};

// A position's byte offset in a text and the position of that offset: the
// position itself where it names a place in the text, else where it is
// clamped to.
struct TextLocation {
  std::size_t offset = 0;
  TextPosition position;
};

// Where each line of a text starts and where its content ends (before its
// line end). Made once per version of a text; the text must outlive it.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  std::size_t LineCount() const { return starts_.size(); }
  // The byte offsets of line `line`'s first byte and of its line end (or of
  // the text's end for the last line). `line` must be below LineCount().
  std::size_t Start(std::size_t line) const { return starts_[line]; }
  std::size_t ContentEnd(std::size_t line) const;

  // The byte offset of `position`: a line past the last one is the text's
  // end, a character past the line's content its end, a character inside a
  // character of more than one code unit its first byte.
  std::size_t Offset(TextPosition position, TextEncoding encoding) const;
  // That offset and TextPositionAt of it, found at once: the line is the
  // position's own, so no search for it is needed.
  TextLocation Locate(TextPosition position, TextEncoding encoding) const;
  // The position of byte `offset` (at most the text's size).
  TextPosition TextPositionAt(std::size_t offset, TextEncoding encoding) const;

  // The byte offset of the checker's place (line and column from 1),
  // clamped to the text like Offset.
  std::size_t Offset(Position place) const;
  // The range of the checker's span.
  TextRange Range(const Span& span, TextEncoding encoding) const;
  // The checker's place of byte `offset`.
  Position Place(std::size_t offset) const;

  // The UTF-16 code units of the text before byte `offset` (at most the
  // text's size): its offset in a browser's string of the same text. An
  // offset inside a character counts that whole character, as above.
  std::size_t Utf16Offset(std::size_t offset) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
};
