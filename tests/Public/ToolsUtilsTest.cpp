#include "Public/ToolsUtils.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// --- Text and paths ----------------------------------------------------------------------

TEST(ToolsText, TrimAndCaseTouchOnlyAsciiAndBlanks) {
  EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
  EXPECT_EQ(Trim("\xD6\xD0 "), "\xD6\xD0");
  EXPECT_EQ(UpperCase("ab\xD6\xD0z9"), "AB\xD6\xD0Z9");
  EXPECT_EQ(LowerCase("QMXTUM.EXE"), "qmxtum.exe");
  EXPECT_TRUE(SameText("userLisg", "USERLISG"));
  EXPECT_FALSE(SameText("\xD6\xD0", "\xF6\xF0"));  // bit 5 differs, but these are not letters
  EXPECT_FALSE(SameText("abc", "abcd"));
}

TEST(ToolsPaths, SeparatorsAreNormalizedWithoutSplittingDoubleByteCharacters) {
  const std::string gbkEndingIn5C = "C:\\\x95\x5C";  // the second byte of this GBK character is '\\'
  struct Case { std::string in, stripped, normalized; };
  const Case cases[] = {
      {"/opt/qmx/", "/opt/qmx", "/opt/qmx/"},
      {"C:\\dir\\\\", "C:\\dir\\", "C:/dir/"},  // two trailing: one is stripped
      {"a//b///c////d", "a//b///c////d", "a/b//c//d"},      // one pass over pairs
      {"", "", ""},
      {gbkEndingIn5C, gbkEndingIn5C, "C:/\x95\x5C"},
      {"a\\\x95\x5C\\b", "a\\\x95\x5C\\b", "a/\x95\x5C/b"},
      // UTF-8 names from the file system: the byte before '\\' is not a GBK lead byte here
      {"/opt/\xE6\x95\xB0\xE6\x8D\xAE\\", "/opt/\xE6\x95\xB0\xE6\x8D\xAE", "/opt/\xE6\x95\xB0\xE6\x8D\xAE/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripTrailingBackslash(c.in), c.stripped) << c.in;
    EXPECT_EQ(NormalizePath(c.in), c.normalized) << c.in;
  }
}

TEST(ToolsPaths, JoinPathGivesSingleSeparatorsAndNoTrailingOne) {
  struct Case { Strings parts; std::string expected; };
  const Case cases[] = {
      {{"C:\\qmx\\", "data//Chart.ind"}, "C:/qmx/data/Chart.ind"},
      {{"/opt/qmx", "CntConfig.ini"}, "/opt/qmx/CntConfig.ini"},
      {{"/opt/qmx/", "\\Simplified.lng"}, "/opt/qmx/Simplified.lng"},
      {{"/opt/\xE6\x95\xB0", "\\qmx.ico"}, "/opt/\xE6\x95\xB0/qmx.ico"},
      {{"rel", "sub\\\\"}, "rel/sub"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.parts), c.expected);
  EXPECT_EQ(JoinPath({AppDir(), "CntConfig.ini"}), AppDir() + "/CntConfig.ini");
  EXPECT_EQ(fs::path(ExeFileName()).parent_path().string(), AppDir());
  EXPECT_TRUE(fs::exists(ExeFileName()));
}

// --- Digests -----------------------------------------------------------------------------

TEST(PasswordDigest, TrimsAndUpperCasesBeforeHashing) {
  // Expected digests from an independent MD5 (Python's hashlib), first 16 hex digits.
  struct Case { std::string password, expected; };
  const Case cases[] = {
      {"ABC", "902fbdd2b1df0c4f"},
      {"abc", "902fbdd2b1df0c4f"},
      {" \taBc\r\n", "902fbdd2b1df0c4f"},
      {"\xD6\xD0" "a", "f545261b683231cd"},  // GBK bytes are hashed as they are
      {"   ", "d41d8cd98f00b204"},
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordDigest(c.password), c.expected) << c.password;
}

class ToolsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "toolsutils-XXXXXX").string();
    Dir = mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = Dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Dir;
};

TEST_F(ToolsFiles, FileMD5OfContentsOrEmptyWhenMissing) {
  struct Case { std::string path, expected; };
  const Case cases[] = {
      {Put("abc", "abc"), "900150983cd24fb0d6963f7d28e17f72"},  // RFC 1321 test suite
      {Put("empty", ""), "d41d8cd98f00b204e9800998ecf8427e"},
      {Put("big", std::string(200000, 'a')), "561b1994f6baacd6e5eaf4baaa12849f"},  // several reads
      {Dir + "/missing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileMD5(c.path), c.expected) << c.path;
}

TEST_F(ToolsFiles, FileVersionHasNoVersionBlockOnThisPlatform) {
  int major = 9, minor = 9, release = 9, build = 9;
  std::string text = "x";
  FileVersion(ExeFileName(), major, minor, text, release, build);
  EXPECT_EQ(text, "");
  EXPECT_EQ(major + minor + release + build, 0);
}

// --- Compressed buffer -------------------------------------------------------------------

// Produced once by Python's zlib.compress (default level) behind a little-endian length.
const std::string kGoldenPlain = "SendOK quote 401 EURUSD 1.08345 1.08365";
const std::string kGoldenPacked = Bytes({
    0x27, 0x00, 0x00, 0x00, 0x78, 0x9c, 0x0b, 0x4e, 0xcd, 0x4b, 0xf1, 0xf7, 0x56, 0x28, 0x2c, 0xcd,
    0x2f, 0x49, 0x55, 0x30, 0x31, 0x30, 0x54, 0x70, 0x0d, 0x0d, 0x0a, 0x0d, 0x76, 0x51, 0x30, 0xd4,
    0x33, 0xb0, 0x30, 0x36, 0x31, 0x85, 0xd0, 0x66, 0xa6, 0x00, 0xe5, 0xe6, 0x0a, 0x28});

TEST(CompressStream, MatchesIndependentZlibVector) {
  std::string s = kGoldenPlain;
  double ratio = CompressStream(s);
  EXPECT_EQ(s, kGoldenPacked);
  EXPECT_DOUBLE_EQ(ratio, double(kGoldenPacked.size()) / kGoldenPlain.size());

  std::string g = kGoldenPacked;
  DecompressStream(g);
  EXPECT_EQ(g, kGoldenPlain);
}

TEST(CompressStream, EmptyStreamIsLeftAlone) {
  std::string s;
  EXPECT_EQ(CompressStream(s), -1);
  EXPECT_TRUE(s.empty());
}

TEST(CompressStream, RoundTripsAnyBytesAtAnyLevel) {
  std::string binary;
  for (int i = 0; i < 5000; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
  struct Case { std::string data; int level; };
  const Case cases[] = {
      {"x", kDefaultCompression},
      {std::string(3, '\0'), 0},
      {std::string(300000, 'A'), 9},  // inflates across many output chunks
      {binary, 1},
      {binary + binary, kDefaultCompression},
  };
  for (const Case& c : cases) {
    std::string s = c.data;
    CompressStream(s, c.level);
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(uint32_t(uint8_t(s[0]) | uint8_t(s[1]) << 8 | uint8_t(s[2]) << 16 | uint32_t(uint8_t(s[3])) << 24),
              c.data.size());
    DecompressStream(s);
    EXPECT_EQ(s, c.data) << "level " << c.level << ", size " << c.data.size();
  }
}

TEST(DecompressStream, RejectsDamagedOrOversizedBuffers) {
  auto withLength = [](uint32_t n) {
    std::string s = kGoldenPacked;
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(n >> (8 * i));
    return s;
  };
  std::string flipped = kGoldenPacked;
  flipped[20] ^= 0x55;
  struct Case { const char* what; std::string buffer; std::size_t cap; };
  const Case cases[] = {
      {"shorter than the length field", "\x27\x00", kMaxDecompressedSize},
      {"length only", Bytes({0x27, 0, 0, 0}), kMaxDecompressedSize},
      {"truncated stream", kGoldenPacked.substr(0, kGoldenPacked.size() - 6), kMaxDecompressedSize},
      {"missing checksum byte", kGoldenPacked.substr(0, kGoldenPacked.size() - 1), kMaxDecompressedSize},
      {"flipped byte", flipped, kMaxDecompressedSize},
      {"declares more than it holds", withLength(uint32_t(kGoldenPlain.size() + 1)), kMaxDecompressedSize},
      {"declares less than it holds", withLength(uint32_t(kGoldenPlain.size() - 1)), kMaxDecompressedSize},
      {"declares 4 GiB", withLength(0xFFFFFFFFu), kMaxDecompressedSize},
      {"over the caller's cap", kGoldenPacked, kGoldenPlain.size() - 1},
      {"not a zlib stream", Bytes({5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}), kMaxDecompressedSize},
  };
  for (const Case& c : cases) {
    std::string s = c.buffer;
    EXPECT_THROW(DecompressStream(s, c.cap), std::runtime_error) << c.what;
  }
}

}  // namespace
