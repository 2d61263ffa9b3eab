#include "rescan.h"

#include <algorithm>

#include "diagnostics.h"
#include "failure.h"
#include "result.h"
#include "scanner.h"
#include "source.h"

namespace {

// The token of kind `kind` at `e` of a run of the scanner that started at
// byte `at` of the text. A text in memory fits its offsets in a size_t.
ScannedToken At(std::size_t at, TokenExtent e, TSymbol kind) {
  return {at + static_cast<std::size_t>(e.begin), at + static_cast<std::size_t>(e.end), kind};
}

}  // namespace

bool ScanText(std::string_view text, std::size_t from,
              const std::function<bool(const ScannedToken&)>& take) {
  CheckResult scratch;  // where the diagnostic of an unexpected character goes
  InitDiagnostics(scratch, TokenSpan);
  // Each character or number that the scanner stops at ends one run of it;
  // the next run starts after that token, as a scan after a token does.
  for (std::size_t at = from; at <= text.size();) {
    ScannedToken stop{};
    try {
      OpenMemorySource(text.substr(at), 0);
      StartScan();
      for (GetSymbol(); Sym != symNone; GetSymbol()) {
        const TokenExtent e = TokenOffsets();
        if (!take(At(at, e, Sym))) {
          ReleaseSource();
          return true;
        }
      }
      ReleaseSource();
      return false;
    } catch (const RunEnded&) {
      const std::size_t bad = at + static_cast<std::size_t>(TokenOffsets().begin);
      stop = {bad, bad + 1, symUnknown};
    } catch (const Failure&) {
      const TokenExtent e = TokenOffsets();
      stop = At(at, e, symNumber);
    }
    ReleaseSource();
    scratch.findings.clear();
    if (!take(stop)) return true;
    at = stop.end;
  }
  return false;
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

void TextTokens::ReadTo(std::size_t offset) {
  // Room for the tokens of a text of usual density at once: growing the
  // vector step by step, for a large text, costs more than the reading.
  if (read_.empty()) read_.reserve(text_.size() / 4);
  if (ended_ || (!read_.empty() && read_.back().begin >= offset)) return;
  ended_ = !ScanText(text_, next_, [&](const ScannedToken& t) {
    read_.push_back(t);
    next_ = t.end;
    return t.begin < offset;
  });
}
