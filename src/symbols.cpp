#include "symbols.h"

#include <array>

namespace {

// The scanner searches every word and operator it meets, so the search is a
// table lookup: each spelling has a slot of its own, chosen from its first
// two characters and its length, and a text is compared only with the one
// spelling in its slot. Since no two kinds share a spelling, this finds what
// a search of the whole table in code order would.
constexpr std::size_t kSlots = 64;

struct SlotHash {
  unsigned a, b;
  constexpr std::size_t operator()(std::string_view t) const {
    const unsigned c0 = static_cast<unsigned char>(t[0]);
    const unsigned c1 = t.size() > 1 ? static_cast<unsigned char>(t[1]) : 0;
    return (c0 * a + c1 * b + t.size()) % kSlots;
  }
};

constexpr bool GivesEachSpellingItsOwnSlot(SlotHash h) {
  bool used[kSlots] = {};
  for (const std::string_view s : Spellings) {
    if (s.empty()) continue;
    if (used[h(s)]) return false;
    used[h(s)] = true;
  }
  return true;
}

constexpr SlotHash FindSlotHash() {
  for (unsigned a = 1; a < kSlots; ++a)
    for (unsigned b = 1; b < kSlots; ++b)
      if (GivesEachSpellingItsOwnSlot({a, b})) return {a, b};
  return {0, 0};
}

constexpr SlotHash kHash = FindSlotHash();
static_assert(kHash.a != 0, "no slot hash separates the spellings");

// The kind whose spelling has each slot; symNone (whose spelling is empty,
// so that it is never a result) marks a free slot.
constexpr std::array<TSymbol, kSlots> kSlotKind = [] {
  std::array<TSymbol, kSlots> t{};
  t.fill(symNone);
  for (int k = 0; k < kSymbolCount; ++k)
    if (!Spellings[k].empty()) t[kHash(Spellings[k])] = static_cast<TSymbol>(k);
  return t;
}();

// Byte-wise equality of two short texts, without the call that a general
// comparison makes.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

TSymbol SearchSpelling(std::string_view text, TSymbol otherwise) {
  if (text.empty()) return otherwise;
  const TSymbol kind = kSlotKind[kHash(text)];
  return SameText(Spellings[kind], text) ? kind : otherwise;
}
