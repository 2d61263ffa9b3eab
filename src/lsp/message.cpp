#include "lsp/message.h"

#include "lsp/framing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// RapidJSON scans plain text and blanks sixteen bytes at a time where told
// that the processor can (every x86-64 one can).
#if defined(__SSE4_2__)
#define RAPIDJSON_SSE42
#elif defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/reader.h>

namespace lsp {
namespace {

using Json = nlohmann::json;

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

// Whether `text` is UTF-8 as JSON text must be: no overlong form, no
// surrogate, nothing past U+10FFFF. The reader checks the text it hands
// over rather than the body: it decodes a \u escape of a lone low
// surrogate into the bytes of one, which this then refuses, as
// nlohmann-json does. ASCII is passed over eight bytes at a time.
//
// Before changing this, run the full-sync figures of bench/lsp_bench.
bool IsUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.size() - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      if ((word & kHigh) == 0) {
        at += 8;
        continue;
      }
    }
    const std::size_t length = CharacterLength(bytes + at, text.size() - at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The member names that the builder acts on, told apart once per key
// rather than compared as text at every value.
enum class Name : std::uint8_t { kOther, kParams, kContentChanges, kText, kRange, kRangeLength, kStart, kEnd, kLine, kCharacter };

constexpr std::pair<std::string_view, Name> kNames[] = {
    {"params", Name::kParams}, {"contentChanges", Name::kContentChanges},
    {"text", Name::kText},     {"range", Name::kRange},
    {"rangeLength", Name::kRangeLength}, {"start", Name::kStart},
    {"end", Name::kEnd},       {"line", Name::kLine},
    {"character", Name::kCharacter},
};

Name NameOf(std::string_view key) {
  for (const auto& [text, name] : kNames)
    if (key == text) return name;
  return Name::kOther;
}

// The flags of every read: the strings decoded in the body's own bytes
// (no copy of a whole document on the reader's stack). The UTF-8 is checked
// on the strings handed over (IsUtf8), which leaves the reader its fast
// scan of plain text.
constexpr unsigned kReadFlags = rapidjson::kParseInsituFlag;

// A tree is read as nlohmann-json reads it: numbers to the last bit, and
// as deep as the body nests (so the reader keeps its place on a stack of
// its own rather than the program's).
constexpr unsigned kTreeFlags = kReadFlags | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;

// Both cost the 20000 edits of a multi-cursor change more than the check
// of the text: the reader's own stack takes about twice the time of its
// plain descent, and reading to the last bit copies every digit. So a body
// of edits, which has a copy to be read again from, is first read the plain
// way, as deep as kPlainDepth; its builder gives up where that would not
// read it as nlohmann-json does (deeper, or a number with a fraction or an
// exponent, which no edit has), and the copy is then read as a tree.
constexpr unsigned kEditFlags = kReadFlags;
constexpr std::size_t kPlainDepth = 256;

// Builds the tree from RapidJSON's events, as nlohmann-json's parse would
// build it, and, where asked, takes the edits of params.contentChanges as
// records.
//
// Before changing this, run the many-edit figures of bench/lsp_bench.
class Builder {
 public:
  // One that takes the changes reads with kEditFlags, else kTreeFlags.
  explicit Builder(bool takeChanges)
      : takeChanges_(takeChanges), maxDepth_(takeChanges ? kPlainDepth : std::numeric_limits<std::size_t>::max()) {}

  Json root;
  std::optional<std::vector<TextChange>> changes;
  // An edit of an unusual shape, or a body that the plain read would not
  // read exactly: read again as a tree.
  bool gaveUp = false;

  bool Null() { return level_ < 0 ? Value(nullptr) : Scalar(); }
  bool Bool(bool value) { return level_ < 0 ? Value(value) : Scalar(); }
  // nlohmann-json keeps a number without a sign as unsigned.
  bool Int(int value) { return Signed(value); }
  bool Uint(unsigned value) { return Unsigned(value); }
  bool Int64(std::int64_t value) { return Signed(value); }
  bool Uint64(std::uint64_t value) { return Unsigned(value); }
  // nlohmann-json refuses a number past the largest double, which the
  // reader takes as infinite.
  bool Double(double value) {
    if (takeChanges_) return GiveUp();  // not read to the last bit
    return std::isfinite(value) && (level_ < 0 ? Value(value) : Scalar());
  }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }  // not asked for
  bool String(const char* data, rapidjson::SizeType size, bool) {
    const std::string_view value(data, size);
    if (!IsUtf8(value)) return false;
    if (level_ < 0) return Value(std::string(value));
    if (level_ == kEntry && name_ == Name::kText) {
      changes->back().text.assign(value);
      entry_.hasText = true;
      return true;
    }
    return Scalar();
  }

  bool StartObject() {
    if (level_ < 0) {
      if (stack_.size() >= maxDepth_) return GiveUp();
      const bool params = stack_.size() == 1 && name_ == Name::kParams;
      Json* object = Open(Json::object());
      if (params) {
        if (params_ && takeChanges_) return GiveUp();  // params twice: read it all alike
        params_ = object;
      }
      return true;
    }
    if (level_ == kArray) {
      level_ = kEntry;
      // The record is made in place; an edit of an unusual shape drops
      // them all.
      changes->emplace_back();
      entry_ = {};
      return true;
    }
    if (level_ == kEntry && name_ == Name::kRange && !entry_.range) {
      level_ = kRange;
      entry_.range = true;
      return true;
    }
    if (level_ == kRange && (name_ == Name::kStart || name_ == Name::kEnd)) {
      which_ = name_ == Name::kStart ? 0 : 1;
      if (entry_.seen[which_]) return GiveUp();
      entry_.seen[which_] = true;
      level_ = kPosition;
      return true;
    }
    return GiveUp();
  }

  bool EndObject(rapidjson::SizeType) {
    switch (level_) {
      case kEntry: {
        if (!entry_.hasText) return GiveUp();
        if (entry_.range) {
          for (int i = 0; i < 2; ++i)
            if (!entry_.seen[i] || !entry_.member[i][0] || !entry_.member[i][1]) return GiveUp();
          changes->back().range = TextRange{{entry_.value[0][0], entry_.value[0][1]}, {entry_.value[1][0], entry_.value[1][1]}};
        }
        level_ = kArray;
        return true;
      }
      case kRange: level_ = kEntry; return true;
      case kPosition: level_ = kRange; return true;
      default: return Close();
    }
  }

  bool StartArray() {
    if (level_ >= 0 || stack_.size() >= maxDepth_) return GiveUp();
    const bool edits = takeChanges_ && !changes && params_ && stack_.size() == 2 && stack_.back() == params_ &&
                       name_ == Name::kContentChanges;
    Open(Json::array());
    if (edits) {
      changes.emplace();
      level_ = kArray;
    }
    return true;
  }

  bool EndArray(rapidjson::SizeType) {
    if (level_ == kArray) level_ = -1;
    return Close();
  }

  // The key stays in the body's bytes, where the reader decoded it, until
  // the read is over.
  bool Key(const char* data, rapidjson::SizeType size, bool) {
    key_ = std::string_view(data, size);
    name_ = NameOf(key_);
    // The names looked for are ASCII.
    if (name_ == Name::kOther && !IsUtf8(key_)) return false;
    if (level_ == kEntry) return Member(name_);
    return true;
  }

 private:
  bool Signed(std::int64_t value) {
    if (value >= 0) return Unsigned(static_cast<std::uint64_t>(value));
    return level_ < 0 ? Value(value) : Number(value);
  }
  bool Unsigned(std::uint64_t value) {
    // As a position's member is read: clamped to the largest integer.
    if (level_ >= 0)
      return Number(static_cast<std::int64_t>(
          std::min<std::uint64_t>(value, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))));
    return Value(value);
  }

  // Where the reader is inside params.contentChanges, -1 outside it.
  enum Level : int { kArray = 0, kEntry, kRange, kPosition };
  // What has been read of the edit whose record is changes->back().
  struct Entry {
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
  bool Member(Name name) {
    const int which = name == Name::kText ? 0 : name == Name::kRange ? 1 : name == Name::kRangeLength ? 2 : 3;
    if (which == 3) return true;
    if (entry_.named[which]) return GiveUp();
    entry_.named[which] = true;
    return true;
  }

  // A value inside an edit that is no text and no position's number: the
  // handler reads only those, so it passes over any other member, but one
  // of them of another type is refused there.
  bool Scalar() {
    if (level_ == kEntry) return name_ == Name::kText || name_ == Name::kRange ? GiveUp() : true;
    if (level_ == kRange) return name_ == Name::kStart || name_ == Name::kEnd ? GiveUp() : true;
    if (level_ == kPosition) return name_ == Name::kLine || name_ == Name::kCharacter ? GiveUp() : true;
    return GiveUp();
  }

  bool Number(std::int64_t value) {
    if (level_ == kPosition && (name_ == Name::kLine || name_ == Name::kCharacter)) {
      const int member = name_ == Name::kLine ? 0 : 1;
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

  const bool takeChanges_;
  const std::size_t maxDepth_;
  std::vector<Json*> stack_;
  std::string_view key_;
  Name name_ = Name::kOther;
  Json* params_ = nullptr;
  int level_ = -1;
  int which_ = 0;
  Entry entry_;
};


// Reads `body` into `builder`, overwriting it; false if it is no JSON or
// the builder gave up. The body ends at a NUL byte, if it has one, as
// nlohmann-json ends it.
template <unsigned kFlags>
bool Read(std::string& body, Builder& builder) {
  // RapidJSON scans a string in aligned sixteen-byte loads, which may reach
  // past the body's end (never past a page): they stay in its own room. The
  // frame reader leaves that room already; a body from elsewhere gets it.
  if (body.capacity() < body.size() + kBodySlack) body.reserve(body.size() + kBodySlack);
  rapidjson::Reader reader;
  rapidjson::InsituStringStream stream(body.data());
  return !reader.Parse<kFlags>(stream, builder).IsError();
}

// Reads `body` into a tree alone.
Message ReadTree(std::string& body) {
  Builder tree(/*takeChanges=*/false);
  if (!Read<kTreeFlags>(body, tree)) return {Json(Json::value_t::discarded), std::nullopt};
  return {std::move(tree.root), std::nullopt};
}

}  // namespace

// Before changing this, run the many-edit and full-sync figures of
// bench/lsp_bench.
Message ReadMessage(std::string body) {
  // Only a body that names contentChanges may need a second read, which
  // the first read's overwriting would spoil: it is kept for that.
  if (body.find("\"contentChanges\"") == std::string::npos) return ReadTree(body);
  std::string copy = body;
  Builder builder(/*takeChanges=*/true);
  const bool read = Read<kEditFlags>(body, builder);
  if (read && (!builder.changes || builder.root["method"] == "textDocument/didChange"))
    return {std::move(builder.root), std::move(builder.changes)};
  if (!read && !builder.gaveUp) return {Json(Json::value_t::discarded), std::nullopt};
  // Edits of an unusual shape, a message that is no didChange, or one that
  // the plain read would not read exactly: the tree alone, for the handler
  // to read as it reads any params.
  return ReadTree(copy);
}

}  // namespace lsp
