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
// characters, escaped. The fast way is taken only for a body that does not
// hold this text itself, so no string of the client's can be taken for one.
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

// Appends the run [from, to) of a string's text, which holds no escape;
// false if it holds a control character or bytes that are no UTF-8.
bool AppendRun(std::string& out, const unsigned char* from, const unsigned char* to) {
  const unsigned char* at = from;
  while (at < to) {
    // Eight bytes at a time while they are printable ASCII.
    if (to - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      constexpr std::uint64_t kHigh = 0x8080808080808080u;
      const bool control = ((word - 0x2020202020202020u) & ~word & kHigh) != 0;
      if (!control && (word & kHigh) == 0) {
        at += 8;
        continue;
      }
    }
    if (*at < 0x20) return false;
    const std::size_t length = CharacterLength(at, static_cast<std::size_t>(to - at));
    if (length == 0) return false;
    at += length;
  }
  out.append(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
  return true;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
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

// The text of a JSON string (between its quotes), unescaped; none if JSON
// does not allow it.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    const void* found = std::memchr(text.data() + at, '\\', text.size() - at);
    const std::size_t slash = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                                    : text.size();
    if (!AppendRun(out, bytes + at, bytes + slash)) return std::nullopt;
    if (slash == text.size()) break;
    if (slash + 1 == text.size()) return std::nullopt;
    at = slash + 2;
    switch (text[slash + 1]) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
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
        AppendUtf8(out, *code);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

Json ParseAll(std::string_view body) { return Json::parse(body, nullptr, /*allow_exceptions=*/false); }

}  // namespace

Json ParseMessage(std::string_view body) {
  if (body.size() < kLargeBody || body.find(kStandIn.substr(1, kStandIn.size() - 2)) != body.npos)
    return ParseAll(body);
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
    if (*close - open - 1 < kLongString || !IsValue(body, *close)) continue;
    std::optional<std::string> text = Unescape(body.substr(open + 1, *close - open - 1));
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
