// The identifier table on its own: growth by blocks, the sentinel search from
// the visible count down, and the overflow of the count.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "failure.h"
#include "ident_table.h"
#include "scanner.h"
#include "source.h"

namespace {

class IdentTable : public ::testing::Test {
 protected:
  void SetUp() override { InitIdentTable(); }

  // Declares `name`, given as text.
  void Declare(const std::string& name, Declaration::Kind kind) {
    AddIdent(kind, ::NameOf(name), count);
  }

  std::int32_t count = 0;
};

std::string NameOf(int i) { return std::string(1, 'N').append(std::to_string(i)); }

TEST_F(IdentTable, LookupBeforeAnyDeclarationMakesOneZeroBlock) {
  EXPECT_EQ(FindIdent("X", 0), 0);
  ASSERT_EQ(IdentList.size(), 16u);
  for (std::size_t i = 1; i < IdentList.size(); ++i) {
    EXPECT_EQ(IdentList[i].Name, "") << i;
    EXPECT_EQ(IdentList[i].Kind, Declaration::Const) << i;
  }
}

TEST_F(IdentTable, GrowsByBlocksKeepingEveryEntry) {
  const Declaration::Kind kinds[] = {Declaration::Const, Declaration::Var, Declaration::Procedure};
  for (int n = 1; n <= 40; ++n) {
    Declare(NameOf(n), kinds[n % 3]);
    ASSERT_EQ(count, n);
    // The count is the last index, and the length the next multiple of 16.
    ASSERT_EQ(IdentList.size(), (static_cast<std::size_t>(n) / 16 + 1) * 16)
        << "after " << n << " declarations";
    for (int i = 1; i <= n; ++i) {
      ASSERT_EQ(FindIdent(NameOf(i), count), i) << "after " << n;
      ASSERT_EQ(IdentList[i].Kind, kinds[i % 3]);
    }
    for (std::size_t i = n + 1; i < IdentList.size(); ++i) {
      ASSERT_EQ(IdentList[i].Name, "") << i << " after " << n;
      ASSERT_EQ(IdentList[i].Kind, Declaration::Const) << i << " after " << n;
    }
  }
}

TEST_F(IdentTable, TheSixteenthDeclarationLengthensTo32) {
  for (int n = 1; n <= 15; ++n) Declare(NameOf(n), Declaration::Var);
  EXPECT_EQ(IdentList.size(), 16u);
  Declare(NameOf(16), Declaration::Procedure);
  EXPECT_EQ(IdentList.size(), 32u);
  EXPECT_EQ(IdentList[16].Name, "N16");
  EXPECT_EQ(IdentList[16].Kind, Declaration::Procedure);
  EXPECT_EQ(FindIdent("N1", count), 1);
  EXPECT_EQ(FindIdent("N15", count), 15);
}

// Lookups in the table A, AB, ABC, A (again), then a 255-character name and
// one that differs from it only in its last character.
TEST_F(IdentTable, LookupsSearchOnlyTheVisibleEntriesNewestFirst) {
  const std::string longName(255, 'L');
  const std::string longOther = longName.substr(0, 254) + "M";
  Declare("A", Declaration::Var);       // 1
  Declare("AB", Declaration::Const);    // 2
  Declare("ABC", Declaration::Var);     // 3
  Declare("A", Declaration::Const);     // 4
  Declare(longName, Declaration::Var);  // 5

  struct Lookup {
    std::string name;
    std::int32_t visible;
    std::int32_t found;
  };
  const Lookup lookups[] = {
      {"A", 5, 4},         // the newer of two equal names wins
      {"A", 3, 1},         // ... unless it is above the visible count
      {"A", 0, 0},         // a count of 0 finds nothing
      {"ABC", 0, 0},
      {"ABC", 2, 0},       // entries above the count are dead
      {"AB", 5, 2},        // prefixes and extensions are other names
      {"ABCD", 5, 0},
      {"", 5, 0},          // the empty name of unused entries is not declared
      {"a", 5, 0},         // names are compared exactly, case included
      {longName, 5, 5},
      {longOther, 5, 0},
  };
  for (const Lookup& l : lookups)
    EXPECT_EQ(FindIdent(l.name, l.visible), l.found)
        << "'" << l.name.substr(0, 8) << "' with count " << l.visible;
}

// Names are told apart by short keys first: among thousands of names of
// every length many share a key, and each must still find only itself, at
// every visible count that shows it.
TEST_F(IdentTable, ManyNamesOfEveryLengthEachFindOnlyThemselves) {
  std::vector<std::string> names;
  for (int i = 0; names.size() < 3000; ++i) {
    const std::size_t length = 1 + i % 40;
    std::string name = std::to_string(i);
    name.insert(0, length > name.size() ? length - name.size() : 0, 'Q');
    names.push_back(name);
  }
  for (const std::string& name : names) Declare(name, Declaration::Var);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i + 1);
    ASSERT_EQ(FindIdent(names[i], count), index) << names[i];
    ASSERT_EQ(FindIdent(names[i], index), index) << names[i];
    ASSERT_EQ(FindIdent(names[i], index - 1), 0) << names[i];
    ASSERT_EQ(FindIdent(names[i] + "X", count), 0) << names[i];
  }
}

// Scans `source` from memory up to its first token, as a check would: an
// identifier leaves its name in Id, in the scanner's own buffer.
void ScanFirstToken(const std::string& source) {
  CheckResult result;
  InitDiagnostics(result, TokenSpan);
  OpenMemorySource(source, 0);
  StartScan();
  GetSymbol();
  ReleaseSource();
}

// A name the scanner has just handed over comes with the words it made of
// it; the same name given as text must still be the same name to the table,
// whichever way each side came: every length up to 20, with the name inside
// the source and at its very end, where the scanner goes a byte at a time.
TEST_F(IdentTable, ScannedNamesAndTheSameTextAgree) {
  for (std::size_t length = 1; length <= 20; ++length) {
    std::string name = "q";
    while (name.size() < length) name += "aZ_9x"[name.size() % 5];
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string& source : {name + "          ;", name}) {
      InitIdentTable();
      count = 0;
      Declare(upper, Declaration::Var);
      Declare(upper + "Q", Declaration::Var);
      ScanFirstToken(source);
      ASSERT_EQ(Sym, symIdent);
      ASSERT_EQ(Id, upper);
      EXPECT_EQ(FindIdent(ScannedName, count), 1) << source;
      AddIdent(Declaration::Const, ScannedName, count);
      EXPECT_EQ(FindIdent(upper, count), 3) << source;
      EXPECT_EQ(FindIdent(upper + "Q", count), 2) << source;
    }
  }
}

TEST_F(IdentTable, LookupChangesNoDeclaredEntry) {
  Declare("X", Declaration::Var);
  Declare("Y", Declaration::Procedure);
  Declare("X", Declaration::Const);
  const std::vector<TIdentEntry> before(IdentList.begin() + 1, IdentList.end());
  for (const char* name : {"X", "Y", "Z", ""})
    for (std::int32_t visible = 0; visible <= count; ++visible)
      FindIdent(name, visible);
  ASSERT_EQ(IdentList.size(), before.size() + 1);
  for (std::size_t i = 1; i < IdentList.size(); ++i) {
    EXPECT_EQ(IdentList[i].Name, before[i - 1].Name) << i;
    EXPECT_EQ(IdentList[i].Kind, before[i - 1].Kind) << i;
  }
}

TEST_F(IdentTable, DeclarationAboveDeadEntriesOverwritesThem) {
  Declare("A", Declaration::Var);
  std::int32_t inner = count;
  AddIdent(Declaration::Var, ::NameOf("B"), inner);  // a local of a finished scope, at index 2
  Declare("C", Declaration::Const);   // the enclosing scope goes on from count 1
  EXPECT_EQ(count, 2);
  EXPECT_EQ(IdentList[2].Name, "C");
  EXPECT_EQ(IdentList[2].Kind, Declaration::Const);
  EXPECT_EQ(FindIdent("B", count), 0);
}

TEST_F(IdentTable, CountAtItsLimitIsAnIntegerOverflow) {
  count = std::numeric_limits<std::int32_t>::max();
  try {
    AddIdent(Declaration::Var, ::NameOf("X"), count);
    FAIL() << "AddIdent raised no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind, FailureKind::IntegerOverflow);
    EXPECT_EQ(f.message, "Integerüberlauf");
  }
}

}  // namespace
