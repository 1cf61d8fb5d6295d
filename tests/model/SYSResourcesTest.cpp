/*
 * Tests the language resource table. Built-in texts answer when no language file loads, and
 * looking up an unknown key adds it with the caller's fallback. A saved file reloads sorted by
 * class and id, overrides the built-ins, and leaves the built-ins in place when it is unreadable.
 * The language index is read from the file name alone. Expected texts are written in UTF-8 and
 * passed through Utf8ToGbk before comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Public/AnsiCodec.h"
#include "client/model/USYSResources.h"

namespace fs = std::filesystem;

namespace {

struct ResourcesFixture : ::testing::Test {
  // Each test gets a directory named after itself, emptied first so that a file left by an earlier
  // run cannot be loaded. The destructor removes it again.
  ResourcesFixture() {
    dir = fs::temp_directory_path() /
          ("model-res-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ResourcesFixture() override { fs::remove_all(dir); }
  std::string File(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(ResourcesFixture, DefaultsAnswerWithoutALanguageFile) {
  TSYSResources res;
  res.FileName = File("Simplified.lng");
  // The file does not exist, so loading fails and only the built-in texts remain.
  EXPECT_FALSE(res.LoadFromFile());
  struct Case {
    const char* resId;
    const char* expectedUtf8;
  } cases[] = {
      {"20005", "密码错误,登录失败"},
      {"live", "真实账户"},
      {"ResSigoffSysConfirmMessage", "你确定退出 %s ?"},
      {"60007", "60007"},
      {"30015", "价格已发生改变,操作失败."},
      {"10002", "网络连接无效或操作超时"},
  };
  // The fallback passed here is never the expected answer. Built-in texts win, and "60007", which
  // has no built-in text, comes back as the id itself.
  for (const Case& c : cases)
    EXPECT_EQ(res.GetText("", c.resId, "Are you sure exit the %s ?"), Utf8ToGbk(c.expectedUtf8)) << c.resId;
  // The numeric id finds the same text as the string id "20005".
  EXPECT_EQ(res.GetTextById("", 20005, "x"), Utf8ToGbk("密码错误,登录失败"));
}

TEST_F(ResourcesFixture, LookupHarvestsAbsentKeys) {
  TSYSResources res;
  const int before = res.Count();
  EXPECT_EQ(res.GetText("frmLoginX", "btnOK", "OK"), "OK");
  // The second lookup differs only in letter case. It finds the entry the first one added, so its
  // fallback "Other" is ignored and only one entry is added.
  EXPECT_EQ(res.GetText("FRMLOGINX", "BTNOK", "Other"), "OK");
  EXPECT_EQ(res.Count(), before + 1);
  res.SetDefault("frmLoginX", "lblEmpty", false, "");
  EXPECT_EQ(res.GetText("frmLoginX", "lblEmpty", "fallback"), "") << "an empty text is still a text";
}

TEST_F(ResourcesFixture, LanguageFileOverridesDefaultsAndIsWrittenSorted) {
  TSYSResources writer;
  writer.FileName = File("English.lng");
  writer.SetDefault("", "LIVE", true, "Live account");
  // The two forms are looked up out of order. The sorted check after reloading shows that the save
  // puts them in order.
  writer.GetText("zForm", "Caption", "Z");
  writer.GetText("aForm", "Caption", "A");
  writer.SaveToFile();

  TSYSResources res;
  res.FileName = writer.FileName;
  ASSERT_TRUE(res.LoadFromFile());
  EXPECT_EQ(res.GetText("", "LIVE", "?"), "Live account");
  EXPECT_EQ(res.GetText("", "PRACTICE", "?"), Utf8ToGbk("模拟账户"));
  // Loading merges the file into the built-ins without duplicating keys, so both tables end with
  // the same count.
  EXPECT_EQ(res.Count(), writer.Count()) << "no default is added twice";
  // Each neighbouring pair must be ordered by ClassId, then by ResID within the same class.
  for (int i = 1; i < res.Count(); ++i) {
    const TResItem& a = *res.Items(i - 1);
    const TResItem& b = *res.Items(i);
    EXPECT_TRUE(a.ClassId < b.ClassId || (a.ClassId == b.ClassId && a.ResID < b.ResID))
        << a.ClassId << "/" << a.ResID << " before " << b.ClassId << "/" << b.ResID;
  }
  EXPECT_EQ(res.Items(res.Count() - 1)->ClassId, "zForm");
}

TEST_F(ResourcesFixture, BadLanguageFileKeepsTheDefaults) {
  { std::FILE* f = std::fopen(File("Traditional.lng").c_str(), "wb");
    // Writes bytes that do not form a table. The result of LoadFromFile is not checked, only that
    // the built-in text still answers afterwards.
    std::fputs("\xff\xff\xff\x7f garbage", f);
    std::fclose(f); }
  TSYSResources res;
  res.FileName = File("Traditional.lng");
  res.LoadFromFile();
  EXPECT_EQ(res.GetTextById("", 10001, "?"), Utf8ToGbk("未知的错误."));
}

TEST(Resources, LanguageIndexFromTheFileName) {
  struct Case {
    const char* fileName;
    int expected;
  } cases[] = {
      {"/opt/qmx/Simplified.lng", 1}, {"/opt/qmx/English.lng", 0},
      {"/opt/qmx/Traditional.lng", 2}, {"C:\\qmx\\English.lng", 0}, {"/opt/English/x.lng", 2},
  };
  // Only the last path component counts, whichever separator is used. English gives 0, Simplified
  // 1, and any other name 2, which is why "/opt/English/x.lng" gives 2.
  for (const Case& c : cases) {
    TSYSResources res;
    res.FileName = c.fileName;
    EXPECT_EQ(res.LanguageIndex(), c.expected) << c.fileName;
  }
}

}  // namespace
