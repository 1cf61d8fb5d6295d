/*
 * Tests the ToolsUtils helpers. They cover ASCII-only trimming and case folding, path separators
 * that respect GBK double-byte characters, MD5 digests of passwords and files, the running
 * program's version, and zlib buffers behind a four-byte little-endian length. They also cover
 * number and date formatting, splitting and quantity lists, validators and string cutters, and
 * finding or killing processes by name. Most tests are tables of case rows run in a loop, with the
 * input streamed into each failure message. ToolsFiles gives each test a fresh temporary
 * directory, and ToolsProcesses builds on it to run a uniquely named copy of sleep.
 */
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

// Building from byte values keeps embedded zeros and bytes above 0x7F exactly as given.
std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// --- Text and paths ----------------------------------------------------------------------

TEST(ToolsText, TrimAndCaseTouchOnlyAsciiAndBlanks) {
  // Control bytes such as \x01 are stripped along with blanks, while the inner space stays.
  EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
  // The high bytes of a GBK character are never treated as blanks.
  EXPECT_EQ(Trim("\xD6\xD0 "), "\xD6\xD0");
  // Only a to z change case; the GBK pair passes through untouched.
  EXPECT_EQ(UpperCase("ab\xD6\xD0z9"), "AB\xD6\xD0Z9");
  EXPECT_EQ(LowerCase("QMXTUM.EXE"), "qmxtum.exe");
  EXPECT_TRUE(SameText("userLisg", "USERLISG"));
  EXPECT_FALSE(SameText("\xD6\xD0", "\xF6\xF0"));  // bit 5 differs, but these are not letters
  EXPECT_FALSE(SameText("abc", "abcd"));
}

TEST(ToolsPaths, SeparatorsAreNormalizedWithoutSplittingDoubleByteCharacters) {
  const std::string gbkEndingIn5C = "C:\\\x95\x5C";  // the second byte of this GBK character is '\\'
  struct Case { std::string in, stripped, normalized; };
  // Each row gives the input, then StripTrailingBackslash's result, then NormalizePath's result.
  // Strip removes a single trailing separator of either kind. NormalizePath turns backslashes into
  // '/' and merges doubled slashes pairwise in one pass, so four slashes become two. A 0x5C byte
  // that is the trail byte of a GBK character is left as it is.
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
  // Trailing separators on any part, leading separators on later parts and doubled inner ones are
  // all reduced, so every join has exactly one '/' and the result never ends in one.
  const Case cases[] = {
      {{"C:\\qmx\\", "data//Chart.ind"}, "C:/qmx/data/Chart.ind"},
      {{"/opt/qmx", "CntConfig.ini"}, "/opt/qmx/CntConfig.ini"},
      {{"/opt/qmx/", "\\Simplified.lng"}, "/opt/qmx/Simplified.lng"},
      {{"/opt/\xE6\x95\xB0", "\\qmx.ico"}, "/opt/\xE6\x95\xB0/qmx.ico"},
      {{"rel", "sub\\\\"}, "rel/sub"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.parts), c.expected);
  // AppDir carries no trailing separator, so joining adds exactly one '/'.
  EXPECT_EQ(JoinPath({AppDir(), "CntConfig.ini"}), AppDir() + "/CntConfig.ini");
  // AppDir is the directory of ExeFileName, and ExeFileName must name a file that exists.
  EXPECT_EQ(fs::path(ExeFileName()).parent_path().string(), AppDir());
  EXPECT_TRUE(fs::exists(ExeFileName()));
}

// --- Digests -----------------------------------------------------------------------------

TEST(PasswordDigest, TrimsAndUpperCasesBeforeHashing) {
  // Expected digests from an independent MD5 (Python's hashlib), first 16 hex digits.
  struct Case { std::string password, expected; };
  // Lower case and surrounding whitespace give the same digest as "ABC". A password of blanks
  // trims to nothing, so its digest is the first 16 digits of the empty-input MD5 that FileMD5
  // returns for an empty file below.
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
    // mkdtemp rewrites the six X characters in place, so it needs the writable buffer that data()
    // gives on a non-const string.
    std::string tmpl = (fs::temp_directory_path() / "toolsutils-XXXXXX").string();
    Dir = mkdtemp(tmpl.data());
  }
  // remove_all deletes whatever the test put in the directory along with the directory itself.
  void TearDown() override { fs::remove_all(Dir); }
  // Returns the path so a file can be created inline inside a case table.
  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = Dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Dir;
};

TEST_F(ToolsFiles, FileMD5OfContentsOrEmptyWhenMissing) {
  struct Case { std::string path, expected; };
  // The 200000-byte file is larger than one read buffer. A missing file yields an empty string
  // rather than an exception.
  const Case cases[] = {
      {Put("abc", "abc"), "900150983cd24fb0d6963f7d28e17f72"},  // RFC 1321 test suite
      {Put("empty", ""), "d41d8cd98f00b204e9800998ecf8427e"},
      {Put("big", std::string(200000, 'a')), "561b1994f6baacd6e5eaf4baaa12849f"},  // several reads
      {Dir + "/missing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileMD5(c.path), c.expected) << c.path;
}

TEST_F(ToolsFiles, FileVersionAnswersTheBuildsVersionForTheRunningProgramOnly) {
  // The out-parameters start at non-zero values so the test can see that FileVersion overwrites
  // every one of them.
  int major = 9, minor = 9, release = 9, build = -1;
  std::string text = "x";
  FileVersion(ExeFileName(), major, minor, text, release, build);
  // QMX_PROJECT_VERSION is a compile definition. major.minor.release must equal it, and text
  // appends the build number to it.
  EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release), QMX_PROJECT_VERSION);
  EXPECT_GE(build, 0);
  EXPECT_EQ(text, std::string(QMX_PROJECT_VERSION) + "." + std::to_string(build));

  // Another file, even a program, carries no version block.
  for (const std::string& other : {Put("plain", "abc"), std::string("/bin/sh"), Dir + "/missing"}) {
    // The variables still hold the running program's version from above, so the zeros and empty
    // text show that FileVersion clears them instead of leaving old values.
    FileVersion(other, major, minor, text, release, build);
    EXPECT_EQ(text, "") << other;
    EXPECT_EQ(major + minor + release + build, 0) << other;
  }
}

// --- Compressed buffer -------------------------------------------------------------------

// Produced once by Python's zlib.compress (default level) behind a little-endian length.
const std::string kGoldenPlain = "SendOK quote 401 EURUSD 1.08345 1.08365";
// The bytes must be reproduced exactly, so any change to the compression level or zlib settings
// breaks MatchesIndependentZlibVector.
const std::string kGoldenPacked = Bytes({
    0x27, 0x00, 0x00, 0x00, 0x78, 0x9c, 0x0b, 0x4e, 0xcd, 0x4b, 0xf1, 0xf7, 0x56, 0x28, 0x2c, 0xcd,
    0x2f, 0x49, 0x55, 0x30, 0x31, 0x30, 0x54, 0x70, 0x0d, 0x0d, 0x0a, 0x0d, 0x76, 0x51, 0x30, 0xd4,
    0x33, 0xb0, 0x30, 0x36, 0x31, 0x85, 0xd0, 0x66, 0xa6, 0x00, 0xe5, 0xe6, 0x0a, 0x28});

TEST(CompressStream, MatchesIndependentZlibVector) {
  std::string s = kGoldenPlain;
  // The string is replaced in place. The result is packed size over plain size, here 46 / 39, so a
  // short input grows.
  double ratio = CompressStream(s);
  EXPECT_EQ(s, kGoldenPacked);
  EXPECT_DOUBLE_EQ(ratio, double(kGoldenPacked.size()) / kGoldenPlain.size());

  std::string g = kGoldenPacked;
  DecompressStream(g);
  EXPECT_EQ(g, kGoldenPlain);
}

TEST(CompressStream, EmptyStreamIsLeftAlone) {
  std::string s;
  // Empty input returns -1 and gets no length header at all.
  EXPECT_EQ(CompressStream(s), -1);
  EXPECT_TRUE(s.empty());
}

TEST(CompressStream, RoundTripsAnyBytesAtAnyLevel) {
  std::string binary;
  // Multiplying by an odd number modulo 256 cycles through every byte value, which gives data that
  // compresses poorly.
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
    // Every level, including 0, keeps the four-byte length prefix. The top byte is widened before
    // the 24-bit shift so a value above 0x7F cannot reach the int sign bit.
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(uint32_t(uint8_t(s[0]) | uint8_t(s[1]) << 8 | uint8_t(s[2]) << 16 | uint32_t(uint8_t(s[3])) << 24),
              c.data.size());
    DecompressStream(s);
    EXPECT_EQ(s, c.data) << "level " << c.level << ", size " << c.data.size();
  }
}

TEST(DecompressStream, RejectsDamagedOrOversizedBuffers) {
  // Rewrites only the length prefix and keeps the stream, to test how declared sizes are checked
  // against the inflated data.
  auto withLength = [](uint32_t n) {
    std::string s = kGoldenPacked;
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(n >> (8 * i));
    return s;
  };
  std::string flipped = kGoldenPacked;
  // Byte 20 lies inside the compressed data, so inflating it or verifying its checksum must fail.
  flipped[20] ^= 0x55;
  // cap is passed as DecompressStream's second argument, the largest decompressed size accepted.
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
    // Each damaged buffer must throw std::runtime_error. The string's contents after the throw are
    // not checked.
    EXPECT_THROW(DecompressStream(s, c.cap), std::runtime_error) << c.what;
  }
}

}  // namespace

namespace {

// --- Numbers -----------------------------------------------------------------------------

TEST(ToolsNumbers, AmountsAndPricesFollowTheirPatterns) {
  // amount selects FormatAmount, which adds thousands separators, over FormatPrice. blank turns a
  // zero into empty text, but a non-zero value is still printed. prefix is prepended. Decimals are
  // capped at 7.
  struct Case { bool amount; int decimals; bool blank; const char* prefix; double x; const char* expected; };
  const Case cases[] = {
      {true, 2, true, "", 0, ""},
      {true, 2, false, "", 0, "0.00"},
      {true, 2, false, "$", 1234567.891, "$1,234,567.89"},
      {true, 0, false, "", 1234567.5, "1,234,568"},  // no decimal point without decimals
      {true, 2, true, "", -1234.5, "-1,234.50"},
      {true, 2, false, "", -0.004, "0.00"},  // no sign on a value that rounds to zero
      {true, 2, false, "", 1.005, "1.01"},    // decimal, not binary, half-way rounding
      {true, 0, false, "", 2.5, "3"},
      {true, 7, false, "", 123456789012.345, "123,456,789,012.3450000"},
      {true, 9, false, "", 0.5, "0.5000000"},  // at most 7 decimals
      {true, 2, false, "", 999.999, "1,000.00"},
      {false, 5, false, "", 1.2345, "1.23450"},
      {false, 2, false, "", 1234567.891, "1234567.89"},
      {false, 0, false, "", 0.5, "1"},
      {false, 3, true, "", 0, ""},
      {false, 3, false, "@", 0, "@0.000"},
  };
  for (const Case& c : cases) {
    std::string s = "stale";
    (c.amount ? FormatAmount : FormatPrice)(c.decimals, c.blank, c.prefix, s, c.x);
    EXPECT_EQ(s, c.expected) << (c.amount ? "amount " : "price ") << c.decimals << " " << c.x;
  }
}

TEST(ToolsNumbers, UnitDigitsAndFixedPrecisionComparisons) {
  struct DigitsCase { double unit; int digits; };
  // Units of 1 or more give 0 digits, and a unit smaller than 0.0001 still gives 4.
  const DigitsCase digits[] = {{0.0001, 4}, {0.001, 3}, {0.01, 2}, {0.1, 1}, {1, 0}, {50, 0}, {0.00001, 4}};
  for (const DigitsCase& c : digits) EXPECT_EQ(DigitsOfUnit(c.unit), c.digits) << c.unit;

  struct CompareCase { double a, b; bool same6; int compare4; };
  // SameValue6 treats values 7e-7 apart as equal and values 1e-6 apart as different. CompareValue4
  // rounds to four decimals and returns -1, 0 or 1: 1.23456 against 1.23449 becomes 1.2346 against
  // 1.2345, which gives 1.
  const CompareCase compares[] = {
      {1.2345678, 1.2345671, true, 0},
      {1.234568, 1.234567, false, 0},
      {1.23451, 1.23449, false, 0},   // both round to 1.2345
      {1.23456, 1.23449, false, 1},
      {1.2344, 1.2345, false, -1},
      {-2.5, -2.5, true, 0},
  };
  for (const CompareCase& c : compares) {
    EXPECT_EQ(SameValue6(c.a, c.b), c.same6) << c.a << " " << c.b;
    EXPECT_EQ(CompareValue4(c.a, c.b), c.compare4) << c.a << " " << c.b;
    // Swapping the arguments must negate the result.
    EXPECT_EQ(CompareValue4(c.b, c.a), -c.compare4) << c.b << " " << c.a;
  }
  EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
  EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
}

// --- Quantity choices --------------------------------------------------------------------

TEST(ToolsLists, SplitStringKeepsOrderAndDropsEmptyPieces) {
  struct Case { std::string s, sep; bool keepEmpty; Strings expected; };
  // Pieces keep their input order. An empty input gives an empty list, and an empty separator
  // leaves the whole string as a single piece.
  const Case cases[] = {
      {"1;2;5", ";", false, {"1", "2", "5"}},
      {";1;;2;", ";", false, {"1", "2"}},
      {";1;;2;", ";", true, {"", "1", "", "2"}},  // never an empty piece after the last one
      {"a<>b<>", "<>", false, {"a", "b"}},
      {"", ";", true, {}},
      {"abc", "", false, {"abc"}},
  };
  for (const Case& c : cases) {
    // "old" shows that SplitString clears the list before filling it.
    Strings list{"old"};
    SplitString(c.s, c.sep, list, c.keepEmpty);
    EXPECT_EQ(list, c.expected) << c.s;
  }
}

TEST(ToolsLists, QuantityChoicesAreCutAtMaxAndScaled) {
  struct Case { std::string s; double factor; int maxQty; Strings expected; };
  // maxQty is compared with the raw values before scaling, and 0 means no limit. When the limit is
  // not among the values, it is scaled and put first. Formatting follows the scaled size, as the
  // row comments show.
  const Case cases[] = {
      {"1,2,5,10", 0.1, 5, {"0.1", "0.2", "0.5"}},  // 10 exceeds 5, 5 already there
      {"1,2,5,10", 0.1, 4, {"0.4", "0.1", "0.2"}},  // 4 put in front
      {"1,2,5,10", 0.1, 0, {"0.1", "0.2", "0.5", "1.0"}},
      {"1,50,100", 1, 0, {"1.0", "50", "100"}},  // no decimals above 9
      {"1,5", 0.01, 0, {"0.01", "0.05"}},        // two decimals below 0.1
      {"1000,20000", 1, 0, {"1,000", "20,000"}},
      {"0,1", 1, 0, {"", "1.0"}},  // zero is blank
  };
  for (const Case& c : cases) {
    Strings list;
    FillScaledQtyList(c.s, ",", list, c.factor, c.maxQty);
    EXPECT_EQ(list, c.expected) << c.s << " max " << c.maxQty;
  }
  Strings plain;
  // SplitQtyList applies the same limit without scaling, putting 4 in front.
  SplitQtyList("1,2,5,10", ",", plain, 4);
  EXPECT_EQ(plain, (Strings{"4", "1", "2"}));
}

TEST(ToolsLists, IntegerListsStopBeforeTheFirstValueAboveMax) {
  struct Case { std::vector<int> values; int max; Strings ints; Strings scaled; };
  // Values stop at the first one above max, so the 3 after 10 is never reached. Unlike the
  // quantity lists, an empty input with max 3 stays empty, so max is not inserted.
  const Case cases[] = {
      {{1, 2, 5, 10, 3}, 5, {"1", "2", "5"}, {"0.1", "0.2", "0.5"}},
      {{1, 2, 5, 10}, 0, {"1", "2", "5", "10"}, {"0.1", "0.2", "0.5", "1.0"}},
      {{}, 3, {}, {}},
  };
  for (const Case& c : cases) {
    Strings list{"old"};
    FillIntList(c.values, list, c.max);
    EXPECT_EQ(list, c.ints);
    // The list still holds FillIntList's result, so this also checks that it is replaced.
    FillScaledIntList(c.values, list, 0.1, c.max);
    EXPECT_EQ(list, c.scaled);
  }
}

TEST(ToolsLists, IndexOfValueFallsBackToTheFirstEntry) {
  struct Case { Strings list; double x; int expected; };
  // IndexOfValue returns the index of the first entry equal to x, 0 when nothing matches, and -1
  // only for an empty list. Text that does not parse, such as "abc" or "1,000", never matches,
  // while " 2 " does.
  const Case cases[] = {
      {{}, 1, -1},
      {{"0.1", "0.2", "0.5"}, 0.7, 0},
      {{"0.1", "0.2", "0.5"}, 0.5, 2},
      {{"abc", "1,000", " 2 "}, 2, 2},  // text is no number; blanks are
      {{"1", "1.0"}, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IndexOfValue(c.list, c.x), c.expected) << c.x;
}

// --- Time --------------------------------------------------------------------------------

TEST(ToolsTime, DateTimesFormatWithTheGivenPatternAndSeparator) {
  const TDateTime noonJan2 = 2.5;  // 1900-01-01 is day 2
  const TDateTime t = UnixToDateTime(1700000000);  // 2023-11-14 22:13:20
  struct Case { bool shortTime; const char* fmt; char sep; TDateTime t; const char* expected; };
  // A zero value gives empty text. A value below 1 is a time without a date and prints as
  // hh:nn:ss, or hh:nn in the short form. Each '/' in the pattern becomes sep, but a quoted one
  // stays as written, and letters match in either case. zzz prints milliseconds.
  const Case cases[] = {
      {false, "yyyy/mm/dd", '-', 0, ""},
      {false, "yyyy/mm/dd", '-', 0.5, "12:00:00"},  // a time without date ignores the pattern
      {true, "yyyy/mm/dd", '-', 0.5, "12:00"},
      {false, "yyyy/mm/dd", '-', 0.75 + 1.0 / 86400, "18:00:01"},
      {false, "yyyy/mm/dd hh:nn:ss", '-', t, "2023-11-14 22:13:20"},
      {false, "yyyy/mm/dd hh:nn:ss", '/', t, "2023/11/14 22:13:20"},
      {false, "yy/m/d h:mm", '.', t, "23.11.14 22:13"},  // mm after hh is minutes
      {false, "YYYY'/'MM\"d\"", '-', noonJan2, "1900/01d"},
      {false, "hh:nn:ss.zzz", '-', 45000 + 3600.25 / 86400, "01:00:00.250"},
  };
  for (const Case& c : cases) {
    std::string s = "stale";
    (c.shortTime ? FormatDateTimeSepShort : FormatDateTimeSep)(c.fmt, c.sep, s, c.t);
    EXPECT_EQ(s, c.expected) << c.fmt << " " << c.t;
  }
  std::string s;
  // FormatUnixDateTime converts the seconds first and then formats like FormatDateTimeSep.
  FormatUnixDateTime(1700000000, "yyyy/mm/dd hh:nn", '-', s);
  EXPECT_EQ(s, "2023-11-14 22:13");
}

TEST(ToolsTime, SecondCountsStayOnTheLocalClock) {
  struct Case { int64_t seconds; const char* time; };
  // No zone shift is applied to the count, and -1 wraps to the last second of the previous day.
  const Case cases[] = {{0, "00:00:00"}, {1700000000, "22:13:20"}, {86399, "23:59:59"}, {-1, "23:59:59"}};
  for (const Case& c : cases) EXPECT_EQ(FormatUnixTime(c.seconds), c.time);

  // The round trip must hold for dates before 1970 as well.
  for (int64_t s : {int64_t(0), int64_t(1700000000), int64_t(-86400 * 365)})
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(s)), s);
  // Day 25569 of this scale is the Unix epoch, so seconds divide by 86400 on top of it.
  EXPECT_DOUBLE_EQ(UnixToDateTime(0), 25569);
  // The time moves by (to - from) hours: from 8 to 0 subtracts 8 hours, and from -5 to 3 adds 8.
  EXPECT_DOUBLE_EQ(ShiftZoneHours(8, 0, 45000.5), 45000.5 - 8.0 / 24);
  EXPECT_DOUBLE_EQ(ShiftZoneHours(-5, 3, 45000.5), 45000.5 + 8.0 / 24);

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // UnixNow counts local wall-clock seconds, which is UTC plus the current offset, within 2
  // seconds.
  EXPECT_NEAR(double(UnixNow()), double(now + local.tm_gmtoff), 2.0);
}

TEST(ToolsTime, LocalZoneHoursIsTheStandardOffsetTruncated) {
  // getenv's pointer may be invalidated by setenv, so the value is copied first.
  const char* saved = std::getenv("TZ");
  const std::string restore = saved ? saved : "";
  struct Case { const char* tz; int hours; };
  // POSIX TZ strings invert the sign, so CST-8 is eight hours east. EST5EDT yields its standard
  // -5, and half-hour offsets truncate toward zero: 5:30 becomes 5 and -3:30 becomes -3.
  const Case cases[] = {{"UTC0", 0}, {"CST-8", 8}, {"EST5EDT", -5}, {"IST-5:30", 5}, {"NST3:30NDT", -3}};
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    EXPECT_EQ(LocalZoneHours(), c.hours) << c.tz;
  }
  if (saved) setenv("TZ", restore.c_str(), 1);
  else unsetenv("TZ");
  // Makes the process's zone data match the restored TZ again for the tests that follow.
  tzset();
}

// --- Validators and cutters --------------------------------------------------------------

TEST(ToolsValidators, IdCardAndPhoneNumbers) {
  struct Case { std::string s; bool idCard; bool phone; };
  // An ID number is 18 characters, with X in either case allowed only last. A phone number needs
  // at least 7 characters of digits or '-', and a space rejects it.
  const Case cases[] = {
      {"11010119900307123X", true, false},
      {"11010119900307123x", true, false},
      {"11010119900307123Y", false, false},
      {"1101011990030712", false, true},   // 16 digits
      {"11010119900307123", false, true},  // 17 characters
      {"110101199003071234", true, true},
      {"010-1234", false, true},
      {"123456", false, false},  // more than 6 needed
      {"1234567", false, true},
      {"123 4567", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsIdCardNumber(c.s), c.idCard) << c.s;
    EXPECT_EQ(IsPhoneNumber(c.s), c.phone) << c.s;
  }
}

TEST(ToolsCutters, TakeTokenUntilAndBetween) {
  struct Case { int kind; std::string s, sep, close; std::string first, rest; };
  enum { Token, Until, Between };
  // TakeToken trims both the token and the rest, and takes everything when there is no separator.
  // TakeBetween takes the text from the first opening mark to the next closing mark and leaves
  // what follows. When either mark is missing, the string is left unchanged and false is returned.
  const Case cases[] = {
      {Token, " MA ; N=5 ; M=10 ", ";", "", "MA", "N=5 ; M=10"},
      {Token, " plain ", ";", "", "plain", ""},
      {Token, ";x", ";", "", "", "x"},
      {Until, "name := value := more", ":=", "", "name", "value := more"},
      {Until, " := value", ":=", "", "value", ""},  // empty first: it takes the rest
      {Until, "no separator ", ":=", "", "no separator", ""},
      {Between, "head { inner } tail } end", "{", "}", "inner", "tail } end"},
      {Between, "[a][b]", "[", "]", "a", "[b]"},
      {Between, "no open ]", "[", "]", "", "no open ]"},
      {Between, "[no close", "[", "]", "", "[no close"},
  };
  for (const Case& c : cases) {
    std::string s = c.s, first = "stale";
    // TakeToken splits on a single character, so only the first character of sep is passed.
    if (c.kind == Token) TakeToken(s, c.sep[0], first);
    if (c.kind == Until) TakeUntil(s, c.sep, first);
    if (c.kind == Between) {
      EXPECT_EQ(TakeBetween(s, c.sep, c.close, first), !c.first.empty()) << c.s;
    }
    EXPECT_EQ(first, c.first) << c.s;
    EXPECT_EQ(s, c.rest) << c.s;
  }
}

// --- Processes ---------------------------------------------------------------------------

class ToolsProcesses : public ToolsFiles {
 protected:
  // Starts a copy of sleep under a name no other process has.
  pid_t StartSleeper(const char* seconds) {
    // A name that contains this test's pid means that finding or killing by name can only reach
    // this child.
    const std::string path = Dir + "/" + Name;
    fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
    // owner_all replaces the permission bits so the copy can be executed.
    fs::permissions(path, fs::perms::owner_all);
    pid_t pid = fork();
    if (pid == 0) {
      // argv[0] is Name too. If exec fails, _exit(127) ends the child without running the parent's
      // exit handlers.
      execl(path.c_str(), Name.c_str(), seconds, static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // The wait status of a child that has ended, or -1 when it is still running.
  static int Reap(pid_t pid) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    return waitpid(pid, &status, WNOHANG) == pid ? status : -1;
  }

  const std::string Name = "QmxSleeper" + std::to_string(getpid());
};

TEST_F(ToolsProcesses, KillProcessByNameEndsALingeringProcess) {
  const pid_t child = StartSleeper("30");
  ASSERT_GT(child, 0);
  uint32_t found = 0;
  // Allows up to 200 tries 10 ms apart, because until exec runs the child still carries the test
  // binary's name.
  for (int i = 0; i < 200 && found == 0; ++i) {  // until exec has replaced the forked image
    found = FindProcessByName(LowerCase(Name));
    if (!found) usleep(10000);
  }
  EXPECT_EQ(found, uint32_t(child));

  // The name was found in lower case and is killed in upper case, so matching ignores case.
  KillProcessByName(UpperCase(Name), 100);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // sleep 30 was still running, so it must have ended by SIGKILL rather than by exiting.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // After waitpid has reaped the child, the name no longer matches any process.
  EXPECT_EQ(FindProcessByName(Name), 0u);
}

TEST_F(ToolsProcesses, KillProcessLetsAProcessEndByItself) {
  const pid_t child = StartSleeper("0.2");
  ASSERT_GT(child, 0);
  KillProcess(uint32_t(child), 10000);  // returns once the child is a zombie
  int status = Reap(child);
  ASSERT_NE(status, -1) << "KillProcess returned before the process ended";
  // The sleeper ends within the wait it was given, so it exits normally with status 0 and is not
  // killed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ToolsProcessNames, UnknownNameIsNotFound) {
  EXPECT_EQ(FindProcessByName("no-such-program-" + std::to_string(getpid())), 0u);
  // With no matching process, neither call fails or blocks.
  KillProcessByName("no-such-program-" + std::to_string(getpid()), 0);  // must simply return
}

}  // namespace
