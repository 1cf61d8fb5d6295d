/*
 * Tests the value escaping in ManifestText directly, and drives the mkmanifest executable through
 * a shell in a temporary directory made for each test. Run replaces each MK in a command line with
 * the quoted tool path and runs the line inside that directory. It captures standard output and
 * standard error in files, closes standard input, and returns the status with both texts. The
 * write test builds an INI description with picture files and reads the result back through
 * TSoftDistribution::LoadFromFile. It then checks that dump piped into write reproduces the
 * manifest byte for byte. Bad descriptions must exit with 1, print a message and leave no file;
 * usage errors exit with 2.
 */
#include "ManifestText.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The explicit length of 14 keeps the embedded zero bytes, which a plain C string would end at.
// The tests only compare these bytes after a round trip.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00;", 14);
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\xD9", 14);

class MkManifest : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string out, err;
  };

  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("mkmanifest_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs a shell command line in which "MK" stands for the tool.
  Result Run(std::string line) const {
    // Each occurrence is replaced, so a pipeline that names MK twice runs the tool on both sides.
    for (size_t at; (at = line.find("MK")) != std::string::npos;)
      line.replace(at, 2, std::string("'") + MKMANIFEST_EXE + "'");
    // The braces make the redirections cover every command of a pipeline. Standard input from
    // /dev/null keeps a tool that reads standard input from waiting on the terminal, while "write
    // -" inside a pipeline still reads the pipe.
    const std::string cmd = "cd '" + dir_.string() + "' && { " + line + "; } >out.txt 2>err.txt </dev/null";
    const int raw = std::system(cmd.c_str());
    // A death by signal gives status -1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(dir_ / "out.txt"), ReadAll(dir_ / "err.txt")};
  }

  fs::path dir_;
};

// Each value must escape to the given text and unescape back to the value. Plain ASCII passes
// through, while control bytes get letter escapes or \xNN. Edge spaces, a leading quote and lone
// high bytes also become \xNN. A complete two-byte GBK pair stays raw, even when its trail byte
// equals a backslash.
TEST(ManifestText, EscapesKeepEveryByteAndGbkPairsWhole) {
  struct Case {
    std::string value, escaped;
  } cases[] = {
      {"tcp.example.com", "tcp.example.com"},
      {"", ""},
      {" lead and trail ", "\\x20lead and trail\\x20"},
      {"a\\b", "a\\\\b"},
      {"<p>\r\n</p>\t", "<p>\\r\\n</p>\\t"},
      {"\"quoted\"", "\\x22quoted\""},
      {"'", "\\x27"},
      {std::string("\x01\x7F\x80\xFF", 4), "\\x01\\x7F\\x80\\xFF"},
      {"\xB1\xED\xC7\xE9", "\xB1\xED\xC7\xE9"},   // GBK text as it is
      {"\x81\x5C", "\x81\x5C"},                    // a trail byte that looks like a backslash
      {"\x81\n", "\\x81\\n"},                      // a lead byte without its trail
      {"x\x81", "x\\x81"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeValue(c.value), c.escaped) << c.escaped;
    EXPECT_EQ(UnescapeValue(c.escaped), c.value) << c.escaped;
  }
  // Unescaping throws std::runtime_error for a backslash before an unknown letter, a trailing
  // backslash, a non-hex digit after \x, and \x with only one digit.
  for (const char* bad : {"C:\\data", "end\\", "\\xZ1", "\\x4"})
    EXPECT_THROW(UnescapeValue(bad), std::runtime_error) << bad;
}

TEST_F(MkManifest, WritesWhatTheLoaderReadsAndDumpCopiesIt) {
  WriteAll(Path("title.gif"), kGif);
  fs::create_directories(dir_ / "art");
  WriteAll(Path("art/company.jpg"), kJpeg);
  // The description mixes CRLF endings, a comment line, a key in lowercase and class names in
  // differing case, and the writer must accept all of them.
  WriteAll(Path("desc.ini"),
           "; dealer branding\r\n"
           "[Distribution]\r\n"
           "SoftName=Orvalle \xBD\xBB\xD2\xD7\r\n"
           "softstatement=<p>line one</p>\\r\\n<p>two</p>\r\n"
           "TradeHost=trade.example.com\r\n"
           "TradePort=-7\r\n"
           "TickPort5=2147483647\r\n"
           "ImgSoftTitleClassName=tgifimage\r\n"
           "ImgCompTitleClassName=TJPEGImage\r\n"
           "[Pictures]\r\n"
           "SoftPicture=title.gif\r\n"
           "CompPicture=art/company.jpg\r\n");
  const auto written = Run("MK write desc.ini one.dst");
  ASSERT_EQ(written.status, 0) << written.err;

  TSoftDistribution m;
  ASSERT_TRUE(m.LoadFromFile(Path("one.dst")));
  EXPECT_EQ(m.SoftName, "Orvalle \xBD\xBB\xD2\xD7");
  // The \r\n escape written in the INI must load as a real CR LF.
  EXPECT_EQ(m.SoftStatement, "<p>line one</p>\r\n<p>two</p>");
  EXPECT_EQ(m.TradeHost, "trade.example.com");
  EXPECT_EQ(m.TradePort, -7);
  EXPECT_EQ(m.TickPort5, 2147483647);
  // A port the description does not name loads as zero.
  EXPECT_EQ(m.UpdatePort, 0);
  EXPECT_EQ(m.SoftPicture().Data, kGif);
  EXPECT_EQ(m.CompPicture().Data, kJpeg);

  // dump writes the description to standard output and the pictures beside the manifest as
  // one.dst.soft.gif and one.dst.comp.jpg. "write -" rebuilds the manifest from that output, and
  // the result must be identical to one.dst.
  const auto copied = Run("MK dump one.dst | MK write - two.dst");
  ASSERT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(ReadAll(Path("two.dst")), ReadAll(Path("one.dst")));
  EXPECT_EQ(ReadAll(Path("one.dst.soft.gif")), kGif);
  EXPECT_EQ(ReadAll(Path("one.dst.comp.jpg")), kJpeg);

  const auto dumped = Run("MK dump two.dst");
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  // The dump spells keys canonically, keeps the negative port as written and escapes the CR LF
  // again.
  EXPECT_NE(dumped.out.find("\nTradePort=-7\n"), std::string::npos) << dumped.out;
  EXPECT_NE(dumped.out.find("\nSoftStatement=<p>line one</p>\\r\\n<p>two</p>\n"), std::string::npos);
}

TEST_F(MkManifest, RejectsBadDescriptionsWithAClearMessage) {
  WriteAll(Path("logo.jpg"), kJpeg);
  // The cases cover unknown keys and sections, integers that overflow, do not parse or are empty,
  // and a missing picture file. They also cover a picture without its class name, a bad escape,
  // and a statement too long for the first 8192 bytes of the record.
  struct Case {
    std::string description;
    std::string message;
  } cases[] = {
      {"[Distribution]\nTradePortX=1\n", "unknown key \"TradePortX\" in [Distribution]"},
      {"[Distribution]\nTradePort=80a\n", "TradePort: \"80a\" is not a 32-bit integer"},
      {"[Distribution]\nDataPort=4294967296\n", "DataPort: \"4294967296\" is not a 32-bit integer"},
      {"[Distribution]\nUpdatePort=\n", "UpdatePort: \"\" is not a 32-bit integer"},
      {"[Distribution]\nImgSoftTitleClassName=TGIFImage\n[Pictures]\nSoftPicture=nothere.gif\n",
       "cannot read picture file"},
      {"[Distribution]\n[Pictures]\nCompPicture=logo.jpg\n",
       "ImgCompTitleClassName: \"\" is not TGIFImage, TJPEGImage or TBitmap"},
      {"[Distribution]\n[Pictures]\nLogo=logo.jpg\n", "unknown key \"Logo\" in [Pictures]"},
      {"[Distrib]\nSoftName=x\n", "unknown section [Distrib]"},
      {"SoftName=x\n", "no section [Distribution]"},
      {"[Distribution]\nSoftName=C:\\data\n", "SoftName: bad escape \"\\d\""},
      {"[Distribution]\nSoftStatement=" + std::string(9000, 's') + "\n", "must fit in the first 8192 bytes"},
  };
  for (const Case& c : cases) {
    // The earlier case's output is removed first, so the check that no file appears cannot be
    // fooled by a leftover.
    fs::remove(Path("bad.dst"));
    WriteAll(Path("bad.ini"), c.description);
    const auto r = Run("MK write bad.ini bad.dst");
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("bad.dst"))) << c.message;
  }
}

// Missing arguments exit with 2 and print the usage text. An unreadable description or an
// undecodable manifest exits with 1, and --help exits with 0.
TEST_F(MkManifest, ReportsUsageAndFileErrors) {
  struct Case {
    const char* line;
    int status;
    const char* message;
  } cases[] = {
      {"MK", 2, "usage: mkmanifest write"},
      {"MK write only.ini", 2, "usage: mkmanifest write"},
      {"MK write missing.ini out.dst", 1, "cannot read description \"missing.ini\""},
      {"MK dump missing.dst", 1, "Cannot open file"},
      {"printf 'x' > junk.dst && MK dump junk.dst", 1, "the record does not decode"},
  };
  for (const Case& c : cases) {
    const auto r = Run(c.line);
    EXPECT_EQ(r.status, c.status) << c.line;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << ": " << r.err;
  }
  EXPECT_EQ(Run("MK --help").status, 0);
}

}  // namespace
