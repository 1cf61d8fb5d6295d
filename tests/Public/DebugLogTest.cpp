/*
 * Checks the debug log: its file sits in the application folder and is named after the running
 * executable with ".log" added, and each DebugLog or DebugLogFmt call appends one line that starts
 * with a date-time stamp and a semicolon and ends in CR LF. While a TDebugLogRedirect is alive, it
 * receives the bare messages and the file gets nothing. The log file is shared with other
 * processes, so each test reads the whole file before and after logging and inspects only the
 * added tail.
 */
#include "Public/DebugLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "Public/ToolsUtils.h"

namespace {

// A missing file gives an empty string, so the first snapshot works even before anything was
// logged.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(DebugLog, FileIsNamedLikeTheProgramWithLogExtension) {
  std::string exe = ExeFileName();
  // If the path has no slash, rfind returns npos, npos + 1 wraps to 0, and the whole name is kept.
  std::string stem = exe.substr(exe.rfind('/') + 1);
  EXPECT_EQ(DebugLogFileName(), AppDir() + "/" + stem + ".log");  // test binary has no extension
}

TEST(DebugLog, AppendsOneStampedLinePerCall) {
  // Other test processes may log into the same file meanwhile: look for our lines by content.
  const std::string tag = std::to_string(getpid());
  const std::string before = ReadAll(DebugLogFileName());
  DebugLog("first \xD6\xD0\xCE\xC4 line " + tag);
  DebugLogFmt("order %s qty %d %s", "MO", 25, tag.c_str());
  const std::string after = ReadAll(DebugLogFileName());

  ASSERT_EQ(after.compare(0, before.size(), before), 0) << "earlier lines must be kept";
  const std::string added = after.substr(before.size());
  // Each match is anchored at the start of the added text or just after a newline, so a message in
  // the middle of a line would not count.
  const std::string stamp = "(^|\n)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d;";
  for (const std::string& message : {"first \xD6\xD0\xCE\xC4 line " + tag, "order MO qty 25 " + tag})
    EXPECT_TRUE(std::regex_search(added, std::regex(stamp + message + "\r\n"))) << added;
}

TEST(DebugLog, RedirectTakesTheLinesWhileItLives) {
  const std::string tag = "redirected " + std::to_string(getpid());
  const std::string before = ReadAll(DebugLogFileName());
  std::vector<std::string> taken;
  {
    const TDebugLogRedirect redirect([&](const std::string& Msg) { taken.push_back(Msg); });
    DebugLog(tag);
    DebugLogFmt("%s %d", tag.c_str(), 2);
  }
  // Redirected messages arrive in call order, without the stamp or the line end.
  EXPECT_EQ(taken, (std::vector<std::string>{tag, tag + " 2"}));
  // The search starts at the old file size, so it only finds text written during this test.
  EXPECT_EQ(ReadAll(DebugLogFileName()).find(tag, before.size()), std::string::npos);
  DebugLog(tag + " after");
  EXPECT_NE(ReadAll(DebugLogFileName()).find(tag + " after", before.size()), std::string::npos);
}

}  // namespace
