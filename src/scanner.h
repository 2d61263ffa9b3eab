// The scanner: turns the bytes of the source into tokens, one character of
// look-ahead at a time, and knows where each token lies.
#pragma once

#include <cstdint>
#include <string_view>

#include "result.h"
#include "source.h"
#include "symbols.h"

// The look-ahead: the next character not yet consumed by a token. Letters are
// upper case and every byte below 32 is a blank.
extern unsigned char Ch;

// The kind of the current token; symNone at end of input.
extern TSymbol Sym;

// The name of the most recent identifier (upper case, at most 255
// characters). Keywords, numbers and operators leave it unchanged. The text
// is the scanner's: it stays valid until the next identifier is scanned.
extern std::string_view Id;

// The same name with the words the scanner made of it, as the identifier
// table takes it.
extern TName ScannedName;

// The value of the most recent number token.
extern std::int32_t Num;

inline constexpr std::size_t kMaxIdLength = 255;

// Starts a scan of the source: the look-ahead a blank, the line counter at
// `firstLine`, no token yet. GetSymbol then scans the first token.
void StartScan(std::int32_t firstLine = 1);

// Scans the next token into Sym (and Id or Num). An unexpected character ends
// the check with the "Error 0" diagnostic; a number that does not convert
// ends it with a conversion failure.
void GetSymbol();

// Where the current token lies: from its first byte to the look-ahead; at
// the end of the source, the point just past its last byte.
Span TokenSpan();

// The same as byte offsets into the source: its first byte and the byte
// after it (the same offset for an unexpected character, which ends the
// scan where it stands). For the passes that scan a text again after a check.
struct TokenExtent {
  std::uint64_t begin = 0, end = 0;
};
TokenExtent TokenOffsets();

// The current token's first byte, as a mark (source.h: the byte's offset is
// the mark less the source's origin).
extern std::uintptr_t TokenMark;

// The byte offset of the current token's first byte, as TokenOffsets gives
// it: two loads and a subtraction, for the parser to note places cheaply.
inline std::uint64_t TokenStart() { return TokenMark - SourceFile.origin; }

// GetSymbol, then TokenOffsets, in one call: for a pass that reads a text's
// tokens again after a check and wants the offsets of each.
TokenExtent GetSymbolAndOffsets();
