// The scanner: turns the bytes of the source into tokens, one character of
// look-ahead at a time.
#pragma once

#include <cstdint>
#include <string_view>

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

// The name that the scanner last put in Id, with its first sixteen
// characters also as two words: the first character in the lowest byte of
// `lo`, zeros beyond the name. The identifier table takes a name's words
// from here when it is this text, rather than read back what the scanner has
// only just stored.
struct TScannedName {
  std::string_view text;
  std::uint64_t lo = 0, hi = 0;
};
extern TScannedName ScannedName;

// The value of the most recent number token.
extern std::int32_t Num;

inline constexpr std::size_t kMaxIdLength = 255;

// Resets the scanner's state for a new run; the caller then sets Ch to a blank
// and LineNr to 1 before the first GetSymbol.
void InitScanner();

// Moves the look-ahead one character on.
void ReadChar();

// Scans the next token into Sym (and Id or Num). An unexpected character ends
// the run with the "Error 0" diagnostic; a number that does not convert ends
// it with a conversion failure.
void GetSymbol();
