#include "ident_table.h"


#include "platform.h"
#include "scanner.h"

TIdentList IdentList;

namespace {

// A hash of each entry's name, kept beside the table at the same index. The
// search stays the linear scan from the top with its sentinel, but each step
// compares two 64-bit keys and looks at a whole name only when they match,
// so that one comparison per entry stays cheap over thousands of entries.
std::vector<std::uint64_t> NameKeys;

std::uint64_t KeyOf(std::string_view name) {
  std::uint64_t h = 0xCBF29CE484222325u;  // FNV-1a: names are short
  for (const char c : name)
    h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return h;
}

// Lengthens the table by one block of zero entries.
void Lengthen() {
  IdentList.resize(IdentList.size() + kIdentBlock);
  NameKeys.resize(IdentList.size(), KeyOf(""));
}

}  // namespace

void InitIdentTable() {
  IdentList.clear();
  NameKeys.clear();
}

void AddIdent(TIdentKind kind, std::int32_t& identCount) {
  RaiseCount(identCount);
  if (static_cast<std::size_t>(identCount) >= IdentList.size()) Lengthen();
  IdentList[identCount].Name.assign(Id);
  IdentList[identCount].Kind = kind;
  NameKeys[identCount] = KeyOf(Id);
}

std::int32_t FindIdent(std::string_view name, std::int32_t identCount) {
  if (IdentList.empty()) Lengthen();
  // The sentinel: index 0 takes the key of the name, so the search loop stops
  // there at the latest and needs no test of the index against a bound.
  const std::uint64_t key = KeyOf(name);
  NameKeys[0] = key;
  const std::uint64_t* const keys = NameKeys.data();
  std::int32_t i = identCount;
  for (;;) {
    while (keys[i] != key) --i;
    if (i == 0 || IdentList[i].Name == name) return i;
    --i;
  }
}
