/*
 * Drives the lngtool executable as a child process against language files built with
 * TSYSResources, inside a temporary directory of its own for each test. SetUp names the directory
 * from the process id and the test name so that parallel runs do not collide, and TearDown removes
 * it. Run goes through the shell and captures standard error in a file in that directory. One test
 * dumps a saved file to a tab-separated table and writes the table back, expecting identical
 * bytes. The other feeds malformed tables to write and expects exit status 1, a message naming the
 * line, and no output file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Public/AnsiCodec.h"
#include "client/model/USYSResources.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& Path) {
  std::ifstream f(Path, std::ios::binary);
  // Reads the whole file in binary mode. A file that cannot be opened yields an empty string.
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class LngTool : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("lngtool_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Runs lngtool with Args; its exit status, standard error in Err.
  int Run(const std::string& Args, std::string& Err) {
    const fs::path err = Dir / "stderr.txt";
    // Args are pasted into the shell line unquoted, so a caller can add its own redirection, as
    // the dump test does with >.
    const int rc = std::system((std::string(LNGTOOL_EXE) + " " + Args + " 2>" + err.string()).c_str());
    Err = ReadAll(err);
    // A process that died by a signal reports -1, which never matches an expected exit status.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  fs::path Dir;
};

TEST_F(LngTool, RoundTripsALanguageFileByteForByte) {
  // A language file as the terminal writes it: every built-in default, plus texts with the
  // characters the table must escape.
  TSYSResources resources;
  resources.SetDefault("frmProbe", "Memo1", false, Utf8ToGbk("第一行\n\t第二行 \\ 结束"));
  resources.SetDefault("", "EMPTY", false, "");
  resources.FileName = (Dir / "Simplified.lng").string();
  resources.SaveToFile();

  std::string err;
  const fs::path table = Dir / "Simplified.txt", copy = Dir / "Copy.lng";
  ASSERT_EQ(Run("dump " + resources.FileName + " >" + table.string(), err), 0) << err;
  // The stored newline, tab and backslash must appear escaped in the table. The text was stored as
  // GBK but must come out of the dump as UTF-8.
  EXPECT_NE(ReadAll(table).find("frmProbe\tMemo1\t第一行\\n\\t第二行 \\\\ 结束\n"), std::string::npos);
  ASSERT_EQ(Run("write " + table.string() + " " + copy.string(), err), 0) << err;
  EXPECT_EQ(ReadAll(copy), ReadAll(resources.FileName));
}

TEST_F(LngTool, RefusesABadTableNamingTheLine) {
  struct Case {
    const char* Table;
    const char* Error;
  } cases[] = {
      {"# comment\n\tOK\t确定\nfrmX\tCaption\t笑脸 😀\n", "line 3: \"笑脸 😀\" holds a character the GBK code page cannot hold"},
      {"\tOK\t确定\n\tCANCEL 取消\n", "line 2: expected ClassId, ResID and text separated by tabs"},
      {"frmX\tCaption\tA\n\n\nFRMX\tcaption\tB\n", "line 4: the pair repeats line 1"},
      {"\tOK\tC:\\temp\\x\n", "line 1: a backslash that starts none of"},
      {"\tOK\t\xB0\xA1\n", "line 1: not UTF-8"},
  };
  for (const Case& c : cases) {
    const fs::path table = Dir / "table.txt", out = Dir / "out.lng";
    // The temporary stream writes the table and closes before the tool reads it.
    std::ofstream(table, std::ios::binary) << c.Table;
    std::string err;
    EXPECT_EQ(Run("write " + table.string() + " " + out.string(), err), 1) << c.Table;
    EXPECT_NE(err.find(c.Error), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(out)) << c.Table;
  }
}

}  // namespace
