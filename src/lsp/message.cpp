#include "lsp/message.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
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

// Of the eight bytes of `word`, those that need a closer look: a backslash,
// a control character or a byte beyond ASCII, each marked by its high bit.
// Borrows may mark bytes above a marked one too, never below: the lowest
// mark is exact.
std::uint64_t NeedALook(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const std::uint64_t slash = word ^ (kOnes * '\\');
  const std::uint64_t slashes = (slash - kOnes) & ~slash;
  const std::uint64_t controls = (word - kOnes * 0x20) & ~word;
  return (slashes | controls | word) & kHigh;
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
      const std::uint64_t marks = NeedALook(word);
      if (marks == 0) {
        at += 8;
        continue;
      }
      // Straight to the first byte that needs a look (the lowest byte of
      // the word is the first where it is loaded little-endian).
      if constexpr (std::endian::native == std::endian::little)
        at += static_cast<std::size_t>(std::countr_zero(marks)) / 8;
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

// The body with its long strings taken out, each replaced by kStandIn; or
// the body as it is (nothing taken) where none is, where one is not as JSON
// allows it (the library refuses it then), or where the text left in holds
// the stand-in itself.
struct Lifted {
  std::string rest;
  std::vector<std::string> taken;

  std::string_view Text(std::string_view body) const { return taken.empty() ? body : std::string_view(rest); }
};

Lifted TakeLongStrings(std::string_view body) {
  if (body.size() < kLargeBody) return {};
  Lifted lifted;
  std::size_t copied = 0;
  for (std::size_t at = 0;;) {
    const void* quote = std::memchr(body.data() + at, '"', body.size() - at);
    if (!quote) break;
    const auto open = static_cast<std::size_t>(static_cast<const char*>(quote) - body.data());
    const std::optional<std::size_t> close = StringEnd(body, open);
    if (!close) return {};
    at = *close + 1;
    const std::string_view inside = body.substr(open + 1, *close - open - 1);
    if (inside.size() < kLongString || !IsValue(body, *close)) continue;
    std::optional<std::string> text = Unescape(inside);
    if (!text) return {};
    lifted.taken.push_back(std::move(*text));
    lifted.rest.append(body, copied, open - copied).append(kStandIn);
    copied = *close + 1;
  }
  if (lifted.taken.empty()) return {};
  lifted.rest.append(body, copied);
  // The stand-in's text, which must be in none of the strings left in: the
  // rest holds it once for each string taken, and no more.
  const std::string_view standIn = kStandIn.substr(1, kStandIn.size() - 2);
  std::size_t standIns = 0;
  for (std::size_t at = lifted.rest.find(standIn); at != std::string::npos; at = lifted.rest.find(standIn, at + 1))
    ++standIns;
  if (standIns != lifted.taken.size()) return {};
  return lifted;
}

// Builds the tree from nlohmann-json's events, as its own parse would, with
// the strings taken out put back in the order they were taken, and, where
// asked, the edits of params.contentChanges taken as records.
//
// Before changing this, run the many-edit figures of bench/lsp_bench.
class Builder final : public nlohmann::json_sax<Json> {
 public:
  Builder(std::vector<std::string>& taken, bool takeChanges) : taken_(taken), takeChanges_(takeChanges) {}

  Json root;
  std::optional<std::vector<TextChange>> changes;
  bool gaveUp = false;  // an edit of an unusual shape: read again without records

  bool null() override { return level_ < 0 ? Value(nullptr) : Scalar(); }
  bool boolean(bool value) override { return level_ < 0 ? Value(value) : Scalar(); }
  bool number_integer(number_integer_t value) override { return level_ < 0 ? Value(value) : Number(value); }
  bool number_unsigned(number_unsigned_t value) override {
    // As a position's member is read: clamped to the largest integer.
    if (level_ >= 0)
      return Number(static_cast<std::int64_t>(
          std::min<std::uint64_t>(value, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))));
    return Value(value);
  }
  bool number_float(number_float_t value, const string_t&) override { return level_ < 0 ? Value(value) : Scalar(); }
  bool string(string_t& value) override {
    if (value == kStandInValue && next_ < taken_.size()) value = std::move(taken_[next_++]);
    if (level_ < 0) return Value(std::move(value));
    if (level_ == kEntry && key_ == "text") {
      entry_.change.text = std::move(value);
      entry_.hasText = true;
      return true;
    }
    return Scalar();
  }
  bool binary(binary_t&) override { return false; }  // JSON text has none

  bool start_object(std::size_t) override {
    if (level_ < 0) {
      const bool params = stack_.size() == 1 && key_ == "params";
      Json* object = Open(Json::object());
      if (params) {
        if (params_ && takeChanges_) return GiveUp();  // params twice: read it all alike
        params_ = object;
      }
      return true;
    }
    if (level_ == kArray) {
      level_ = kEntry;
      entry_ = {};
      return true;
    }
    if (level_ == kEntry && key_ == "range" && !entry_.range) {
      level_ = kRange;
      entry_.range = true;
      return true;
    }
    if (level_ == kRange && (key_ == "start" || key_ == "end")) {
      which_ = key_ == "start" ? 0 : 1;
      if (entry_.seen[which_]) return GiveUp();
      entry_.seen[which_] = true;
      level_ = kPosition;
      return true;
    }
    return GiveUp();
  }

  bool end_object() override {
    switch (level_) {
      case kEntry: {
        if (!entry_.hasText) return GiveUp();
        if (entry_.range) {
          for (int i = 0; i < 2; ++i)
            if (!entry_.seen[i] || !entry_.member[i][0] || !entry_.member[i][1]) return GiveUp();
          entry_.change.range = TextRange{{entry_.value[0][0], entry_.value[0][1]}, {entry_.value[1][0], entry_.value[1][1]}};
        }
        changes->push_back(std::move(entry_.change));
        level_ = kArray;
        return true;
      }
      case kRange: level_ = kEntry; return true;
      case kPosition: level_ = kRange; return true;
      default: return Close();
    }
  }

  bool start_array(std::size_t) override {
    if (level_ >= 0) return GiveUp();
    const bool edits = takeChanges_ && !changes && params_ && stack_.size() == 2 && stack_.back() == params_ &&
                       key_ == "contentChanges";
    Open(Json::array());
    if (edits) {
      changes.emplace();
      level_ = kArray;
    }
    return true;
  }

  bool end_array() override {
    if (level_ == kArray) level_ = -1;
    return Close();
  }

  bool key(string_t& value) override {
    key_ = std::move(value);
    if (level_ == kEntry) return Member(key_ == "text" ? 0 : key_ == "range" ? 1 : key_ == "rangeLength" ? 2 : 3);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Where the reader is inside params.contentChanges, -1 outside it.
  enum Level : int { kArray = 0, kEntry, kRange, kPosition };
  struct Entry {
    TextChange change;
    bool hasText = false, range = false;
    bool seen[2] = {false, false};                  // start, end
    bool member[2][2] = {{false, false}, {false, false}};  // line, character of each
    std::int64_t value[2][2] = {{0, 0}, {0, 0}};
    bool named[3] = {false, false, false};           // text, range, rangeLength
  };

  bool GiveUp() {
    gaveUp = true;
    return false;
  }

  // A member of an edit: one of the three it may name once; any other is
  // passed over as the handler passes over it, if it is no object or array.
  bool Member(int which) {
    if (which == 3) return true;
    if (entry_.named[which]) return GiveUp();
    entry_.named[which] = true;
    return true;
  }

  // A value inside an edit that is no text and no position's number: the
  // handler reads only those, so it passes over any other member, but one
  // of them of another type is refused there.
  bool Scalar() {
    if (level_ == kEntry) return key_ == "text" || key_ == "range" ? GiveUp() : true;
    if (level_ == kRange) return key_ == "start" || key_ == "end" ? GiveUp() : true;
    if (level_ == kPosition) return key_ == "line" || key_ == "character" ? GiveUp() : true;
    return GiveUp();
  }

  bool Number(std::int64_t value) {
    if (level_ == kPosition && (key_ == "line" || key_ == "character")) {
      const int member = key_ == "line" ? 0 : 1;
      if (entry_.member[which_][member]) return GiveUp();
      entry_.member[which_][member] = true;
      entry_.value[which_][member] = value;
      return true;
    }
    return Scalar();
  }

  // Puts a value where the tree stands: the root, the next element of an
  // array, or the member of an object named by the last key.
  Json* Put(Json value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& container = *stack_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    Json& member = container[key_];
    member = std::move(value);
    return &member;
  }
  bool Value(Json value) {
    Put(std::move(value));
    return true;
  }
  Json* Open(Json empty) {
    Json* container = Put(std::move(empty));
    stack_.push_back(container);
    return container;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  std::vector<std::string>& taken_;
  std::size_t next_ = 0;
  const bool takeChanges_;
  std::vector<Json*> stack_;
  std::string key_;
  Json* params_ = nullptr;
  int level_ = -1;
  int which_ = 0;
  Entry entry_;
};

}  // namespace

Message ReadMessage(std::string_view body) {
  Lifted lifted = TakeLongStrings(body);
  Builder builder(lifted.taken, /*takeChanges=*/true);
  const bool read = Json::sax_parse(lifted.Text(body), &builder);
  if (read && (!builder.changes || builder.root["method"] == "textDocument/didChange"))
    return {std::move(builder.root), std::move(builder.changes)};
  if (!read && !builder.gaveUp) return {Json(Json::value_t::discarded), std::nullopt};
  // Edits of an unusual shape, or in a message that is no didChange: the
  // tree alone, for the handler to read as it reads any params.
  lifted = TakeLongStrings(body);
  Builder tree(lifted.taken, /*takeChanges=*/false);
  if (!Json::sax_parse(lifted.Text(body), &tree)) return {Json(Json::value_t::discarded), std::nullopt};
  return {std::move(tree.root), std::nullopt};
}

}  // namespace lsp
