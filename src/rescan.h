// The scanner run again over a text in memory, after a check has ended,
// for the passes that read tokens the check never reached (hints read what
// follows the fault).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "symbols.h"

struct ScannedToken {
  std::size_t begin = 0, end = 0;  // byte offsets into the text
  TSymbol kind = symUnknown;
};

// Scans `text` from byte `from` (0, or the end of a token), handing each
// token to `take` until it returns false or the text ends; returns whether
// `take` stopped it. Goes on where a check would stop: an unexpected
// character is a token of kind symUnknown, one byte long; a number that does
// not convert is a token of kind symNumber. Uses the scanner's state, so it
// runs only when no check does.
bool ScanText(std::string_view text, std::size_t from,
              const std::function<bool(const ScannedToken&)>& take);

// The tokens of a text from its start, read by ScanText once for all who ask
// after a check (the fault's record, then the hints) and only as far as they
// ask: the token before a point needs every token before it.
class TextTokens {
 public:
  explicit TextTokens(std::string_view text) : text_(text) {}

  std::string_view Text() const { return text_; }

  // The tokens that begin before `offset` (npos: all of them), in order.
  std::span<const ScannedToken> Before(std::size_t offset);
  std::span<const ScannedToken> All() { return Before(std::string_view::npos); }

  // The last token that ends at or before `offset`. Only the last token
  // that begins before it may reach past it.
  std::optional<ScannedToken> EndingBefore(std::size_t offset);

 private:
  // Reads on until a token begins at or after `offset`, or the tokens end.
  void ReadTo(std::size_t offset);

  std::string_view text_;
  std::vector<ScannedToken> read_;
  std::size_t next_ = 0;  // where the next token is looked for
  bool ended_ = false;
};
