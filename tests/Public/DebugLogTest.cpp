#include "Public/DebugLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "Public/ToolsUtils.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(DebugLog, FileIsNamedLikeTheProgramWithLogExtension) {
  std::string exe = ExeFileName();
  std::string stem = exe.substr(exe.rfind('/') + 1);
  EXPECT_EQ(DebugLogFileName(), AppDir() + "/" + stem + ".log");  // test binary has no extension
}

TEST(DebugLog, AppendsOneStampedLinePerCall) {
  const std::string before = ReadAll(DebugLogFileName());
  DebugLog("first \xD6\xD0\xCE\xC4 line");
  DebugLogFmt("order %s qty %d", "MO", 25);
  const std::string after = ReadAll(DebugLogFileName());

  ASSERT_EQ(after.compare(0, before.size(), before), 0) << "earlier lines must be kept";
  const std::regex lines(
      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d;first \xD6\xD0\xCE\xC4 line\r\n"
      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d;order MO qty 25\r\n");
  EXPECT_TRUE(std::regex_match(after.substr(before.size()), lines)) << after.substr(before.size());
}

}  // namespace
