#include "rescan.h"

#include <algorithm>

#include "source.h"

TokenReader::TokenReader(std::string_view text, std::size_t from) : text_(text), at_(from) {
  InitDiagnostics(scratch_, TokenSpan);
  StartAt(std::min(from, text.size()));
}

TokenReader::~TokenReader() { ReleaseSource(); }

void TokenReader::StartAt(std::size_t at) {
  at_ = at;
  OpenMemorySource(text_.substr(at), 0);
  StartScan();
}

ScannedToken TokenReader::Stop(TSymbol kind) {
  const TokenExtent e = TokenOffsets();
  const std::size_t begin = at_ + static_cast<std::size_t>(e.begin);
  // An unexpected character is one byte long; the scanner ends its run
  // before it.
  const std::size_t end = kind == symUnknown ? begin + 1 : at_ + static_cast<std::size_t>(e.end);
  // The next run starts after this token, as a scan after a token does.
  scratch_.findings.clear();
  ReleaseSource();
  StartAt(end);
  return {begin, end, kind};
}

std::span<const ScannedToken> TextTokens::Between(std::size_t from, std::size_t to) {
  if (!started_) {
    started_ = true;
    start_ = next_ = std::min(from, text_.size());
  } else if (from < start_) {
    // Tokens before the first reading's start: read from the text's start,
    // the few tokens read already again with them.
    read_.clear();
    start_ = next_ = 0;
    ended_ = false;
  }
  if (to <= from) return {};
  ReadTo(to);
  const auto at = [&](std::size_t offset) {
    return std::lower_bound(read_.begin(), read_.end(), offset,
                            [](const ScannedToken& t, std::size_t o) { return t.begin < o; });
  };
  const auto first = at(from), last = at(to);
  return {read_.data() + (first - read_.begin()), static_cast<std::size_t>(last - first)};
}

std::optional<ScannedToken> TextTokens::EndingBefore(std::size_t offset) {
  const auto last = [offset](std::span<const ScannedToken> before) -> std::optional<ScannedToken> {
    if (!before.empty() && before.back().end > offset) before = before.first(before.size() - 1);
    if (before.empty()) return std::nullopt;
    return before.back();
  };
  // Among the tokens from where the reading started, unless none ends there.
  if (const auto found = last(Between(start_, offset)); found || start_ == 0) return found;
  return last(Before(offset));
}

void TextTokens::ReadTo(std::size_t offset) {
  if (ended_ || (!read_.empty() && read_.back().begin >= offset)) return;
  // Room for the tokens up to `offset` at once, at three bytes a token, as
  // many as a typical text holds and more (it has one in four bytes or so):
  // growing the vector, for a large text, costs more than the reading (a
  // copy of all read so far), and pages reserved but not written cost
  // nothing. Later reads grow it as usual.
  if (read_.empty()) read_.reserve((std::min(offset, text_.size()) - next_) / 3 + 16);
  TokenReader reader(text_, next_);
  for (ScannedToken t; reader.Next(t);) {
    read_.push_back(t);
    if (t.begin >= offset) {
      next_ = t.end;
      return;
    }
  }
  ended_ = true;
}

const LineIndex& TextTokens::Lines() {
  if (!lines_) lines_.emplace(text_);
  return *lines_;
}
