#include "scanner.h"

#include <array>
#include <bit>

#include "diagnostics.h"
#include "failure.h"
#include "source.h"
#include "word.h"

unsigned char Ch = ' ';
TSymbol Sym = symUnknown;
std::string_view Id;
std::int32_t Num = 0;
TName ScannedName;

// Where the current token starts, and (below) where the current line and the
// one before it start, as addresses in the numbering of the current block: the
// offset in the source is the mark less the stream's origin. Marks are kept
// as addresses, so that scanning pays one store a token and two a line end;
// when a new block comes, they move with the origin. A place is worked out
// from them only when something asks for it. The token's mark is also the
// parser's (scanner.h, TokenStart).
std::uintptr_t TokenMark = 0;

namespace {

std::uintptr_t LineMark = 0;
std::uintptr_t PrevLineMark = 0;

std::uintptr_t MarkOf(const unsigned char* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The text of the current number as far as anything can need it: its first
// 1024 characters, more than the conversion failure's report (cut at 1024
// characters in all) can show. Longer numbers, like longer identifiers, are
// still scanned whole; memory does not grow with the length of a token.
constexpr std::size_t kTokenKeep = 1024;
char TokenText[kTokenKeep];

// Identifiers are scanned into one of two buffers, while Id shows the other:
// a keyword leaves Id as it was, and a new identifier needs no copy. Besides
// the 255 characters kept, a buffer has room for the sixteen zeros after the
// text that the keyword search may need (and so for the word-wide stores).
constexpr std::size_t kIdBuffer = kMaxIdLength + 16;
unsigned char IdBuffers[2][kIdBuffer];
unsigned char* FreeIdBuffer = IdBuffers[0];

// ---- Character tables -------------------------------------------------------

// What the reader makes of a raw byte: letters upper case, control bytes
// blanks, everything else unchanged.
constexpr std::array<unsigned char, 256> kReaderChar = [] {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b)
    t[b] = IsBlankByte(static_cast<unsigned char>(b)) ? ' ' : UpperAscii(static_cast<unsigned char>(b));
  return t;
}();

// Classes of raw bytes. The run classes hold no line end, so a run consumed
// straight from the buffer never holds a byte that the line counter must see.
enum : std::uint8_t {
  kLineEnd = 1,      // carriage return or line feed
  kIdentByte = 2,    // letter of either case, digit, "_"
  kDigitByte = 4,    // "0" to "9"
  kHexByte = 8,      // digit or "A" to "F" in either case
  kCommentByte = 16, // anything but "*" and the line ends
};

constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    const bool lineEnd = b == '\r' || b == '\n';
    if (lineEnd) t[b] |= kLineEnd;
    if (IsNameByte(c)) t[b] |= kIdentByte;
    if (IsDigitByte(c)) t[b] |= kDigitByte;
    if (IsHexByte(c)) t[b] |= kHexByte;
    if (b != '*' && !lineEnd) t[b] |= kCommentByte;
  }
  return t;
}();

// The branch of GetSymbol chosen by the first character of a token.
enum Branch : std::uint8_t {
  kUnexpected,
  kOperator,     // # ( ) * + , - . / ; = : < >, and the start of a comment
  kNumberStart,  // $ and digits
  kIdentStart,   // A to Z (either case) and _
};

constexpr std::array<Branch, 256> kFirstChar = [] {
  std::array<Branch, 256> t{};
  for (int c = 0; c < 256; ++c)
    if (StartsOperator(static_cast<unsigned char>(c))) t[c] = kOperator;
  for (int c = 0; c < 256; ++c) {
    if (IsDigitByte(static_cast<unsigned char>(c))) t[c] = kNumberStart;
    if (IsNameStartByte(static_cast<unsigned char>(c))) t[c] = kIdentStart;
  }
  t['$'] = kNumberStart;
  return t;
}();

// The kind spelled by an operator character alone (symUnknown for ":"), and
// by the character followed by "=" (symUnknown where no such spelling is).
// Taken from the spellings, so the two cannot disagree.
struct OperatorKinds {
  std::array<TSymbol, 256> alone{}, withEq{};
};

constexpr OperatorKinds kOperatorKinds = [] {
  OperatorKinds k;
  for (int s = 0; s < kSymbolCount; ++s) {
    const std::string_view text = Spelling(static_cast<TSymbol>(s));
    const unsigned char c = text.empty() ? 0 : text[0];
    if (text.size() == 1) k.alone[c] = static_cast<TSymbol>(s);
    if (text.size() == 2 && text[1] == '=') k.withEq[c] = static_cast<TSymbol>(s);
  }
  return k;
}();

// ---- Eight bytes at a time --------------------------------------------------
//
// Before changing anything here, run tests/unit/scanner_test.cpp (every
// token at every place of a block boundary, by file and from memory), the
// small-block cases of tests/unit/grammar_test.cpp, a while of the fuzz target
// (.ci/fuzz), and the benchmark (bench/parser_bench) for the speed this buys.
//
// The loops over blanks and identifiers look at a whole word of the buffer at
// once where eight bytes are left in it, and take from the word only as many
// bytes as belong to the run: the rest stay unread, as with one-byte reads.
// Each lane test is exact up to the first byte that ends the run, which is
// as far as its result is used.

// Leading bytes of `w` that are spaces: the lowest bit that differs from a
// word of spaces lies in the first lane that is not one.
constexpr unsigned SpaceRun(Word w) {
  return static_cast<unsigned>(std::countr_zero(w ^ (' ' * kLaneOnes))) / 8;
}

// The high bit of each lane of `w` whose byte lies in [lo, hi], for
// 1 <= lo <= hi <= 127, exact in every lane up to the first one whose byte
// lies outside: a sum that overflows a lane carries into the next one, but
// only such a byte makes one overflow.
constexpr Word InRangeUpToFirstMiss(Word w, unsigned lo, unsigned hi) {
  return (w + (0x80 - lo) * kLaneOnes) & ~(w + (0x7F - hi) * kLaneOnes) & kLaneHigh;
}

// The identifier bytes that lead `w`: how many, and their lanes with every
// lower-case letter made upper case, the other lanes zero. Only the lanes up
// to the first that holds no identifier byte matter, so the lane tests need
// be exact only that far.
struct IdentRun {
  unsigned size;
  Word bytes;
};

constexpr IdentRun LeadingIdentBytes(Word w) {
  const Word letters = InRangeUpToFirstMiss(w | (0x20 * kLaneOnes), 'a', 'z');  // either case
  const Word ident =
      letters | InRangeUpToFirstMiss(w, '0', '9') | InRangeUpToFirstMiss(w, '_', '_');
  const Word stops = ~ident & kLaneHigh;
  const Word inRun = ((stops & (~stops + 1)) >> 7) - 1;  // below the first stop
  // A lower-case letter has 0x20 set, which two places up is its 0x80.
  const Word upper = w - (letters & (w << 2)) / 4;
  return {static_cast<unsigned>(std::countr_zero(stops)) / 8, upper & inRun};
}

static_assert(SpaceRun(0x2020202020202020u) == 8 && SpaceRun(0x2020202041202020u) == 3);
static_assert(LeadingIdentBytes(0x2020203961415A5Fu).size == 5);  // "_ZAa9   "
static_assert(LeadingIdentBytes(0x2020203961415A5Fu).bytes == 0x3941415A5Fu);
static_assert(LeadingIdentBytes(0x7A615A417A615A41u).bytes == 0x5A415A415A415A41u);  // "AZazAZaz"
static_assert(LeadingIdentBytes(0x7A615A417A615A41u).size == 8);

// ---- Keywords ---------------------------------------------------------------
//
// Each keyword has a slot of its own, chosen from its first two characters
// and its length, and a word is compared only with the keyword in its slot,
// sixteen characters at once as two words padded with zeros. No two kinds
// share a spelling, so this finds what a search of the whole vocabulary in
// code order would.

constexpr std::size_t kSlots = 64;

// A text's slot, from its first word (zero beyond the text) and its length.
struct SlotHash {
  unsigned a, b;
  constexpr std::size_t operator()(Word lo, std::size_t size) const {
    return ((lo & 0xFF) * a + ((lo >> 8) & 0xFF) * b + size) % kSlots;
  }
};

constexpr Word WordOf(std::string_view s, std::size_t from) {
  Word w = 0;
  for (std::size_t i = from; i < s.size() && i < from + 8; ++i)
    w |= Word{static_cast<unsigned char>(s[i])} << (8 * (i - from));
  return w;
}

constexpr std::size_t SlotOf(SlotHash h, std::string_view s) {
  return h(WordOf(s, 0), s.size());
}

constexpr bool GivesEachKeywordItsOwnSlot(SlotHash h) {
  bool used[kSlots] = {};
  for (const TToken& t : kTokens) {
    const std::string_view s = t.spelling;
    if (!IsKeyword(s)) continue;
    if (used[SlotOf(h, s)]) return false;
    used[SlotOf(h, s)] = true;
  }
  return true;
}

constexpr SlotHash FindSlotHash() {
  for (unsigned a = 1; a < kSlots; ++a)
    for (unsigned b = 1; b < kSlots; ++b)
      if (GivesEachKeywordItsOwnSlot({a, b})) return {a, b};
  return {0, 0};
}

constexpr SlotHash kSlotHash = FindSlotHash();
static_assert(kSlotHash.a != 0, "no slot hash separates the keywords");

// A keyword as two words of eight characters, zero beyond its length; a free
// slot has size 0, which no identifier has.
struct Keyword {
  Word lo = 0, hi = 0;
  std::size_t size = 0;
  TSymbol kind = symIdent;
};

constexpr bool EveryKeywordFitsTwoWords() {
  for (const TToken& t : kTokens)
    if (IsKeyword(t.spelling) && t.spelling.size() > 2 * sizeof(Word)) return false;
  return true;
}
static_assert(EveryKeywordFitsTwoWords());

constexpr std::array<Keyword, kSlots> kKeywords = [] {
  std::array<Keyword, kSlots> t{};
  for (const TToken& token : kTokens) {
    const std::string_view s = token.spelling;
    if (!IsKeyword(s)) continue;
    t[SlotOf(kSlotHash, s)] = {WordOf(s, 0), WordOf(s, 8), s.size(), token.kind};
  }
  return t;
}();

// The keyword spelled by a text of `size` characters whose first sixteen
// are `lo` and `hi` (zero beyond the text), or symIdent.
TSymbol SearchKeyword(Word lo, Word hi, std::size_t size) {
  const Keyword& k = kKeywords[kSlotHash(lo, size)];
  const bool same = k.size == size && lo == k.lo && hi == k.hi;
  return same ? k.kind : symIdent;
}

// ---- Reading ----------------------------------------------------------------

// The unread bytes [p, end) of the source's current block. The scanner keeps
// them in locals while a token is scanned and writes the position back
// (Sync) before anything else can look at the stream.
struct Cursor {
  const unsigned char* p;
  const unsigned char* end;
};

void Sync(const Cursor& c) { SourceFile.cur = c.p; }

// Fetches the next block once [p, end) is used up; false at the end of input.
bool More(Cursor& c) {
  Sync(c);
  const std::uintptr_t before = SourceFile.origin;
  const bool more = Refill(SourceFile);
  const std::uintptr_t shift = SourceFile.origin - before;
  TokenMark += shift;
  LineMark += shift;
  PrevLineMark += shift;
  c = {SourceFile.cur, SourceFile.end};
  return more;
}

// Counts the line end `b` just consumed (c.p is past it): a carriage return
// counts a line; so does a line feed, unless it completes a carriage return
// and line feed pair, which counts once. The next line starts after it.
void CountLineEnd(unsigned char b, const Cursor& c) {
  Sync(c);
  if (b == '\n' && ByteBeforeLast(SourceFile) == '\r') {
    LineMark = MarkOf(c.p);
    return;
  }
  RaiseCount(LineNr);
  PrevLineMark = LineMark;
  LineMark = MarkOf(c.p);
}

// Moves the look-ahead to the next byte, which the block must still hold.
inline void Step(Cursor& c) {
  const unsigned char b = *c.p++;
  Ch = kReaderChar[b];
  if (b <= '\r' && (kByteClass[b] & kLineEnd)) CountLineEnd(b, c);
}

// Moves the look-ahead one character on: the next byte, or a blank at the
// end of input.
inline void Advance(Cursor& c) {
  if (c.p == c.end && !More(c)) {
    Ch = ' ';
    return;
  }
  Step(c);
}

// Consumes, straight from the buffer, the bytes of class `cls` that come next
// (giving each to `keep`), then moves the look-ahead to the byte after them.
// The same as reading them one by one, since none is a line end.
template <typename Keep>
inline void ConsumeRun(Cursor& c, std::uint8_t cls, Keep keep) {
  for (;;) {
    while (c.p != c.end && (kByteClass[*c.p] & cls)) keep(*c.p++);
    if (c.p != c.end || !More(c)) break;
  }
  Advance(c);
}

// ---- Token rules ------------------------------------------------------------
//
// GetSymbol keeps the blanks and the operators inline. Names and numbers
// are functions of their own that take the cursor by value and write it back
// when their token is done; GetSymbol jumps to them as its last act, so that
// its own path needs few registers saved around calls.

// Skips the blank look-ahead and every blank and line end after it. Returns
// the byte that became the look-ahead, or -1 at the end of input. Spaces
// after a space are likely indentation: they go a word at a time.
int SkipBlanks(Cursor& c) {
  for (;;) {
    if (c.p == c.end && !More(c)) return -1;
    const unsigned char b = *c.p++;
    if (!IsBlankByte(b)) {
      Ch = kReaderChar[b];
      return b;
    }
    // A blank: the look-ahead stays a blank.
    if (kByteClass[b] & kLineEnd)
      CountLineEnd(b, c);
    else if (b == ' ' && c.end - c.p >= 8)
      c.p += SpaceRun(LoadWord(c.p));
  }
}

// comment = "(*" { any } "*)"   -- not nested; may run to the end of input
void SkipComment(Cursor& c) {
  Advance(c);  // the "*" of "(*", which cannot close the comment
  for (;;) {
    if (Ch == '*') {
      Advance(c);
      if (Ch == ')') {
        Advance(c);
        return;
      }
    } else if (Ch == ' ' && c.p == c.end && !More(c)) {
      return;
    } else {
      ConsumeRun(c, kCommentByte, [](unsigned char) {});
    }
  }
}

// The operators, each one character or one followed by "=": # ( ) * + , - .
// / ; = : < > := <= >=; or a comment, after which it returns false to scan
// again. One path for all, since which of them comes next is hard to foresee.
bool ScanOperator(Cursor& c) {
  const unsigned char first = Ch;
  const TSymbol withEq = kOperatorKinds.withEq[first];
  Sym = kOperatorKinds.alone[first];
  Advance(c);
  if (Ch == '=' && withEq != symUnknown) {
    Sym = withEq;
    Advance(c);
  } else if (first == '(' && Ch == '*') {
    SkipComment(c);
    return false;
  }
  return true;
}

// number = digit { digit } | "$" hexdigit { hexdigit }
// Decimal up to 2147483647; hexadecimal up to FFFFFFFF, as a 32-bit pattern.
// The value is built as the digits arrive, so that any number of leading
// zeros converts without keeping them.
[[gnu::noinline]] void ScanNumber(Cursor c) {
  Sym = symNumber;
  const bool hex = Ch == '$';
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : 0x7FFFFFFFu;
  std::uint64_t value = hex ? 0 : Ch - '0';
  bool fits = true;
  std::size_t len = 1;  // characters kept: 1 for a "$" with no digit after it
  TokenText[0] = static_cast<char>(Ch);
  ConsumeRun(c, hex ? kHexByte : kDigitByte, [&](unsigned char b) {
    const unsigned char d = kReaderChar[b];
    if (len < kTokenKeep) TokenText[len++] = static_cast<char>(d);
    if (fits) {
      value = value * (hex ? 16 : 10) + (d <= '9' ? d - '0' : d - 'A' + 10);
      fits = value <= limit;
    }
  });
  Sync(c);
  if ((hex && len == 1) || !fits) {
    RaiseFailure(FailureKind::Conversion, std::string_view(TokenText, len));
  }
  Num = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The identifier of `len` characters in `text` (its first sixteen also as
// the words `lo` and `hi`, zero beyond the text) becomes the current token:
// a keyword, or a name in Id.
[[gnu::always_inline]] inline void FinishIdentifier(unsigned char* text, std::size_t len,
                                                   Word lo, Word hi) {
  if (len > kMaxIdLength) {
    len = kMaxIdLength;
    Sym = symIdent;
  } else {
    Sym = SearchKeyword(lo, hi, len);
  }
  if (Sym == symIdent) {
    Id = {reinterpret_cast<const char*>(text), len};
    ScannedName = {Id, lo, hi};
    FreeIdBuffer = text == IdBuffers[0] ? IdBuffers[1] : IdBuffers[0];
  }
}

// The rest of an identifier that reached the last seven bytes of a block,
// `len` characters of it in `text` so far: a byte at a time, across the
// refill.
[[gnu::noinline]] void ScanIdentifierEnd(Cursor c, unsigned char* text,
                                         std::size_t len) {
  ConsumeRun(c, kIdentByte, [&](unsigned char b) {
    if (len < kMaxIdLength) text[len] = kReaderChar[b];
    ++len;
  });
  Sync(c);
  const std::size_t kept = len < kMaxIdLength ? len : kMaxIdLength;
  StoreWord(text + kept, 0);
  StoreWord(text + kept + 8, 0);
  FinishIdentifier(text, len, LoadWord(text), LoadWord(text + 8));
}

// The rest of a name longer than eight characters, the first `len` of which
// are in `text` and in the words `lo` and `hi`: a word at a time while eight
// bytes are left in the block.
[[gnu::noinline]] void ScanLongIdentifier(Cursor c, unsigned char* text, std::size_t len,
                                          Word lo, Word hi) {
  while (c.end - c.p >= 8) {
    const auto [n, run] = LeadingIdentBytes(LoadWord(c.p));
    if (len < kMaxIdLength) StoreWord(text + len, run);
    if (len < 16) hi |= run << (8 * (len - 8));
    len += n;
    c.p += n;
    if (n < 8) {  // the word holds the byte after the name, so no refill
      Step(c);
      Sync(c);
      return FinishIdentifier(text, len, lo, hi);
    }
  }
  return ScanIdentifierEnd(c, text, len);
}

// identifier = ( letter | "_" ) { letter | digit | "_" }; keywords are the
// identifiers whose whole text is a keyword's spelling.
// Most names end within the word read after their first character; such a
// name is done with one word, and its two words for the keyword search are
// put together from it, so that the search need not read back what was just
// stored.
[[gnu::noinline]] void ScanIdentifier(Cursor c) {
  unsigned char* const text = FreeIdBuffer;
  const Word first = Ch;
  text[0] = Ch;
  if (c.end - c.p < 8) return ScanIdentifierEnd(c, text, 1);
  const auto [n, run] = LeadingIdentBytes(LoadWord(c.p));
  StoreWord(text + 1, run);
  c.p += n;
  if (n == 8) return ScanLongIdentifier(c, text, 9, first | run << 8, run >> 56);
  Step(c);  // the byte after the name, which the word holds
  Sync(c);
  FinishIdentifier(text, n + 1, first | run << 8, 0);
}

// The column of the byte marked `at` in the line whose start is marked
// `lineStart`.
std::int32_t ColumnOf(std::uintptr_t at, std::uintptr_t lineStart) {
  const std::uint64_t column = std::uint64_t{at - lineStart} + 1;
  return column > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(column);
}

// The unexpected character is the look-ahead itself, one byte long.
[[noreturn, gnu::noinline]] void ReportUnexpectedChar(Cursor c) {
  Sync(c);
  Finding f;
  f.code = ErrUnexpectedChar.code;
  f.message = std::string(ErrUnexpectedChar.text) + ": " + static_cast<char>(Ch);
  f.consoleLine = LineNr;
  const Position at{LineNr, ColumnOf(TokenMark, LineMark)};
  // Its end saturates with its start, past the last column a position holds.
  f.span = Span{at, {at.line, ColumnOf(TokenMark + 1, LineMark)}};
  // A check that goes on takes the character as a token of no kind, and
  // scans on after it.
  if (GoesOnAfterErrors()) {
    Ch = ' ';
    Sym = symUnknown;
  }
  EndWithDiagnostic(std::move(f));
}

}  // namespace

void StartScan(std::int32_t firstLine) {
  Ch = ' ';
  Sym = symUnknown;
  Id = {};
  ScannedName = {};
  Num = 0;
  TokenMark = LineMark = PrevLineMark = SourceFile.origin;
  LineNr = firstLine;
}

Span TokenSpan() {
  const ByteStream& s = SourceFile;
  // The look-ahead is a byte of the source unless the source is at its end,
  // where it is the blank after the last byte.
  const bool real = !(s.atEnd && s.cur == s.end);
  const std::uintptr_t lookahead = MarkOf(s.cur) - (real ? 1 : 0);
  const bool before = lookahead - s.origin < TokenMark - s.origin;  // compared as offsets
  const unsigned char b = LastByte(s);
  // A line end as the look-ahead has been counted: the token lies on the
  // line before.
  const bool counted = real && (b == '\r' || (b == '\n' && ByteBeforeLast(s) != '\r'));
  const std::int32_t line = counted ? LineNr - 1 : LineNr;
  const std::uintptr_t lineStart = counted ? PrevLineMark : LineMark;
  const std::uintptr_t end = before ? TokenMark : lookahead;
  return {{line, ColumnOf(TokenMark, lineStart)}, {line, ColumnOf(end, lineStart)}};
}

TokenExtent TokenOffsets() {
  const ByteStream& s = SourceFile;
  const bool real = !(s.atEnd && s.cur == s.end);
  const std::uintptr_t lookahead = MarkOf(s.cur) - (real ? 1 : 0);
  const bool before = lookahead - s.origin < TokenMark - s.origin;  // compared as offsets
  return {TokenMark - s.origin, (before ? TokenMark : lookahead) - s.origin};
}

// Scans one token, or up to the end of input, from the look-ahead on.
void GetSymbol() {
  ++TokenCount;
  for (;;) {
    Cursor c{SourceFile.cur, SourceFile.end};
    int b = Ch;
    if (b == ' ' && (b = SkipBlanks(c)) < 0) {
      Sym = symNone;
      TokenMark = MarkOf(c.p);
      return Sync(c);
    }
    // The token's first byte is the look-ahead, the byte consumed last.
    TokenMark = MarkOf(c.p - 1);
    // Names and keywords, the most frequent tokens, are taken first, then
    // numbers: tests ahead of a jump through a table run faster (as
    // measured) than the jump.
    const Branch branch = kFirstChar[b];
    if (branch == kIdentStart) return ScanIdentifier(c);
    if (branch == kNumberStart) return ScanNumber(c);
    if (branch == kUnexpected) ReportUnexpectedChar(c);
    if (ScanOperator(c)) return Sync(c);
    Sync(c);  // a comment: scan again after it
  }
}

TokenExtent GetSymbolAndOffsets() {
  GetSymbol();
  return TokenOffsets();
}
