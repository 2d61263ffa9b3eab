// Eight bytes as one 64-bit word, the first byte in the lowest lane: the
// loads and stores of the scanner's word-at-a-time loops and of the
// identifier table's key search, which both count lanes from the lowest.
//
// Before changing this, run what both callers' notes name: the scanner's
// (scanner.cpp, "Eight bytes at a time") and the identifier table's search
// (ident_table.cpp), and the benchmark (bench/parser_bench) before and after.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

using Word = std::uint64_t;

// A one in each lane, and each lane's high bit: the masks of lane tests.
inline constexpr Word kLaneOnes = 0x0101010101010101u;
inline constexpr Word kLaneHigh = 0x8080808080808080u;

// The eight bytes from `from` on: one load where the byte order allows.
inline Word LoadWord(const void* from) {
  Word w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, from, sizeof w);
  } else {
    const auto* const p = static_cast<const unsigned char*>(from);
    for (int i = 0; i < 8; ++i) w |= Word{p[i]} << (8 * i);
  }
  return w;
}

// Stores the lanes of `w`, the lowest first, at `to`.
inline void StoreWord(void* to, Word w) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(to, &w, sizeof w);
  } else {
    auto* const p = static_cast<unsigned char*>(to);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(w >> (8 * i));
  }
}
