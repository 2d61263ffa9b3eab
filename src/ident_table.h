// The identifier table: every declared name with its kind, in one array for
// all scopes. Scoping is done by the visible count that the parser passes:
// entries 1 to the count are visible, the newest at the top.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "symbols.h"

// ikUnknown is never declared: a check that goes on after errors gives it to
// entry 0 when it takes an unknown name as fitting wherever it stands.
enum TIdentKind : std::uint8_t { ikConst = 0, ikVar = 1, ikProcedure = 2, ikUnknown = 3 };

struct TIdentEntry {
  std::string Name;  // at most 255 characters
  TIdentKind Kind = ikConst;
};

// Index 0 is the search sentinel (a lookup takes it as holding the name it
// looks for; its Name is not written); declarations start at 1.
// The length is a multiple of 16, and entries not yet written are zero.
using TIdentList = std::vector<TIdentEntry>;
extern TIdentList IdentList;

inline constexpr std::size_t kIdentBlock = 16;

// Empties the table for a new run.
void InitIdentTable();

// Empties the table and gives its memory back.
void ReleaseIdentTable();

// Stores `name` with `kind` at index identCount + 1 and raises identCount;
// passing 2147483647 is an integer-overflow failure.
void AddIdent(TIdentKind kind, const TName& name, std::int32_t& identCount);

// The highest index from `identCount` down to 1 whose entry is named `name`,
// or 0 when there is none. `identCount` must not exceed the entries added.
std::int32_t FindIdent(const TName& name, std::int32_t identCount);

// A name given as text, with its words made as the scanner makes them.
TName NameOf(std::string_view text);

// The same for a name given as text.
inline std::int32_t FindIdent(std::string_view name, std::int32_t identCount) {
  return FindIdent(NameOf(name), identCount);
}
