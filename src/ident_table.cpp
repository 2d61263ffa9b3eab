#include "ident_table.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "failure.h"
#include "word.h"

TIdentList IdentList;

namespace {

// Beside the table, each entry's name has a sketch: its length and two
// words read from it, which for a name of up to 16 characters determine the
// whole name, and an 8-bit key mixed from them. The search stays the linear
// scan from the top with its sentinel, but it compares keys, 64 entries to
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

// A mix of the bits of `h`, for the words of a long name.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93u;
  return h ^ (h >> 32);
}

// A name of up to 16 characters is taken as its two words, which the
// scanner made as it read it; a longer name as a mix of its words but the
// last, and the last.
[[gnu::noinline]] Sketch SketchOfLongName(std::string_view name) {
  const std::size_t n = name.size();
  Sketch s;
  s.size = n;
  for (std::size_t i = 0; i + 8 < n; i += 8) s.head = Mix(s.head ^ LoadWord(name.data() + i));
  s.tail = LoadWord(name.data() + n - 8);
  return s;
}

Sketch SketchOf(const TName& name) {
  if (name.text.size() <= kSketchedWhole) return {name.lo, name.hi, name.text.size()};
  return SketchOfLongName(name.text);
}

// The top byte of a sum of two products: every bit of the sketch reaches it,
// and the two multiplications run side by side.
Key KeyOf(const Sketch& s) {
  const std::uint64_t h = s.head * 0x9E3779B97F4A7C15u + (s.tail + s.size) * 0xD6E8FEB86659FD93u;
  return static_cast<Key>(h >> 56);
}

// Before changing the search, run tests/unit/ident_table_test.cpp in both
// builds (the vector compares and -DPARSER_PORTABLE_SEARCH=ON, as CI does),
// the fuzz target (.ci/fuzz) and the benchmark's lookup and many-names
// figures (bench/parser_bench).
//
// Keys are compared sixteen at a time, a chunk of the table. Within a chunk
// they are kept newest first: the key of entry 16c + k lies at 16c + 15 - k,
// and bit j of a chunk's matches stands for the key at 16c + j, so that the
// lowest bit set is the newest entry and counting from below finds it. A
// table's length is a multiple of 16, so every chunk lies whole in it. Where
// the processor has 16-byte vector compares (every x86-64 processor has),
// one compare does a chunk; elsewhere two 64-bit words do, each lane of zero
// found exactly.
constexpr std::uint32_t kChunk = 16;

constexpr std::size_t KeyPlace(std::size_t entry) {
  return (entry & ~std::size_t{kChunk - 1}) | (kChunk - 1 - entry % kChunk);
}

#if defined(__SSE2__) && !defined(PARSER_PORTABLE_SEARCH)
std::uint64_t ChunkMatches(const Key* keys, std::uint32_t c, Key key) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + kChunk * c));
  const __m128i same = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(key)));
  return static_cast<std::uint16_t>(_mm_movemask_epi8(same));
}
#else
// Bit k for each lane k of the eight keys from `p` on that is `key`: the key
// is cancelled out, the lanes of zero are found exactly, and their high bits
// are gathered into the lowest byte by one multiplication.
std::uint64_t WordMatches(const Key* p, Key key) {
  const Word v = LoadWord(p) ^ (key * kLaneOnes);
  const Word zero = ~(((v & ~kLaneHigh) + ~kLaneHigh) | v) & kLaneHigh;
  return ((zero >> 7) * 0x0102040810204080u) >> 56;
}

std::uint64_t ChunkMatches(const Key* keys, std::uint32_t c, Key key) {
  return WordMatches(keys + kChunk * c, key) | WordMatches(keys + kChunk * c + 8, key) << 8;
}
#endif

// The matches of chunk `c` and of the three below it, newest first: bits 0
// to 15 are chunk c's, bits 48 to 63 chunk c - 3's. A chunk below chunk 0 is
// read as chunk 0 again, which is never reached, because entry 0 is the
// sentinel: its bit is set whatever the name, so that a search stops there
// at the latest and needs no test of the index against a bound.
std::uint64_t FourChunks(const Key* keys, std::uint32_t c, Key key) {
  const auto below = [c](std::uint32_t k) { return c > k ? c - k : 0; };
  const std::uint64_t sentinel = c <= 3 ? std::uint64_t{1} << (kChunk * c + kChunk - 1) : 0;
  return ChunkMatches(keys, c, key) | ChunkMatches(keys, below(1), key) << 16 |
         ChunkMatches(keys, below(2), key) << 32 | ChunkMatches(keys, below(3), key) << 48 |
         sentinel;
}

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

void ReleaseIdentTable() {
  TIdentList().swap(IdentList);
  std::vector<Key>().swap(NameKeys);
  std::vector<Sketch>().swap(NameSketches);
}

TName NameOf(std::string_view text) {
  TName name{text};
  for (std::size_t i = 0; i < text.size() && i < kSketchedWhole; ++i)
    (i < 8 ? name.lo : name.hi) |= std::uint64_t{static_cast<unsigned char>(text[i])}
                                   << (8 * (i % 8));
  return name;
}

void AddIdent(Declaration::Kind kind, const TName& name, std::int32_t& identCount) {
  RaiseCount(identCount);
  if (static_cast<std::size_t>(identCount) >= IdentList.size()) Lengthen();
  IdentList[identCount].Name.assign(name.text);
  IdentList[identCount].Kind = kind;
  NameSketches[identCount] = SketchOf(name);
  NameKeys[KeyPlace(static_cast<std::size_t>(identCount))] = KeyOf(NameSketches[identCount]);
}

std::int32_t FindIdent(const TName& name, std::int32_t identCount) {
  if (IdentList.empty()) Lengthen();
  const Sketch sketch = SketchOf(name);
  const Key key = KeyOf(sketch);
  // From the chunk of the visible count down, four chunks at a time; in the
  // top chunk, only the entries up to the count. Where a name lies is hard
  // to foresee, so the 64 keys are compared at once and the highest match
  // is taken from their bits, rather than stopping at the first chunk with
  // a match.
  const auto count = static_cast<std::uint32_t>(identCount);
  std::uint32_t top = count / kChunk;
  std::uint64_t found =
      FourChunks(NameKeys.data(), top, key) & (~std::uint64_t{0} << (kChunk - 1 - count % kChunk));
  for (;;) {
    for (; found != 0; found &= found - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(found));
      const auto i = static_cast<std::int32_t>(kChunk * (top - bit / kChunk) + kChunk - 1 -
                                               bit % kChunk);
      if (i == 0) return 0;
      if (NameSketches[i] == sketch &&
          (sketch.size <= kSketchedWhole || IdentList[i].Name == name.text))
        return i;
    }
    top -= 4;  // no match in these four chunks, so chunk 0 lies below them
    found = FourChunks(NameKeys.data(), top, key);
  }
}
