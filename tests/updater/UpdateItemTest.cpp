/*
 * Checks the update list's record format and its path guard. Int32 and Str rebuild the encoding by
 * hand: every integer is four bytes with the low byte first, and every string is its length
 * followed by its bytes, with no terminator. One test pins a single record's bytes, one decodes
 * two records written back to back with TUpdateItems, and a table of cases checks IsSafeLocalName.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "updater/UUpdateItem.h"

namespace {

std::string Int32(int32_t V) {
  std::string S(4, '\0');
  // Writes V low byte first whatever the host order; 1234 = 0x4D2 gives D2 04 00 00, and going
  // through uint32_t turns -1 into four FF bytes.
  for (int I = 0; I < 4; ++I) S[size_t(I)] = char((uint32_t(V) >> (8 * I)) & 0xFF);
  return S;
}

// Str("lib") gives 03 00 00 00 followed by l, i and b.
std::string Str(const std::string& V) { return Int32(int32_t(V.size())) + V; }

TUpdateItem Sample() {
  TUpdateItem Item;
  Item.CheckSum = "0123456789abcdef0123456789ABCDEF";
  Item.DesPath = "lib";
  Item.FileName = "qmxpro";
  Item.FileSize = 1234;
  Item.NeedRestart = 1;
  Item.SourcePath = "/update/v2";
  Item.Version = "2.0.1.7";
  return Item;
}

// The list is written by the dealer's tools: the record layout is fixed by name order
// (FileName before FileSize), written out here by hand.
TEST(UpdateItem, EncodesInNameOrder) {
  // The fields in name order are CheckSum, DesPath, FileName, FileSize, NeedRestart, SourcePath
  // and Version; writing them in any other order changes these bytes.
  const std::string Expected = Str("0123456789abcdef0123456789ABCDEF") + Str("lib") + Str("qmxpro") +
                               Int32(1234) + Int32(1) + Str("/update/v2") + Str("2.0.1.7");
  std::string Encoded;
  ASSERT_TRUE(Sample().WriteToStream(Encoded));
  EXPECT_EQ(Encoded, Expected);
}

TEST(UpdateItem, ListDecodesBlockOfRecords) {
  TUpdateItem Second = Sample();
  Second.FileName = "Chart.ind";
  // An empty DesPath encodes as a zero length, and the check shows it decodes back as empty.
  Second.DesPath = "";
  std::string Block;
  ASSERT_TRUE(Sample().WriteToStream(Block));
  ASSERT_TRUE(Second.WriteToStream(Block));

  TUpdateItems Items;
  ASSERT_TRUE(Items.LoadFromStream(Block));
  ASSERT_EQ(Items.Count(), 2);
  EXPECT_EQ(Items.Items(0)->FileName, "qmxpro");
  EXPECT_EQ(Items.Items(0)->FileSize, 1234);
  EXPECT_EQ(Items.Items(1)->FileName, "Chart.ind");
  EXPECT_EQ(Items.Items(1)->DesPath, "");
}

TEST(UpdateItem, LocalNameMustStayInsideProgramFolder) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view DesPath;
    std::string_view FileName;
    bool Safe;
  };
  // The table shows that ".." is refused only as a whole path element ("..data" and "x..y" pass),
  // that both slash kinds separate elements, and that absolute paths, drive letters, empty or "."
  // names and a trailing separator all fail.
  const Case Cases[] = {
      {"", "qmxpro", true},
      {"lib", "libqmx.so", true},
      {"lang/zh", "Simplified.lng", true},
      {"lang\\zh\\", "Simplified.lng", true},
      {"./data", "Chart.ind", true},
      {"..data", "x..y", true},
      {"..", "evil", false},
      {"../", "evil", false},
      {"lib/../..", "evil", false},
      {"lib\\..\\..", "evil", false},
      {"", "../evil", false},
      {"", "..\\evil", false},
      {"lib", "sub/../../evil", false},
      {"/etc", "evil", false},
      {"\\windows", "evil", false},
      {"", "/evil", false},
      {"C:", "evil", false},
      {"", "C:evil", false},
      {"D:\\games", "evil", false},
      {"lib", "", false},
      {"lib", ".", false},
      {"", "lib/", false},
      // The system would stop reading these at the NUL: "..", and the folder "lib" itself.
      {"..\0"sv, "evil", false},
      {"lib", "\0evil"sv, false},
  };
  for (const Case& C : Cases) {
    TUpdateItem Item;
    Item.DesPath = std::string(C.DesPath);
    Item.FileName = std::string(C.FileName);
    EXPECT_EQ(IsSafeLocalName(Item), C.Safe) << "DesPath=" << C.DesPath << " FileName=" << C.FileName;
  }
}

}  // namespace
