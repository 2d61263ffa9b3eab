// The token vocabulary: the 33 token kinds, their spellings in source text
// and the names by which diagnostics refer to them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Token kinds. The codes are fixed and their order matters: the parser tests
// the additive operators, the multiplicative operators, the relations and the
// declaration keywords as ranges of consecutive codes.
enum TSymbol : std::uint8_t {
  symUnknown,    // 0: operator characters that form no spelling (a lone ':')
  symIdent,      // 1
  symNumber,     // 2
  symPlus,       // 3  additive operators 3..4
  symMinus,      // 4
  symTimes,      // 5  multiplicative operators 5..6
  symSlash,      // 6
  symEql,        // 7  relations 7..12
  symLss,        // 8
  symGtr,        // 9
  symGeq,        // 10
  symLeq,        // 11
  symNeq,        // 12
  symLParen,     // 13
  symRParen,     // 14
  symComma,      // 15
  symPeriod,     // 16
  symSemicolon,  // 17
  symBecomes,    // 18
  symVar,        // 19 declaration keywords 19..21
  symConst,      // 20
  symProcedure,  // 21
  symBegin,      // 22
  symEnd,        // 23
  symIf,         // 24
  symThen,       // 25
  symElseIf,     // 26
  symElse,       // 27
  symWhile,      // 28
  symDo,         // 29
  symModule,     // 30
  symWrite,      // 31
  symNone,       // 32: no token; the kind at end of input
};

inline constexpr int kSymbolCount = 33;

// Source text of each kind; empty for the four kinds without a fixed text.
inline constexpr std::string_view Spellings[kSymbolCount] = {
    "",   "",   "",   "+",  "-",  "*",  "/",  "=",  "<",  ">",     ">=",
    "<=", "#",  "(",  ")",  ",",  ".",  ";",  ":=", "VAR", "CONST", "PROCEDURE",
    "BEGIN", "END", "IF", "THEN", "ELSEIF", "ELSE", "WHILE", "DO", "MODULE",
    "WRITE", ""};

// Name of each kind in the "expected ... found" message: the spelling, but for
// the four kinds without one.
extern const std::string_view SymbolNames[kSymbolCount];

// ---- Search by spelling ------------------------------------------------
//
// The scanner searches every word and operator it meets, so the search is a
// table lookup: each spelling has a slot of its own, chosen from its first
// two characters and its length, and a text is compared only with the one
// spelling in its slot. No two kinds share a spelling, so this finds what a
// search of the whole table in code order would.
namespace spelling_search {

inline constexpr std::size_t kSlots = 64;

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

inline constexpr SlotHash kHash = FindSlotHash();
static_assert(kHash.a != 0, "no slot hash separates the spellings");

// The kind whose spelling has each slot; symNone, whose spelling is empty
// and so never equal to a searched text, marks a free slot.
inline constexpr std::array<TSymbol, kSlots> kSlotKind = [] {
  std::array<TSymbol, kSlots> t{};
  t.fill(symNone);
  for (int k = 0; k < kSymbolCount; ++k)
    if (!Spellings[k].empty()) t[kHash(Spellings[k])] = static_cast<TSymbol>(k);
  return t;
}();

// Byte-wise equality of two short texts, without a call to a general
// comparison.
inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace spelling_search

// The kind whose spelling equals `text` exactly, or `otherwise` when no
// spelling equals it.
inline TSymbol SearchSpelling(std::string_view text, TSymbol otherwise) {
  using namespace spelling_search;
  if (text.empty()) return otherwise;
  const TSymbol kind = kSlotKind[kHash(text)];
  return SameText(Spellings[kind], text) ? kind : otherwise;
}
