#include "ident_table.h"

#include <cstring>

#include "platform.h"
#include "scanner.h"

TIdentList IdentList;

namespace {

// A hash of each entry's name, kept beside the table at the same index. The
// lookup loop compares these eight-byte keys and looks at a name only when
// its key matches, so that one comparison per entry stays cheap even over
// thousands of declarations.
std::vector<std::uint64_t> NameKeys;

std::uint64_t KeyOf(std::string_view name) {
  std::uint64_t h = name.size() * 0x9E3779B97F4A7C15u;
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, name.data() + i, name.size() - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 29);
}

// Lengthens the table by one block of zero entries.
void Lengthen() {
  IdentList.resize(IdentList.size() + kIdentBlock);
  NameKeys.resize(IdentList.size(), KeyOf(""));
}

void Store(std::size_t index, std::string_view name) {
  IdentList[index].Name.assign(name);
  NameKeys[index] = KeyOf(name);
}

}  // namespace

void InitIdentTable() {
  IdentList.clear();
  NameKeys.clear();
}

void AddIdent(TIdentKind kind, std::int32_t& identCount) {
  RaiseCount(identCount);
  if (static_cast<std::size_t>(identCount) >= IdentList.size()) Lengthen();
  Store(identCount, Id);
  IdentList[identCount].Kind = kind;
}

std::int32_t FindIdent(std::string_view name, std::int32_t identCount) {
  if (IdentList.empty()) Lengthen();
  Store(0, name);  // the sentinel: every search stops here at the latest
  const std::uint64_t key = NameKeys[0];
  const std::uint64_t* const keys = NameKeys.data();
  std::int32_t i = identCount;
  for (;;) {
    while (keys[i] != key) --i;
    if (IdentList[i].Name == name) return i;
    --i;
  }
}
