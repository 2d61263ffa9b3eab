// Rules for a character the scanner cannot read (E0) and a number it cannot
// convert (L1).

#include <algorithm>
#include <cstdio>
#include <string>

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

bool ByteOrderMark(const Scene& s, HintList& hints) {
  if (s.token.begin != 0 || !s.text.bytes.starts_with("\xEF\xBB\xBF")) return false;
  hints.push_back(
      {"the file starts with a byte order mark (U+FEFF), an invisible character; "
       "save the file as UTF-8 without a byte order mark",
       {}});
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
  const Character c = DecodeUtf8(s.text.bytes, s.token.begin);
  if (c.length == 0 || !IsQuote(c.codePoint)) return false;
  if (c.codePoint >= 0x80)
    hints.push_back({Join({"this is the character '", s.text.bytes.substr(s.token.begin, c.length),
                           "' (", CodePointText(c.codePoint), ")"}),
                     {}});
  if (IsPrime(s, c))
    hints.push_back({Join({"a name takes no prime ('); ", kNameCharacters}), {}});
  // A quote straight after a letter or digit closes or marks a word more
  // likely than it opens a string.
  else if (s.token.begin == 0 || !IsNameChar(s.text.Byte(s.token.begin - 1)))
    hints.push_back({"the language has no strings: WRITE writes the value of an expression", {}});
  return true;
}

bool BangForNotEqual(const Scene& s, HintList& hints) {
  if (s.text.Byte(s.token.begin) != '!' || s.text.Byte(s.token.begin + 1) != '=') return false;
  hints.push_back({"not-equal is written '#'", {}});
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
                               [&](TSymbol w) { return Is(s.text.bytes, *before, w); });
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
  const Character c = DecodeUtf8(s.text.bytes, s.token.begin);
  if (c.length == 0) {
    hints.push_back(
        {Join({"this is the byte ", ByteText(byte), ", which starts no UTF-8 character"}), {}});
    return true;
  }
  const std::string code = CodePointText(c.codePoint);
  if (const auto name = InvisibleName(c.codePoint))
    hints.push_back({Join({"this is ", *name, " (", code, "), an invisible character"}), {}});
  else if (c.codePoint < 0xA0)
    hints.push_back({Join({"this is the control character ", code}), {}});
  else
    hints.push_back({Join({"this is the character '", s.text.bytes.substr(s.token.begin, c.length),
                           "' (", code, ")"}),
                     {}});
  if (StandsInName(s, c)) hints.push_back({std::string(kNameCharacters), {}});
  return true;
}

bool LiteralTooLarge(const Scene& s, HintList& hints) {
  const std::string_view literal = s.TokenText();
  if (literal.empty()) return false;
  const Span at = s.text.SpanOf(s.token.begin, s.token.end);
  if (literal == "$")
    hints.push_back(
        {"'$' starts a hexadecimal literal and needs at least one digit 0-9 or A-F after it", at});
  else
    hints.push_back(
        {"a decimal literal may be at most 2147483647, a hexadecimal one at most $FFFFFFFF", at});
  return true;
}

}  // namespace hinting
