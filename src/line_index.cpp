#include "line_index.h"

#include <algorithm>

namespace {

// The UTF-16 code units of the character that starts with `lead`: a
// four-byte UTF-8 sequence is a surrogate pair.
std::int64_t Utf16Units(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

}  // namespace

LineIndex::LineIndex(std::string_view text) : text_(text) {
  starts_.push_back(0);
  // The next LF and the next CR, each found by a search (memchr, many bytes
  // at a time); the nearer one ends a line, a CR LF pair once.
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t lf = text.find('\n'), cr = text.find('\r');
  while (lf != npos || cr != npos) {
    std::size_t end = std::min(lf, cr);
    if (end == cr && lf == cr + 1) end = lf;
    starts_.push_back(end + 1);
    if (lf <= end) lf = text.find('\n', end + 1);
    if (cr != npos && cr <= end) cr = text.find('\r', end + 1);
  }
}

std::size_t LineIndex::ContentEnd(std::size_t line) const {
  if (line + 1 >= starts_.size()) return text_.size();
  std::size_t end = starts_[line + 1];
  if (end > starts_[line] && text_[end - 1] == '\n') --end;
  if (end > starts_[line] && text_[end - 1] == '\r') --end;
  return end;
}

std::size_t LineIndex::Offset(TextPosition position, TextEncoding encoding) const {
  // Past the last line, the text's end: its position, which would need the
  // last line counted, is not asked for.
  if (position.line >= 0 && static_cast<std::size_t>(position.line) >= starts_.size()) return text_.size();
  return Locate(position, encoding).offset;
}

TextLocation LineIndex::Locate(TextPosition position, TextEncoding encoding) const {
  if (position.line < 0) return {};
  if (static_cast<std::size_t>(position.line) >= starts_.size())
    return {text_.size(), TextPositionAt(text_.size(), encoding)};
  const auto line = static_cast<std::size_t>(position.line);
  const std::size_t start = starts_[line];
  const std::size_t end = ContentEnd(line);
  std::size_t at = start;
  if (encoding == TextEncoding::Utf8) {
    at += static_cast<std::size_t>(
        std::clamp<std::int64_t>(position.character, 0, static_cast<std::int64_t>(end - at)));
    // A byte inside a character stands for that character's first byte.
    while (at > start && at < end && IsUtf8Continuation(static_cast<unsigned char>(text_[at]))) --at;
    return {at, {position.line, static_cast<std::int64_t>(at - start)}};
  }
  std::int64_t units = 0;  // before `at`
  while (at < end) {
    const std::int64_t next = units + Utf16Units(static_cast<unsigned char>(text_[at]));
    if (next > position.character) break;
    units = next;
    ++at;
    while (at < end && IsUtf8Continuation(static_cast<unsigned char>(text_[at]))) ++at;
  }
  return {at, {position.line, units}};
}

TextPosition LineIndex::TextPositionAt(std::size_t offset, TextEncoding encoding) const {
  offset = std::min(offset, text_.size());
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<std::size_t>(after - starts_.begin() - 1);
  const std::size_t start = starts_[line];
  if (encoding == TextEncoding::Utf8) {
    // An offset inside a character counts that whole character, as below.
    const std::size_t end = ContentEnd(line);
    while (offset > start && offset < end &&
           IsUtf8Continuation(static_cast<unsigned char>(text_[offset])))
      ++offset;
    return {static_cast<std::int64_t>(line), static_cast<std::int64_t>(offset - start)};
  }
  // Only lead bytes count: the text came as JSON, so it is valid UTF-8, and
  // an offset inside a character counts that whole character.
  std::int64_t units = 0;
  for (std::size_t at = start; at < offset; ++at) {
    const auto byte = static_cast<unsigned char>(text_[at]);
    if (!IsUtf8Continuation(byte)) units += Utf16Units(byte);
  }
  return {static_cast<std::int64_t>(line), units};
}

std::size_t LineIndex::Offset(Position place) const {
  if (place.line < 1) return 0;
  if (static_cast<std::size_t>(place.line) > starts_.size()) return text_.size();
  const auto line = static_cast<std::size_t>(place.line - 1);
  const std::size_t start = starts_[line];
  const std::size_t column = place.column < 1 ? 0 : static_cast<std::size_t>(place.column - 1);
  // A span's end may stand just past the line's content; it never goes
  // into the next line.
  return std::min(start + column, ContentEnd(line));
}

TextRange LineIndex::Range(const Span& span, TextEncoding encoding) const {
  const std::size_t start = Offset(span.start);
  const std::size_t end = std::max(start, Offset(span.end));
  return {TextPositionAt(start, encoding), TextPositionAt(end, encoding)};
}

std::size_t LineIndex::Utf16Offset(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  std::size_t units = 0;
  for (std::size_t at = 0; at < offset; ++at) {
    const auto byte = static_cast<unsigned char>(text_[at]);
    if (!IsUtf8Continuation(byte)) units += static_cast<std::size_t>(Utf16Units(byte));
  }
  return units;
}

Position LineIndex::Place(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<std::size_t>(after - starts_.begin() - 1);
  return {static_cast<std::int32_t>(line + 1),
          static_cast<std::int32_t>(offset - starts_[line] + 1)};
}
