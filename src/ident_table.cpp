#include "ident_table.h"

#include <bit>
#include <cstring>

#include "platform.h"
#include "scanner.h"

TIdentList IdentList;

namespace {

// Beside the table, each entry's name has a sketch: its length and two
// words read from it, which for a name of up to 16 characters determine the
// whole name, and an 8-bit key mixed from them. The search stays the linear
// scan from the top with its sentinel, but it compares keys, eight entries to
// a step; where a key matches, the sketches decide, and only a longer name is
// compared as text.
using Key = std::uint8_t;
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

// A mix of the bits of `h`, for the words of a long name.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93u;
  return h ^ (h >> 32);
}

// A name of up to 16 characters is taken as two words, its first character
// in the lowest byte and zeros beyond it; a longer name as a mix of its
// words but the last, and the last.
[[gnu::noinline]] Sketch SketchOfText(std::string_view name) {
  const std::size_t n = name.size();
  Sketch s;
  s.size = n;
  if (n <= kSketchedWhole) {
    for (std::size_t i = 0; i < n; ++i)
      (i < 8 ? s.head : s.tail) |= std::uint64_t{static_cast<unsigned char>(name[i])}
                                   << (8 * (i % 8));
  } else {
    for (std::size_t i = 0; i + 8 < n; i += 8) s.head = Mix(s.head ^ Read8(name.data() + i));
    s.tail = Read8(name.data() + n - 8);
  }
  return s;
}

// The sketch of a name; of the one that the scanner put in Id last (the name
// of every search the parser makes), from the words that the scanner made of
// it, rather than from the text that it has only just stored.
Sketch SketchOf(std::string_view name) {
  if (name.data() == ScannedName.text.data() && name.size() == ScannedName.text.size() &&
      name.size() <= kSketchedWhole)
    return {ScannedName.lo, ScannedName.hi, name.size()};
  return SketchOfText(name);
}

// The top byte of a sum of two products: every bit of the sketch reaches it,
// and the two multiplications run side by side.
Key KeyOf(const Sketch& s) {
  const std::uint64_t h = s.head * 0x9E3779B97F4A7C15u + (s.tail + s.size) * 0xD6E8FEB86659FD93u;
  return static_cast<Key>(h >> 56);
}

// Keys are taken eight to a 64-bit word: entry 8w + k is lane k of word w.
// A table's length is a multiple of 16, so every word lies whole in it.
using Word = std::uint64_t;
constexpr Word kLaneOnes = 0x0101010101010101u;
constexpr Word kLaneHigh = 0x8080808080808080u;

Word LoadKeys(const Key* p) {
  if constexpr (std::endian::native == std::endian::little)
    return Read8(reinterpret_cast<const char*>(p));
  Word w = 0;
  for (int k = 0; k < 8; ++k) w |= Word{p[k]} << (8 * k);
  return w;
}

void StoreKeys(Key* p, Word w) {
  if constexpr (std::endian::native == std::endian::little)
    std::memcpy(p, &w, sizeof w);
  else
    for (int k = 0; k < 8; ++k) p[k] = static_cast<Key>(w >> (8 * k));
}

// The high bit of each lane of word `w` whose key is `key`: the key is
// cancelled out, and the lanes of zero found exactly.
Word Matches(const Key* keys, std::uint32_t w, Key key) {
  const Word v = LoadKeys(keys + 8 * w) ^ (key * kLaneOnes);
  return ~(((v & ~kLaneHigh) + ~kLaneHigh) | v) & kLaneHigh;
}

// `w` with the order of its lanes reversed.
constexpr Word ReverseLanes(Word w) {
  w = (w >> 32) | (w << 32);
  w = ((w >> 16) & 0x0000FFFF0000FFFFu) | ((w & 0x0000FFFF0000FFFFu) << 16);
  return ((w >> 8) & 0x00FF00FF00FF00FFu) | ((w & 0x00FF00FF00FF00FFu) << 8);
}
static_assert(ReverseLanes(0x0102030405060708u) == 0x0807060504030201u);

// Lengthens the table by one block of zero entries.
void Lengthen() {
  IdentList.resize(IdentList.size() + kIdentBlock);
  NameKeys.resize(IdentList.size(), KeyOf(Sketch{}));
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
  NameKeys[identCount] = KeyOf(NameSketches[identCount]);
}

std::int32_t FindIdent(std::string_view name, std::int32_t identCount) {
  if (IdentList.empty()) Lengthen();
  const Sketch sketch = SketchOf(name);
  const Key key = KeyOf(sketch);
  Key* const keys = NameKeys.data();
  // The sentinel: index 0 takes the key of the name, so the search stops
  // there at the latest and needs no test of the index against a bound. It
  // is written as the whole first word, as the search will read it.
  StoreKeys(keys, (LoadKeys(keys) & ~Word{0xFF}) | key);
  // From the word of the visible count down; in that word, only the lanes up
  // to the count.
  std::uint32_t w = static_cast<std::uint32_t>(identCount) / 8;
  const unsigned lanesAbove = 7 - static_cast<std::uint32_t>(identCount) % 8;
  Word found = Matches(keys, w, key) & (~Word{0} >> (8 * lanesAbove));
  for (;;) {
    if (found == 0) {
      do found = Matches(keys, --w, key);
      while (found == 0);
    }
    // The matches newest first: with the lanes reversed, the lowest set bit
    // is the highest index, and counting from below is the cheaper count.
    for (Word newestFirst = ReverseLanes(found); newestFirst != 0;
         newestFirst &= newestFirst - 1) {
      const auto i = static_cast<std::int32_t>(8 * w + 7 - static_cast<unsigned>(std::countr_zero(newestFirst)) / 8);
      if (i == 0) return 0;
      if (NameSketches[i] == sketch &&
          (sketch.size <= kSketchedWhole || IdentList[i].Name == name))
        return i;
    }
    found = 0;
  }
}
