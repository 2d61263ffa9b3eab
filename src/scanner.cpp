#include "scanner.h"

#include <array>

#include "diagnostics.h"
#include "platform.h"

unsigned char Ch = ' ';
TSymbol Sym = symUnknown;
std::string Id;
std::int32_t Num = 0;

namespace {

// The text of the current token as far as anything can need it: an
// identifier's first 255 characters, or a number's first 1024, more than the
// conversion failure's report (cut at 1024 characters in all) can show. Longer tokens are still
// scanned whole; memory does not grow with the length of a token.
constexpr std::size_t kTokenKeep = 1024;
char TokenText[kTokenKeep];
std::size_t TokenLen = 0;
bool TokenCut = false;  // the token is longer than TokenText holds

void KeepChar(unsigned char c, std::size_t limit) {
  if (TokenLen < limit)
    TokenText[TokenLen++] = static_cast<char>(c);
  else
    TokenCut = true;
}

std::string_view Token() { return {TokenText, TokenLen}; }

// ---- Character tables -------------------------------------------------------

// What the reader makes of a raw byte: letters upper case, control bytes
// blanks, everything else unchanged.
constexpr std::array<unsigned char, 256> kReaderChar = [] {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b)
    t[b] = b < 32 ? ' ' : (b >= 'a' && b <= 'z') ? b - 'a' + 'A' : b;
  return t;
}();

// Classes of raw bytes, for the loops that consume runs of bytes directly
// from the stream's buffer. No class holds a line end, so a run never holds
// a byte that the line counter must see.
enum : std::uint8_t {
  kQuietBlank = 1,   // read as a blank, not a line end
  kIdentByte = 2,    // letter of either case, digit, "_"
  kDigitByte = 4,    // "0" to "9"
  kHexByte = 8,      // digit or "A" to "F" in either case
  kCommentByte = 16, // anything but "*" and the line ends
};

constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const int up = kReaderChar[b];
    const bool lineEnd = b == '\r' || b == '\n';
    const bool digit = b >= '0' && b <= '9';
    if (up == ' ' && !lineEnd) t[b] |= kQuietBlank;
    if (digit || (up >= 'A' && up <= 'Z') || b == '_') t[b] |= kIdentByte;
    if (digit) t[b] |= kDigitByte;
    if (digit || (up >= 'A' && up <= 'F')) t[b] |= kHexByte;
    if (b != '*' && !lineEnd) t[b] |= kCommentByte;
  }
  return t;
}();

// The branch of GetSymbol chosen by the first character of a token.
enum Branch : std::uint8_t {
  kUnexpected,
  kOperator,     // # * + , - . / ; =
  kOperatorEq,   // : < >, each with an optional "="
  kParenthesis,  // ( ) and the start of a comment
  kNumberStart,  // $ and digits
  kIdentStart,   // A to Z and _
};

constexpr std::array<Branch, 256> kFirstChar = [] {
  std::array<Branch, 256> t{};
  for (unsigned char c : std::string_view("#*+,-./;=")) t[c] = kOperator;
  for (unsigned char c : std::string_view(":<>")) t[c] = kOperatorEq;
  t['('] = t[')'] = kParenthesis;
  t['$'] = kNumberStart;
  for (int c = '0'; c <= '9'; ++c) t[c] = kNumberStart;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kIdentStart;
  t['_'] = kIdentStart;
  return t;
}();

// ---- Reading ----------------------------------------------------------------

// The source is exhausted: no byte is left to read.
bool Exhausted() { return !HasByte(SourceFile); }

// A carriage return counts a line; so does a line feed, unless it completes a
// carriage return and line feed pair, which counts once.
void CountLineEnd(unsigned char b) {
  if (b == '\n' && ByteBeforeLast(SourceFile) == '\r') return;
  RaiseCount(LineNr);
}

// Moves the look-ahead one character on (ReadChar, inlined in the loops).
inline void NextChar() {
  if (Exhausted()) {
    Ch = ' ';
    return;
  }
  const unsigned char b = *SourceFile.cur++;
  Ch = kReaderChar[b];
  if (b == '\r' || b == '\n') CountLineEnd(b);
}

// Consumes, straight from the buffer, the bytes of class `cls` that come next
// (giving each to `keep`), then reads the byte after them into Ch. The same
// as reading them one by one with ReadChar, since none is a line end.
template <typename Keep>
void ConsumeRun(std::uint8_t cls, Keep keep) {
  do {
    const unsigned char* p = SourceFile.cur;
    const unsigned char* const end = SourceFile.end;
    while (p != end && (kByteClass[*p] & cls)) keep(*p++);
    SourceFile.cur = p;
    if (p != end) break;
  } while (Refill(SourceFile));
  NextChar();
}

// Consumes the run of class `cls` that comes next, appending its bytes in
// upper case to the token text as far as `limit`. Works on local copies of
// the text's length, which the stores into the text cannot then disturb.
void AppendRun(std::uint8_t cls, std::size_t limit) {
  std::size_t len = TokenLen;
  bool cut = TokenCut;
  ConsumeRun(cls, [&](unsigned char b) {
    if (len < limit)
      TokenText[len++] = static_cast<char>(kReaderChar[b]);
    else
      cut = true;
  });
  TokenLen = len;
  TokenCut = cut;
}

void SkipRun(std::uint8_t cls) {
  ConsumeRun(cls, [](unsigned char) {});
}

// ---- Token rules ------------------------------------------------------------

// Skips blanks; false at end of input.
bool SkipBlanks() {
  while (Ch == ' ') {
    if (Exhausted()) return false;
    SkipRun(kQuietBlank);
  }
  return true;
}

// # * + , - . / ; =
void ScanOperator() {
  KeepChar(Ch, kTokenKeep);
  Sym = SearchSpelling(Token(), symUnknown);
  NextChar();
}

// : < > with an optional "=": := <= >= : < >
void ScanOperatorEq() {
  KeepChar(Ch, kTokenKeep);
  NextChar();
  if (Ch == '=') {
    KeepChar(Ch, kTokenKeep);
    NextChar();
  }
  Sym = SearchSpelling(Token(), symUnknown);
}

// comment = "(*" { any } "*)"   -- not nested; may run to the end of input
void SkipComment() {
  NextChar();  // the "*" of "(*", which cannot close the comment
  for (;;) {
    if (Ch == '*') {
      NextChar();
      if (Ch == ')') {
        NextChar();
        return;
      }
      continue;  // Ch may be another "*"
    }
    if (Ch == ' ' && Exhausted()) return;
    SkipRun(kCommentByte);
  }
}

// "(" or ")"; or a comment, after which it returns false to scan again.
bool ScanParenthesis() {
  const unsigned char c = Ch;
  KeepChar(c, kTokenKeep);
  NextChar();
  if (c == '(' && Ch == '*') {
    SkipComment();
    return false;
  }
  Sym = c == '(' ? symLParen : symRParen;
  return true;
}

// number = digit { digit } | "$" hexdigit { hexdigit }
// Decimal up to 2147483647; hexadecimal up to FFFFFFFF, as a 32-bit pattern.
// The value is built as the digits arrive, so that any number of leading
// zeros converts without keeping them.
void ScanNumber() {
  Sym = symNumber;
  const bool hex = Ch == '$';
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : 0x7FFFFFFFu;
  std::uint64_t value = 0;
  bool fits = true;
  std::size_t digits = 0;
  if (!hex) {
    value = Ch - '0';
    digits = 1;
  }
  KeepChar(Ch, kTokenKeep);
  ConsumeRun(hex ? kHexByte : kDigitByte, [&](unsigned char b) {
    const unsigned char c = kReaderChar[b];
    KeepChar(c, kTokenKeep);
    ++digits;
    if (fits) {
      value = value * (hex ? 16 : 10) + (c <= '9' ? c - '0' : c - 'A' + 10);
      fits = value <= limit;
    }
  });
  if (digits == 0 || !fits)
    RaiseFailure(FailureKind::Conversion,
                 Format("'%s' ist kein gültiger Integerwert", {Token()}));
  Num = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// identifier = ( letter | "_" ) { letter | digit | "_" }; keywords are the
// identifiers whose whole text is a keyword's spelling.
void ScanIdentifier() {
  Sym = symIdent;
  KeepChar(Ch, kMaxIdLength);
  AppendRun(kIdentByte, kMaxIdLength);
  if (!TokenCut) Sym = SearchSpelling(Token(), symIdent);
  if (Sym == symIdent) Id.assign(TokenText, TokenLen);
}

[[noreturn]] void ReportUnexpectedChar() {
  std::string message(ErrUnexpectedChar);
  message += ": ";
  message += static_cast<char>(Ch);
  ReportError(message);
}

}  // namespace

void InitScanner() {
  Ch = ' ';
  Sym = symUnknown;
  Id.clear();
  Id.reserve(kMaxIdLength);
  Num = 0;
  TokenLen = 0;
  TokenCut = false;
}

void ReadChar() { NextChar(); }

void GetSymbol() {
  for (;;) {
    Sym = symNone;
    TokenLen = 0;
    TokenCut = false;
    if (!SkipBlanks()) return;
    switch (kFirstChar[Ch]) {
      case kOperator:
        return ScanOperator();
      case kOperatorEq:
        return ScanOperatorEq();
      case kParenthesis:
        if (ScanParenthesis()) return;
        break;  // a comment: scan again after it
      case kNumberStart:
        return ScanNumber();
      case kIdentStart:
        return ScanIdentifier();
      case kUnexpected:
        ReportUnexpectedChar();
    }
  }
}
