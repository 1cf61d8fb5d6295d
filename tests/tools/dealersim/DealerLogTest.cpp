// The simulator's log under a flood: repeated lines counted, the file rotated at its size.
#include "tools/dealersim/DealerLog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

using namespace dealersim;

namespace {

std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The messages of the file's lines, without their time stamps.
std::vector<std::string> Messages(const std::string& Path) {
  std::vector<std::string> messages;
  std::istringstream lines(ReadAll(Path));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    messages.push_back(line.substr(line.find(';') + 1));
  }
  return messages;
}

class DealerLogTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  const std::string Path = Dir.filePath("dealersim.log").toStdString();
  int64_t NowMs = 0;
};

TEST_F(DealerLogTest, LinesOfAKindBeyondTheFirstFewAreCountedOncePerWindow) {
  {
    TDealerLogLimits limits;
    limits.LinesPerWindow = 2;
    limits.WindowMs = 1000;
    TDealerLog log(Path, limits, [this] { return NowMs; });
    for (int i = 0; i < 50; ++i) log.Write("frame of " + std::to_string(100 + i) + " bytes dropped");
    log.Write("accepting again");  // another kind has lines of its own
    NowMs = 999;
    log.Flush();
    EXPECT_EQ(Messages(Path).size(), 3u);
    NowMs = 1000;
    log.Write("frame of 7 bytes dropped");  // the window is over: its count first, then held
    NowMs = 1500;
    for (int i = 0; i < 10; ++i) log.Write("frame of 8 bytes dropped");
    NowMs = 2000;
    log.Flush();
    NowMs = 3000;
    log.Flush();  // a quiet window: the kind is forgotten
    log.Write("frame of 9 bytes dropped");
    NowMs = 3100;
    log.Write("frame of 10 bytes dropped");
    log.Write("frame of 11 bytes dropped");  // held until the log ends
  }
  const std::vector<std::string> expected = {
      "frame of 100 bytes dropped",
      "frame of 101 bytes dropped",
      "accepting again",
      "frame of 149 bytes dropped ... repeated 48 times",
      "frame of 8 bytes dropped ... repeated 11 times",
      "frame of 9 bytes dropped",
      "frame of 10 bytes dropped",
      "frame of 11 bytes dropped ... repeated 1 time",
  };
  EXPECT_EQ(Messages(Path), expected);
}

TEST_F(DealerLogTest, KindsThatAFloodVariesAtWillShareOneCount) {
  {
    TDealerLog log(Path, {}, [this] { return NowMs; });
    // Words without figures make new kinds; past the log's bound they are one.
    for (int i = 0; i < 20000; ++i) {
      std::string word;
      for (int n = i; n > 0 || word.empty(); n /= 26) word += char('a' + n % 26);
      log.Write("connection from host-" + word + " closed");
    }
  }
  const std::vector<std::string> lines = Messages(Path);
  EXPECT_LT(lines.size(), 2000u);
  EXPECT_NE(lines.back().find(" ... repeated "), std::string::npos) << lines.back();
}

TEST_F(DealerLogTest, FileBecomesItsBackupAtItsSize) {
  TDealerLogLimits limits;
  limits.MaxBytes = 2000;
  limits.LinesPerWindow = 1000000;
  {
    std::ofstream(Path) << "2012-03-04 10:00:00;written before\r\n";
    TDealerLog log(Path, limits, [this] { return NowMs; });
    for (int i = 0; i < 200; ++i) log.Write("line " + std::to_string(i) + " of the run");
  }
  const std::string backup = Path + ".1";
  EXPECT_LE(ReadAll(Path).size(), limits.MaxBytes);
  EXPECT_LE(ReadAll(backup).size(), limits.MaxBytes);
  const std::vector<std::string> recent = Messages(Path), older = Messages(backup);
  ASSERT_FALSE(recent.empty());
  ASSERT_FALSE(older.empty());
  EXPECT_EQ(recent.back(), "line 199 of the run");
  // The backup holds the lines just before, with none lost between the two files.
  const int firstRecent = std::stoi(recent.front().substr(5));
  EXPECT_EQ(older.back(), "line " + std::to_string(firstRecent - 1) + " of the run");
}

}  // namespace
