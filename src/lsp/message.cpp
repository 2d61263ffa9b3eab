#include "lsp/message.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace lsp {
namespace {

using Json = nlohmann::json;

// Bodies below this size are parsed as they are; in larger ones, string
// values of at least kLongString bytes are taken out.
constexpr std::size_t kLargeBody = 64 * 1024;
constexpr std::size_t kLongString = 4 * 1024;

// What stands in the rest of the body for a string taken out: two control
// characters, escaped. The fast way is taken only where no string left in
// the body holds this text itself, so no string of the client's can be
// taken for one.
constexpr std::string_view kStandIn = R"("\u0000\u0001")";
constexpr std::string_view kStandInValue = std::string_view("\0\1", 2);

// The end of the string whose opening quote is at `open`: the offset of its
// closing quote, or none.
std::optional<std::size_t> StringEnd(std::string_view body, std::size_t open) {
  for (std::size_t at = open + 1;;) {
    const void* quote = std::memchr(body.data() + at, '"', body.size() - at);
    if (!quote) return std::nullopt;
    const auto close = static_cast<std::size_t>(static_cast<const char*>(quote) - body.data());
    std::size_t slashes = 0;
    while (close - slashes > open + 1 && body[close - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 0) return close;
    at = close + 1;
  }
}

// Whether the string that ends at `close` is a value, not a member's name.
bool IsValue(std::string_view body, std::size_t close) {
  for (std::size_t at = close + 1; at < body.size(); ++at) {
    const char c = body[at];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c != ':';
  }
  return true;
}

// The length of the UTF-8 character at the start of `bytes` (of `left`
// bytes), 0 if none starts there: overlong forms, surrogates and code points
// past U+10FFFF are none, as JSON text is UTF-8.
std::size_t CharacterLength(const unsigned char* bytes, std::size_t left) {
  const unsigned char lead = bytes[0];
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead == 0xE0) length = 3, low = 0xA0;
  else if (lead == 0xED) length = 3, high = 0x9F;
  else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
  else if (lead == 0xF0) length = 4, low = 0x90;
  else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
  else if (lead == 0xF4) length = 4, high = 0x8F;
  else return 0;
  if (left < length || bytes[1] < low || bytes[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((bytes[i] & 0xC0) != 0x80) return 0;
  return length;
}

// Writes the UTF-8 form of `code` at `out`; returns the end.
char* PutUtf8(char* out, std::uint32_t code) {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The four hex digits at `at` as a number, or none.
std::optional<std::uint32_t> Hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Whether any of the eight bytes of `word` is a backslash, a control
// character or a byte beyond ASCII: the bytes that need a closer look.
bool NeedsALook(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const std::uint64_t slash = word ^ (kOnes * '\\');
  const std::uint64_t slashes = (slash - kOnes) & ~slash;
  const std::uint64_t controls = (word - kOnes * 0x20) & ~word;
  return ((slashes | controls | word) & kHigh) != 0;
}

// The character that a one-letter escape stands for, 0 for none.
char EscapedCharacter(char letter) {
  switch (letter) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

// Reads the \u escape at text[at] (its backslash) and writes its character
// at `out`; returns the offset after it, or none if JSON does not allow it.
std::optional<std::size_t> UnicodeEscape(std::string_view text, std::size_t at, char*& out) {
  at += 2;
  std::optional<std::uint32_t> code = Hex4(text, at);
  if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) return std::nullopt;
  at += 4;
  if (*code >= 0xD800 && *code <= 0xDBFF) {
    // A surrogate pair: the low half must follow at once.
    if (at + 2 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    const std::optional<std::uint32_t> low = Hex4(text, at + 2);
    if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
    code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
    at += 6;
  }
  out = PutUtf8(out, *code);
  return at;
}

// The text of a JSON string (between its quotes), unescaped; none if JSON
// does not allow it: an escape it does not know, a control character, or
// bytes that are no UTF-8. Plain text is passed over eight bytes at a time
// and copied in runs; no escape is shorter than its character, so the text
// fits in the room of the escaped one.
//
// Before changing this, run the full-sync figures of bench/lsp_bench.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out(text.size(), '\0');
  char* put = out.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t run = 0;  // the start of the plain text not yet copied
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.size() - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      if (!NeedsALook(word)) {
        at += 8;
        continue;
      }
    }
    const unsigned char byte = bytes[at];
    if (byte == '\\') {
      std::memcpy(put, text.data() + run, at - run);
      put += at - run;
      if (at + 1 == text.size()) return std::nullopt;
      if (const char c = EscapedCharacter(text[at + 1])) {
        *put++ = c;
        at += 2;
      } else if (text[at + 1] == 'u') {
        const std::optional<std::size_t> after = UnicodeEscape(text, at, put);
        if (!after) return std::nullopt;
        at = *after;
      } else {
        return std::nullopt;
      }
      run = at;
    } else if (byte < 0x20) {
      return std::nullopt;
    } else {
      const std::size_t length = CharacterLength(bytes + at, text.size() - at);
      if (length == 0) return std::nullopt;
      at += length;
    }
  }
  std::memcpy(put, text.data() + run, at - run);
  put += at - run;
  out.resize(static_cast<std::size_t>(put - out.data()));
  return out;
}

Json ParseAll(std::string_view body) { return Json::parse(body, nullptr, /*allow_exceptions=*/false); }

}  // namespace

Json ParseMessage(std::string_view body) {
  if (body.size() < kLargeBody) return ParseAll(body);
  // The stand-in's text, which must be in none of the strings left in.
  const std::string_view standIn = kStandIn.substr(1, kStandIn.size() - 2);
  std::string rest;
  std::vector<std::string> taken;
  std::size_t copied = 0;
  for (std::size_t at = 0;;) {
    const void* quote = std::memchr(body.data() + at, '"', body.size() - at);
    if (!quote) break;
    const auto open = static_cast<std::size_t>(static_cast<const char*>(quote) - body.data());
    const std::optional<std::size_t> close = StringEnd(body, open);
    if (!close) return ParseAll(body);  // refused as the library refuses it
    at = *close + 1;
    const std::string_view inside = body.substr(open + 1, *close - open - 1);
    if (inside.size() < kLongString || !IsValue(body, *close)) {
      if (inside.find(standIn) != inside.npos) return ParseAll(body);
      continue;
    }
    std::optional<std::string> text = Unescape(inside);
    if (!text) return ParseAll(body);
    taken.push_back(std::move(*text));
    rest.append(body, copied, open - copied).append(kStandIn);
    copied = *close + 1;
  }
  if (taken.empty()) return ParseAll(body);
  rest.append(body, copied);
  // The stand-ins come back in the order they were put in, and each takes
  // its string back.
  std::size_t next = 0;
  const Json::parser_callback_t putBack = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::value && next < taken.size() && parsed.is_string() &&
        parsed.get_ref<const std::string&>() == kStandInValue)
      parsed = std::move(taken[next++]);
    return true;
  };
  return Json::parse(rest, putBack, /*allow_exceptions=*/false);
}

}  // namespace lsp
