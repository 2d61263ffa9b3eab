#include "symbols.h"

#include <array>

namespace {

// The kinds whose spelling starts with a given character, in code order. The
// scanner searches every identifier, so the search looks only at the few
// spellings that can match instead of walking all 33; since it keeps code
// order, it finds what a search of the whole table in code order would.
struct Candidates {
  std::uint8_t count = 0;
  TSymbol kinds[3] = {};
};

constexpr std::array<Candidates, 256> BuildIndex() {
  std::array<Candidates, 256> index{};
  for (int k = 0; k < kSymbolCount; ++k) {
    if (Spellings[k].empty()) continue;
    Candidates& c = index[static_cast<unsigned char>(Spellings[k][0])];
    c.kinds[c.count++] = static_cast<TSymbol>(k);  // overflow fails the build
  }
  return index;
}

constexpr std::array<Candidates, 256> kByFirstChar = BuildIndex();

}  // namespace

TSymbol SearchSpelling(std::string_view text, TSymbol otherwise) {
  if (text.empty()) return otherwise;
  const Candidates& c = kByFirstChar[static_cast<unsigned char>(text[0])];
  for (int i = 0; i < c.count; ++i)
    if (Spellings[c.kinds[i]] == text) return c.kinds[i];
  return otherwise;
}
