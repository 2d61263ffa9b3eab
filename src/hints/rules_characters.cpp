// Rules for a character the scanner cannot read (E0) and a number it cannot
// convert (L1).

#include <algorithm>
#include <cstdio>
#include <string>

#include "hints/declarations.h"
#include "hints/rules.h"

namespace hinting {

// ---- UTF-8 ------------------------------------------------------------------

struct Character {
  std::uint32_t codePoint = 0;
  std::size_t length = 0;  // 0: the byte starts no UTF-8 character
};

// The UTF-8 character that starts at `at`: well formed, shortest form, no
// surrogate, at most U+10FFFF.
static Character DecodeUtf8(std::string_view s, std::size_t at) {
  struct Lead {
    unsigned char mask, bits;
    std::size_t length;
    std::uint32_t min;
  };
  static constexpr Lead kLeads[] = {
      {0x80, 0x00, 1, 0}, {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
  const auto first = static_cast<unsigned char>(s[at]);
  for (const Lead& lead : kLeads) {
    if ((first & lead.mask) != lead.bits) continue;
    if (at + lead.length > s.size()) return {};
    std::uint32_t cp = first & static_cast<unsigned char>(~lead.mask);
    for (std::size_t i = 1; i < lead.length; ++i) {
      const auto next = static_cast<unsigned char>(s[at + i]);
      if ((next & 0xC0) != 0x80) return {};
      cp = (cp << 6) | (next & 0x3F);
    }
    const bool valid = cp >= lead.min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    return valid ? Character{cp, lead.length} : Character{};
  }
  return {};
}

// Characters beyond ASCII that are surely no letter: Latin-1 signs and
// controls, the punctuation of some scripts, the blocks of punctuation,
// symbols, arrows, signs, emoji and private use. Whatever else stands in a
// name is taken for a letter, as a character next to a name most likely is.
static bool IsNoLetter(std::uint32_t cp) {
  struct Range {
    std::uint32_t first, last;
  };
  static constexpr Range kNoLetters[] = {
      {0x0080, 0x00A9},   {0x00AB, 0x00B4},   {0x00B6, 0x00B9},   {0x00BB, 0x00BF},
      {0x00D7, 0x00D7},   {0x00F7, 0x00F7},   {0x037E, 0x037E},   {0x0387, 0x0387},
      {0x055A, 0x055F},   {0x0589, 0x058A},   {0x05BE, 0x05BE},   {0x05C0, 0x05C0},
      {0x05C3, 0x05C3},   {0x05F3, 0x05F4},   {0x0600, 0x060F},   {0x061B, 0x061F},
      {0x066A, 0x066D},   {0x06D4, 0x06D4},   {0x0964, 0x0965},   {0x0E3F, 0x0E3F},
      {0x2000, 0x2BFF},   {0x2E00, 0x2E7F},   {0x3000, 0x3004},   {0x3008, 0x3020},
      {0x3030, 0x3030},   {0xE000, 0xF8FF},   {0xFE00, 0xFE0F},   {0xFE10, 0xFE6F},
      {0xFEFF, 0xFEFF},   {0xFF01, 0xFF0F},   {0xFF1A, 0xFF20},   {0xFF3B, 0xFF40},
      {0xFF5B, 0xFF65},   {0xFFE0, 0xFFFF},   {0x1F000, 0x1FAFF}, {0xE0000, 0x10FFFF}};
  return std::any_of(std::begin(kNoLetters), std::end(kNoLetters),
                     [&](Range r) { return cp >= r.first && cp <= r.last; });
}

// Characters that look like nothing, or like a blank, when printed.
static std::optional<std::string_view> InvisibleName(std::uint32_t cp) {
  struct Named {
    std::uint32_t cp;
    std::string_view name;
  };
  static constexpr Named kNames[] = {
      {0x00A0, "a no-break space"},      {0x00AD, "a soft hyphen"},
      {0x200B, "a zero-width space"},    {0x200C, "a zero-width non-joiner"},
      {0x200D, "a zero-width joiner"},   {0x2028, "a line separator"},
      {0x2029, "a paragraph separator"}, {0x2060, "a word joiner"},
      {0xFEFF, "a byte order mark"}};
  for (const Named& n : kNames)
    if (n.cp == cp) return n.name;
  return std::nullopt;
}

static bool IsQuote(std::uint32_t cp) {
  static constexpr std::uint32_t kQuotes[] = {'"', '\'', 0x2018, 0x2019, 0x201C, 0x201D};
  return std::find(std::begin(kQuotes), std::end(kQuotes), cp) != std::end(kQuotes);
}

static std::string CodePointText(std::uint32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

static std::string ByteText(unsigned char b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(b));
  return buffer;
}

// ---- Files saved in another encoding ------------------------------------------

// The characters of Windows-1252 at the bytes 0x80 to 0x9F, which Latin-1
// leaves to controls; 0 where Windows-1252 has none.
constexpr std::uint16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Whether the text holds no character beyond ASCII in UTF-8: then a byte
// beyond ASCII most likely stands for a character of the 8-bit encoding the
// file was saved in.
static bool HoldsNoUtf8(std::string_view s) {
  for (std::size_t at = 0; at < s.size(); ++at)
    if (static_cast<unsigned char>(s[at]) >= 0x80 && DecodeUtf8(s, at).length > 1) return false;
  return true;
}

// What the text holds at `at`: a character in UTF-8, or a byte that stands
// for one in Latin-1 or Windows-1252 (`encoding`), or, with `length` 0, a
// byte that starts no UTF-8 character in a file that holds UTF-8.
struct Seen {
  Character c;
  std::string_view encoding;  // empty: UTF-8
};

// Whether the Latin-1 letter at `at` stands in a word: next to an ASCII
// letter or digit. A byte alone between blanks may as well be a UTF-8
// character cut short.
static bool LetterInWord(std::string_view s, std::size_t at) {
  const auto byte = static_cast<unsigned char>(s[at]);
  if (byte < 0xC0 || byte == 0xD7 || byte == 0xF7) return false;
  const auto nameByte = [&](std::size_t i) {
    return i < s.size() && IsNameChar(static_cast<unsigned char>(s[i]));
  };
  return (at > 0 && nameByte(at - 1)) || nameByte(at + 1);
}

static Seen SeenAt(std::string_view s, std::size_t at) {
  const Character c = DecodeUtf8(s, at);
  if (c.length != 0) return {c, {}};
  const auto byte = static_cast<unsigned char>(s[at]);
  // The bytes 0x80 to 0x9F start no UTF-8 character and are controls in
  // Latin-1: in Windows-1252 they are signs a word processor types.
  const bool windows = byte < 0xA0 && kWindows1252[byte - 0x80] != 0;
  if ((!windows && !LetterInWord(s, at)) || !HoldsNoUtf8(s)) return {c, {}};
  if (windows) return {{kWindows1252[byte - 0x80], 1}, "Windows-1252"};
  return {{byte, 1}, "Latin-1"};
}

// The UTF-8 bytes of code point `cp`.
static std::string Utf8(std::uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The sentence that says what stands at `at`, the console showing it raw.
static std::string Described(const Scene& s, std::size_t at, Seen seen) {
  const unsigned char byte = s.text.Byte(at);
  if (seen.c.length == 0)
    return Join({"this is the byte ", ByteText(byte), ", which starts no UTF-8 character"});
  if (!seen.encoding.empty())
    return Join({"this is the byte ", ByteText(byte), ", which is '", Utf8(seen.c.codePoint),
                 "' in ", seen.encoding, ": the file is not saved as UTF-8"});
  const std::string code = CodePointText(seen.c.codePoint);
  if (const auto name = InvisibleName(seen.c.codePoint))
    return Join({"this is ", *name, " (", code, "), an invisible character"});
  if (seen.c.codePoint < 0xA0) return Join({"this is the control character ", code});
  return Join({"this is the character '", s.text.bytes.substr(at, seen.c.length), "' (", code,
               ")"});
}

// ---- Characters that look like ASCII ones --------------------------------------

struct Lookalike {
  std::uint32_t codePoint;
  char ascii;
};

// Letters of the Cyrillic and Greek alphabets that print as Latin ones: a
// keyboard left in another layout types them.
constexpr Lookalike kLookalikeLetters[] = {
    {0x0391, 'A'}, {0x0392, 'B'}, {0x0395, 'E'}, {0x0396, 'Z'}, {0x0397, 'H'}, {0x0399, 'I'},
    {0x039A, 'K'}, {0x039C, 'M'}, {0x039D, 'N'}, {0x039F, 'O'}, {0x03A1, 'P'}, {0x03A4, 'T'},
    {0x03A5, 'Y'}, {0x03A7, 'X'}, {0x03BF, 'o'}, {0x0405, 'S'}, {0x0406, 'I'}, {0x0408, 'J'},
    {0x0410, 'A'}, {0x0412, 'B'}, {0x0415, 'E'}, {0x041A, 'K'}, {0x041C, 'M'}, {0x041D, 'H'},
    {0x041E, 'O'}, {0x0420, 'P'}, {0x0421, 'C'}, {0x0422, 'T'}, {0x0425, 'X'}, {0x0430, 'a'},
    {0x0435, 'e'}, {0x043E, 'o'}, {0x0440, 'p'}, {0x0441, 'c'}, {0x0443, 'y'}, {0x0445, 'x'},
    {0x0455, 's'}, {0x0456, 'i'}, {0x0458, 'j'}, {0x0501, 'd'}};

static std::optional<char> LookalikeLetter(std::uint32_t cp) {
  for (const Lookalike& l : kLookalikeLetters)
    if (l.codePoint == cp) return l.ascii;
  return std::nullopt;
}

// Signs that print as an operator of the language, or stand for one, with
// the sentence that says what to type.
struct LookalikeSign {
  std::uint32_t codePoint;
  std::string_view ascii;
  std::string_view sentence;
};

constexpr std::string_view kLooksLikeMinus = "it looks like '-' but is not; type '-' instead";
constexpr LookalikeSign kLookalikeSigns[] = {
    {0x2010, "-", kLooksLikeMinus},
    {0x2011, "-", kLooksLikeMinus},
    {0x2012, "-", kLooksLikeMinus},
    {0x2013, "-", kLooksLikeMinus},
    {0x2014, "-", kLooksLikeMinus},
    {0x2212, "-", kLooksLikeMinus},
    {0x2260, "#", "not-equal is written '#'"},
    {0x2264, "<=", "less than or equal is written '<='"},
    {0x2265, ">=", "greater than or equal is written '>='"},
};

// Whether every character of the word around `at` (letters, digits, '_'
// and characters that may be letters) is ASCII or a letter that looks like
// one: a word in another script is no slip of the keyboard.
static bool WordOfLookalikes(std::string_view s, std::size_t at) {
  std::size_t begin = at;
  while (begin > 0 && IsNameChar(static_cast<unsigned char>(s[begin - 1]))) --begin;
  for (std::size_t i = begin; i < s.size();) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) {
      if (!IsNameChar(byte)) break;
      ++i;
      continue;
    }
    const Character c = DecodeUtf8(s, i);
    if (c.length == 0 || IsNoLetter(c.codePoint)) break;
    if (!LookalikeLetter(c.codePoint)) return false;
    i += c.length;
  }
  // Characters before `at` beyond ASCII end the backward walk above; one
  // there that is a letter of another script makes it another word.
  if (begin > 0 && static_cast<unsigned char>(s[begin - 1]) >= 0x80) return false;
  return true;
}

// Whether an operator typed in place of the `length` bytes at `at` stands
// between two values of a statement or condition (or, for a minus, before
// a value where a sign may): only there does that one edit mend the finding.
static bool SignFits(const Scene& s, std::size_t at, std::size_t length, bool minus) {
  static constexpr TSymbol kValueEnd[] = {symIdent, symNumber, symRParen};
  static constexpr TSymbol kBeforeSign[] = {symBecomes, symLParen, symEql,  symLss,
                                            symGtr,     symGeq,    symLeq,  symNeq,
                                            symWrite,   symIf,     symElseIf, symWhile};
  static constexpr TSymbol kValueStart[] = {symIdent, symNumber, symLParen};
  const auto among = [](const std::optional<ScannedToken>& t, std::span<const TSymbol> kinds) {
    return t && std::find(kinds.begin(), kinds.end(), t->kind) != kinds.end();
  };
  const std::optional<Construct> open = OpenAt(s, at);
  if (!open || open == Construct::ModuleHead || open == Construct::ProcedureHead) return false;
  const auto before = s.tokens.EndingBefore(at);
  const bool afterValue = among(before, kValueEnd);
  if (!afterValue && !(minus && among(before, kBeforeSign))) return false;
  return among(NextToken(s.text.bytes, at + length), kValueStart);
}

// Whether the word around `at`, with the `length` bytes there typed as
// `ascii`, can stand where it stands: a keyword, a name in sight, or a name
// being declared. Only then does that one edit mend the finding; the word
// may hold more such letters, or be unknown even when typed right.
static bool MendedWordFits(const Scene& s, std::size_t at, std::size_t length,
                           std::string_view ascii) {
  static constexpr TSymbol kBeforeName[] = {symModule, symVar, symConst, symProcedure, symComma};
  const std::string_view bytes = s.text.bytes;
  std::size_t begin = at, end = at + length;
  while (begin > 0 && IsNameChar(s.text.Byte(begin - 1))) --begin;
  while (end < bytes.size() && IsNameChar(s.text.Byte(end))) ++end;
  if (s.text.Byte(end) >= 0x80) return false;
  const std::string word = Join({bytes.substr(begin, at - begin), ascii,
                                 bytes.substr(at + length, end - at - length)});
  const bool keyword = KeywordOf(word) != symIdent;
  const auto before = s.tokens.EndingBefore(begin);
  if (before && std::any_of(std::begin(kBeforeName), std::end(kBeforeName),
                            [&](TSymbol w) { return before->kind == w; }))
    return !keyword;  // a name is declared there
  return keyword || !DeclarationsInSight(s, UpperCase(word), ScannedToken{begin, end, symIdent}).empty();
}

// The note for a character that looks like an ASCII one, with the edit
// that types that one instead where it surely mends the finding.
static bool LooksLikeAscii(const Scene& s, std::size_t at, Seen seen, HintList& hints) {
  if (seen.c.length == 0) return false;
  const Span span = s.text.SpanOf(at, at + seen.c.length);
  for (const LookalikeSign& l : kLookalikeSigns)
    if (l.codePoint == seen.c.codePoint) {
      hints.push_back({std::string(l.sentence), span});
      if (SignFits(s, at, seen.c.length, l.ascii == "-"))
        hints.back().fix = Fix{span, std::string(l.ascii)};
      return true;
    }
  const auto letter = LookalikeLetter(seen.c.codePoint);
  if (!letter || !seen.encoding.empty() || !WordOfLookalikes(s.text.bytes, at)) return false;
  const std::string ascii(1, *letter);
  hints.push_back({Join({"it looks like the letter '", ascii, "' but is not one; type '", ascii,
                         "' instead"}),
                   span});
  if (MendedWordFits(s, at, seen.c.length, ascii)) hints.back().fix = Fix{span, ascii};
  return true;
}

// ---- The rules ------------------------------------------------------------------

bool ByteOrderMark(const Scene& s, HintList& hints) {
  if (s.token.begin != 0 || !s.text.bytes.starts_with("\xEF\xBB\xBF")) return false;
  hints.push_back(
      {"the file starts with a byte order mark (U+FEFF), an invisible character; "
       "save the file as UTF-8 without a byte order mark",
       {},
       Fix{s.text.SpanOf(0, 3), ""}});
  return true;
}

constexpr std::string_view kNameCharacters =
    "names use only the letters A to Z, the digits 0 to 9 and '_'";

// An apostrophe right after a name and before a blank or ":=", as in
// "a' := 1": a prime on the name.
static bool IsPrime(const Scene& s, Character c) {
  if (c.codePoint != '\'' && c.codePoint != 0x2019) return false;
  const std::string_view bytes = s.text.bytes;
  const auto name = s.tokens.EndingBefore(s.token.begin);
  if (!name || name->end != s.token.begin || !IsNameStart(s.text.Byte(name->begin))) return false;
  const std::size_t next = s.token.begin + c.length;
  return next >= bytes.size() || IsBlank(s.text.Byte(next)) || bytes.compare(next, 2, ":=") == 0;
}

bool QuoteCharacter(const Scene& s, HintList& hints) {
  const Seen seen = SeenAt(s.text.bytes, s.token.begin);
  const Character c = seen.c;
  if (c.length == 0 || !IsQuote(c.codePoint)) return false;
  if (c.codePoint >= 0x80) hints.push_back({Described(s, s.token.begin, seen), {}});
  if (IsPrime(s, c))
    hints.push_back({Join({"a name takes no prime ('); ", kNameCharacters}), {}});
  // A quote straight after a letter or digit closes or marks a word more
  // likely than it opens a string.
  else if (s.token.begin == 0 || !IsNameChar(s.text.Byte(s.token.begin - 1)))
    hints.push_back(
        {"the language has no text in quotes: WRITE writes only numbers, such as WRITE x + 1", {}});
  return true;
}

// "a != b" in a condition, the one place where '#' mends it.
bool BangForNotEqual(const Scene& s, HintList& hints) {
  if (s.text.Byte(s.token.begin) != '!' || s.text.Byte(s.token.begin + 1) != '=') return false;
  if (!InCondition(OpenAt(s, s.token.begin))) return false;
  const auto next = NextToken(s.text.bytes, s.token.begin + 2);  // "a != THEN": no value to compare
  if (!next || !StartsFactor(next->kind)) return false;
  hints.push_back({"not-equal is written '#'", {},
                   Fix{s.text.SpanOf(s.token.begin, s.token.begin + 2), "#"}});
  return true;
}

// Whether the character `c` at fault, one that may be a letter, stands in a
// name: straight before or after a letter, digit or "_", or right after a
// word that only a name may follow.
static bool StandsInName(const Scene& s, Character c) {
  static constexpr TSymbol kBeforeName[] = {symModule, symVar, symConst, symProcedure, symComma};
  if (IsNoLetter(c.codePoint) || InvisibleName(c.codePoint)) return false;
  const std::size_t at = s.token.begin;
  if ((at > 0 && IsNameChar(s.text.Byte(at - 1))) || IsNameChar(s.text.Byte(at + c.length)))
    return true;
  const auto before = s.tokens.EndingBefore(at);
  return before && std::any_of(std::begin(kBeforeName), std::end(kBeforeName),
                               [&](TSymbol w) { return before->kind == w; });
}

// A byte that starts a character beyond ASCII, or a control byte: the
// console shows it raw, often as nothing at all.
bool CharacterShown(const Scene& s, HintList& hints) {
  const unsigned char byte = s.text.Byte(s.token.begin);
  if (byte < 0x80) {
    if (byte != 0x7F) return false;
    hints.push_back({"this is the byte 0x7F, a control character", {}});
    return true;
  }
  const Seen seen = SeenAt(s.text.bytes, s.token.begin);
  hints.push_back({Described(s, s.token.begin, seen), {}});
  if (seen.c.length == 0 || LooksLikeAscii(s, s.token.begin, seen, hints)) return true;
  if (StandsInName(s, seen.c)) hints.push_back({std::string(kNameCharacters), {}});
  return true;
}

// A name cut short by a character beyond ASCII right after it, as in
// "größe": the scanner read the name up to that character, and the part
// before it is what the parser stumbled on.
bool NameCutShort(const Scene& s, HintList& hints) {
  const std::size_t at = s.token.end;
  if (!IsNameStart(s.text.Byte(s.token.begin)) || s.text.Byte(at) < 0x80) return false;
  const Seen seen = SeenAt(s.text.bytes, at);
  if (seen.c.length != 0 && (IsNoLetter(seen.c.codePoint) || InvisibleName(seen.c.codePoint)))
    return false;
  const Span span = s.text.SpanOf(at, at + std::max<std::size_t>(seen.c.length, 1));
  hints.push_back({Described(s, at, seen), span});
  if (seen.c.length == 0 || !LooksLikeAscii(s, at, seen, hints))
    hints.push_back({std::string(kNameCharacters), span});
  return true;
}

bool LiteralTooLarge(const Scene& s, HintList& hints) {
  const std::string_view literal = s.TokenText();
  if (literal.empty()) return false;
  const Span at = s.text.SpanOf(s.token.begin, s.token.end);
  if (literal == "$")
    hints.push_back(
        {"'$' starts a hexadecimal number and needs at least one digit 0-9 or A-F after it", at});
  else if (literal.front() == '$')
    hints.push_back({"a hexadecimal number may be at most $FFFFFFFF", at});
  else
    hints.push_back({"a number may be at most 2147483647", at});
  return true;
}

}  // namespace hinting
