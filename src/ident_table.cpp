#include "ident_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform.h"
#include "scanner.h"

TIdentList IdentList;

namespace {

// Beside the table, each entry's name has a sketch: its length and two
// words read from it, which for a name of up to 16 characters determine the
// whole name, and an 8-bit key mixed from them. The search stays the linear scan
// from the top with its sentinel, but it compares keys, a group of 32 entries
// to a step; where a key matches, the sketches decide, and only a longer name
// is compared as text. Entry i's key is at index i + kKeyPad: the pad below
// entry 0 lets a group reach below the sentinel.
using Key = std::uint8_t;
constexpr std::int32_t kGroup = 32;
constexpr std::size_t kKeyPad = kGroup - 1;
constexpr std::size_t kSketchedWhole = 16;

struct Sketch {
  std::uint64_t head = 0, tail = 0;
  std::size_t size = 0;
  bool operator==(const Sketch&) const = default;
};

std::vector<Key> NameKeys;
std::vector<Sketch> NameSketches;

std::uint64_t Read8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

std::uint64_t Read4(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// A mix of the bits of `h`; one to one, so that a sketch of a name up to 16
// characters long still determines the name.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93u;
  return h ^ (h >> 32);
}

// Reads the name in words of eight bytes (or four, or single bytes for the
// shortest names), the first and the last overlapping where the length is no
// multiple of the word, so that no byte outside the name is read.
[[gnu::always_inline]] inline Sketch SketchOf(std::string_view name) {
  const char* const p = name.data();
  const std::size_t n = name.size();
  Sketch s;
  s.size = n;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) s.head = Mix(s.head ^ Read8(p + i));
    s.tail = Read8(p + n - 8);
  } else if (n >= 4) {
    s.head = Read4(p);
    s.tail = Read4(p + n - 4);
  } else if (n > 0) {
    s.head = static_cast<unsigned char>(p[0]) << 16 |
             static_cast<unsigned char>(p[n / 2]) << 8 |
             static_cast<unsigned char>(p[n - 1]);
  }
  return s;
}

Key KeyOf(const Sketch& s) {
  return static_cast<Key>(Mix(s.head * 0x9E3779B97F4A7C15u ^ Mix(s.tail + s.size)));
}

// Keys are taken eight to a 64-bit word, in which the searched key is
// cancelled out, so that an entry with that key shows as a zero byte.
constexpr std::int32_t kWordKeys = 8;
constexpr std::uint64_t kLaneOnes = 0x0101010101010101u;
constexpr std::uint64_t kLaneHigh = 0x8080808080808080u;

std::uint64_t Cancelled(const Key* keys, Key key) {
  return Read8(reinterpret_cast<const char*>(keys)) ^ (key * kLaneOnes);
}

// Whether any of the kGroup keys from `group` on is `key`. (This test for a
// zero lane is exact for the word as a whole, not for each lane.)
bool AnyInGroup(const Key* group, Key key) {
  std::uint64_t zeroLanes = 0;
  for (std::int32_t w = 0; w < kGroup; w += kWordKeys) {
    const std::uint64_t v = Cancelled(group + w, key);
    zeroLanes |= (v - kLaneOnes) & ~v;
  }
  return (zeroLanes & kLaneHigh) != 0;
}

// The offset within the group from `group` on of its last key equal to
// `key`, for a group that holds one.
std::int32_t LastInGroup(const Key* group, Key key) {
  for (std::int32_t w = kGroup - kWordKeys;; w -= kWordKeys) {
    const std::uint64_t v = Cancelled(group + w, key);
    // The high bit of each zero lane, exactly this time.
    const std::uint64_t zeroLanes = ~(((v & ~kLaneHigh) + ~kLaneHigh) | v) & kLaneHigh;
    if (zeroLanes == 0) continue;
    // The lanes hold the keys in memory order, the first in the lowest lane
    // on a little-endian machine.
    if constexpr (std::endian::native == std::endian::little)
      return w + (63 - std::countl_zero(zeroLanes)) / 8;
    else
      return w + kWordKeys - 1 - std::countr_zero(zeroLanes) / 8;
  }
}

// Lengthens the table by one block of zero entries.
void Lengthen() {
  IdentList.resize(IdentList.size() + kIdentBlock);
  NameKeys.resize(IdentList.size() + kKeyPad, KeyOf(Sketch{}));
  NameSketches.resize(IdentList.size());
}

}  // namespace

void InitIdentTable() {
  IdentList.clear();
  NameKeys.clear();
  NameSketches.clear();
}

void AddIdent(TIdentKind kind, std::int32_t& identCount) {
  RaiseCount(identCount);
  if (static_cast<std::size_t>(identCount) >= IdentList.size()) Lengthen();
  IdentList[identCount].Name.assign(Id);
  IdentList[identCount].Kind = kind;
  NameSketches[identCount] = SketchOf(Id);
  NameKeys[identCount + kKeyPad] = KeyOf(NameSketches[identCount]);
}

std::int32_t FindIdent(std::string_view name, std::int32_t identCount) {
  if (IdentList.empty()) Lengthen();
  // The sentinel: index 0, and the pad below it, take the key of the name, so
  // the search stops there at the latest and needs no test of the index
  // against a bound.
  const Sketch sketch = SketchOf(name);
  const Key key = KeyOf(sketch);
  std::fill_n(NameKeys.begin(), kKeyPad + 1, key);
  const Key* const keys = NameKeys.data() + kKeyPad;
  std::int32_t i = identCount;
  for (;;) {
    while (!AnyInGroup(keys + i - (kGroup - 1), key)) i -= kGroup;
    i += LastInGroup(keys + i - (kGroup - 1), key) - (kGroup - 1);
    if (i == 0) return 0;
    if (NameSketches[i] == sketch &&
        (sketch.size <= kSketchedWhole || IdentList[i].Name == name))
      return i;
    --i;
  }
}
