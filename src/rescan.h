// The scanner run again over a text in memory, after a check has ended,
// for the passes that read tokens the check never reached (hints read what
// follows the fault).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "symbols.h"

struct ScannedToken {
  TSymbol kind;
  std::size_t begin, end;  // byte offsets into the text
};

// Scans `text` from byte `from` (0, or the end of a token), handing each
// token to `take` until it returns false or the text ends; returns whether
// `take` stopped it. Goes on where a check would stop: an unexpected
// character is a token of kind symUnknown, one byte long; a number that does
// not convert is a token of kind symNumber. Uses the scanner's state, so it
// runs only when no check does.
bool ScanText(std::string_view text, std::size_t from,
              const std::function<bool(const ScannedToken&)>& take);
