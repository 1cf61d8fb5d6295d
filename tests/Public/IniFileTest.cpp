/*
 * Exercises TIniFile against real files in a fresh temporary folder for each test. Reading covers
 * case-insensitive lookup of sections and keys, trimming, quote stripping, and numeric parsing
 * that falls back to the caller's default. Writing edits the existing text in place, ends every
 * line with CR LF, and saves on UpdateFile or when the object is destroyed. The fixture creates
 * the folder in SetUp and removes it with its contents in TearDown. Put and Get move the file's
 * bytes unchanged, so line ends can be compared exactly.
 */
#include "Public/IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Public/ToolsUtils.h"

namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in the buffer it is given and returns that buffer;
    // since C++17, data() on a non-const string is writable.
    std::string tmpl = (fs::temp_directory_path() / "inifile-XXXXXX").string();
    Dir = mkdtemp(tmpl.data());
    Path = Dir + "/user.cfg";
  }
  void TearDown() override { fs::remove_all(Dir); }

  void Put(const std::string& text) { std::ofstream(Path, std::ios::binary) << text; }
  std::string Get() const {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string Dir, Path;
};

// The sample mixes what a reader must cope with: a comment line, one LF-only line end, a key
// repeated in the same section, and a section repeated with different letter case. Only the first
// copy of a repeated key or section counts.
const char kSample[] =
    "; written by hand\r\n"
    "[userConfig]\r\n"
    "lastuser = 800123 \r\n"
    "LastUserType=1\n"  // a Unix line end among Windows ones
    "quoted=\" padded \"\r\n"
    "single='x'\r\n"
    "empty=\r\n"
    "hex=0x1F\r\n"
    "HEXNEG=0xFFFFFFFF\r\n"
    "neg=-42\r\n"
    "big=2147483648\r\n"
    "words=12abc\r\n"
    "rate=1.25\r\n"
    "comma=1,5\r\n"
    "lastuser=shadowed\r\n"
    "gbk=\xD6\xD0\xCE\xC4\r\n"
    "\r\n"
    "[userlisg]\r\n"
    "800123=800123\r\n"
    "700001=700001\r\n"
    "[USERCONFIG]\r\n"
    "lastuser=duplicate section\r\n";

TEST_F(IniFileTest, ReadsWithProfileSemantics) {
  Put(kSample);
  TIniFile ini(Path);
  struct Case { const char* section; const char* key; const char* expected; };
  const Case strings[] = {
      {"userConfig", "lastuser", "800123"},  // trimmed, first of duplicates, first section
      {"USERCONFIG", "LASTUSER", "800123"},
      {"userconfig", "quoted", " padded "},
      {"userConfig", "single", "x"},
      {"userConfig", "empty", ""},  // present but empty is not the default
      {"userConfig", "gbk", "\xD6\xD0\xCE\xC4"},
      {"userConfig", "missing", "default"},
      {"nosuch", "lastuser", "default"},
  };
  for (const Case& c : strings)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;

  struct IntCase { const char* key; int expected; };
  // Any value that does not parse as a whole falls back to the default 7: "big" is past the int32
  // range, "words" has trailing letters, "rate" has a fraction and "empty" is blank. 0xFFFFFFFF
  // wraps to -1 in 32 bits.
  const IntCase ints[] = {
      {"LastUserType", 1}, {"hex", 31}, {"hexneg", -1}, {"neg", -42},
      {"big", 7}, {"words", 7}, {"empty", 7}, {"missing", 7}, {"rate", 7},
  };
  for (const IntCase& c : ints) EXPECT_EQ(ini.ReadInteger("userConfig", c.key, 7), c.expected) << c.key;

  // Any nonzero number reads as true, so both 1 and 0x1F count; a value that is not a number keeps
  // the default.
  EXPECT_TRUE(ini.ReadBool("userConfig", "LastUserType", false));
  EXPECT_TRUE(ini.ReadBool("userConfig", "hex", false));
  EXPECT_FALSE(ini.ReadBool("userlisg", "nokey", false));
  EXPECT_TRUE(ini.ReadBool("userConfig", "words", true));

  EXPECT_DOUBLE_EQ(ini.ReadFloat("userConfig", "rate", 0), 1.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("userConfig", "neg", 0), -42);
  // A comma is not taken as a decimal point, so the default 9.5 comes back.
  EXPECT_DOUBLE_EQ(ini.ReadFloat("userConfig", "comma", 9.5), 9.5);

  // ReadSection lists key names in file order. ReadSections keeps the first spelling of each
  // section and drops the copy that differs only in case.
  EXPECT_EQ(ini.ReadSection("USERLISG"), (std::vector<std::string>{"800123", "700001"}));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"userConfig", "userlisg"}));
  EXPECT_TRUE(ini.SectionExists("UserLisg"));
  EXPECT_TRUE(ini.ValueExists("userconfig", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("userconfig", "nothing"));
}

TEST_F(IniFileTest, WritesInPlaceKeepsOrderAndUsesCrLf) {
  // The input uses bare LF line ends; the saved file must use CR LF throughout.
  Put("; keep me\n[userConfig]\nlastuser=1\nLastNet=0\n\n[userlisg]\n1=1\n[NetSetting]\nFirewallPort=1080\n");
  TIniFile ini(Path);
  ini.WriteString("USERCONFIG", "LASTUSER", "800123");  // existing key keeps its spelling
  ini.WriteInteger("userConfig", "LastServer", -3);      // after the last key, before the blank
  // Erasing a section and then writing to it re-creates it at the end of the file, not in its old
  // place. New sections follow in the order they were written.
  ini.EraseSection("USERLISG");
  ini.WriteString("userlisg", "800123", "800123");       // re-created at the end
  ini.WriteBool("NetSetting", "savepassword", true);
  ini.WriteBool("Client", "Debug", false);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(Get(),
            "; keep me\r\n"
            "[userConfig]\r\n"
            "lastuser=800123\r\n"
            "LastNet=0\r\n"
            "LastServer=-3\r\n"
            "\r\n"
            "[NetSetting]\r\n"
            "FirewallPort=1080\r\n"
            "savepassword=1\r\n"
            "[userlisg]\r\n"
            "800123=800123\r\n"
            "[Client]\r\n"
            "Debug=0\r\n");
  // Saving leaves no ".tmp" file beside the target.
  EXPECT_FALSE(fs::exists(Path + ".tmp"));
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndPendingWritesAreSavedOnDestruction) {
  {
    TIniFile ini(Path);
    EXPECT_FALSE(ini.SectionExists("userConfig"));
    EXPECT_EQ(ini.ReadInteger("NetSetting", "FirewallPort", 1080), 1080);
    EXPECT_TRUE(ini.ReadSections().empty());
    ini.WriteString("userConfig", "lastuser", "800123");
  }
  // No UpdateFile was called for the write above; it reached the file only because the object was
  // destroyed at the end of the scope.
  EXPECT_EQ(TIniFile(Path).ReadString("userConfig", "lastuser", ""), "800123");
}

TEST_F(IniFileTest, EraseRemovesEveryCopyOfASection) {
  // "[A]" differs from "[a]" only in case, so erasing "a" must remove both copies.
  Put("[a]\nk=1\n[b]\nk=2\n[A]\nk=3\n");
  TIniFile ini(Path);
  ini.EraseSection("a");
  EXPECT_FALSE(ini.SectionExists("A"));
  EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"b"});
}

TEST_F(IniFileTest, UpdateFileReportsAnUnwritableFolder) {
  // The write itself succeeds; the failure shows when UpdateFile tries to create a file in a
  // folder that does not exist.
  TIniFile ini(Dir + "/no/such/folder/x.ini");
  ini.WriteString("s", "k", "v");
  EXPECT_FALSE(ini.UpdateFile());
}

TEST_F(IniFileTest, IniReadBoolReadsOneFlag) {
  Put("[Client]\nDebug=1\nOff=0\nText=yes\n");
  struct Case { std::string file; const char* key; bool def; bool expected; };
  const Case cases[] = {
      {Path, "Debug", false, true},
      {Path, "Off", true, false},
      {Path, "Text", true, true},
      {Path, "Text", false, false},
      {Path, "Missing", true, true},
      {Dir + "/none.ini", "Debug", false, false},
  };
  // IniReadBool opens the file for this one lookup. "yes" is not a number, so the default decides,
  // and a file that does not exist also yields the default.
  for (const Case& c : cases) EXPECT_EQ(IniReadBool(c.file, "client", c.key, c.def), c.expected) << c.key;
}

}  // namespace
