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
  stoppedAt_ = Place();
  // The next run starts after this token, as a scan after a token does.
  scratch_.findings.clear();
  ReleaseSource();
  StartAt(end);
  return {begin, end, kind};
}

std::optional<Position> TokenReader::Place() const {
  if (stoppedAt_) return stoppedAt_;
  if (at_ != 0) return std::nullopt;
  return TokenSpan().start;
}

std::span<const ScannedToken> TextTokens::Before(std::size_t offset) {
  ReadTo(offset);
  const auto end = std::lower_bound(
      read_.begin(), read_.end(), offset,
      [](const ScannedToken& t, std::size_t o) { return t.begin < o; });
  return {read_.data(), static_cast<std::size_t>(end - read_.begin())};
}

std::optional<ScannedToken> TextTokens::EndingBefore(std::size_t offset) {
  std::span<const ScannedToken> before = Before(offset);
  if (!before.empty() && before.back().end > offset) before = before.first(before.size() - 1);
  return before.empty() ? std::nullopt : std::optional<ScannedToken>(before.back());
}

void TextTokens::Reserve(std::size_t offset) {
  // Room for the tokens up to `offset` at once, at some four bytes a token:
  // growing the vector step by step, for a large text, costs more than the
  // reading. Later reads grow it as usual.
  if (read_.empty()) read_.reserve(std::min(offset, text_.size()) / 4 + 16);
}

void TextTokens::ReadTo(std::size_t offset) {
  if (ended_ || (!read_.empty() && read_.back().begin >= offset)) return;
  Reserve(offset);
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

Position TextTokens::Place(std::size_t offset) {
  for (const auto& [at, place] : places_)
    if (at == offset) return place;
  return Lines().Place(offset);
}

std::size_t TextTokens::Offset(Position place) {
  for (const auto& [at, noted] : places_)
    if (noted == place) return at;
  return Lines().Offset(place);
}
