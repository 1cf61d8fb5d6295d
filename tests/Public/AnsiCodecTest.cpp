#include "Public/AnsiCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(AnsiCodec, ConvertsChineseTextBothWays) {
  // GBK bytes from an independent encoder (Python's gbk codec).
  struct Case { std::string utf8; std::string gbk; };
  const Case cases[] = {
      {"", ""},
      {"EUR/USD 1.08345", "EUR/USD 1.08345"},
      {"\xE4\xB8\xAD\xE6\x96\x87\xE6\x8A\xA5\xE4\xBB\xB7 EUR/USD \xE5\x8D\x96\xE5\x87\xBA",  // 中文报价 EUR/USD 卖出
       "\xD6\xD0\xCE\xC4\xB1\xA8\xBC\xDB EUR/USD \xC2\xF4\xB3\xF6"},
      {"\xE2\x82\xAC", "\x80"},  // the euro sign of code page 936
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
  }
}

TEST(AnsiCodec, EveryDefinedDoubleByteCharacterRoundTrips) {
  int defined = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = GbkToUtf8(gbk);
      if (utf8.find(kReplacement) != std::string::npos) continue;
      ++defined;
      ASSERT_EQ(Utf8ToGbk(utf8), gbk) << std::hex << lead << " " << trail;
    }
  }
  EXPECT_GE(defined, 21000);  // GBK defines about 21,900 double-byte characters
}

TEST(AnsiCodec, InvalidGbkBytesBecomeReplacementCharacters) {
  struct Case { std::string gbk; std::string utf8; };
  const Case cases[] = {
      {"\xD6", kReplacement},                                                    // lead byte cut off
      {"A\xFF" "B", "A" + kReplacement + "B"},                                   // never a lead byte
      {"\xD6\xD0\xFF\xCE\xC4", "\xE4\xB8\xAD" + kReplacement + "\xE6\x96\x87"},  // between characters
      {"\x81\x30z", kReplacement + "0z"},                                        // bad trail byte is kept
  };
  for (const Case& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
}

TEST(AnsiCodec, TextGbkCannotHoldBecomesQuestionMarks) {
  struct Case { std::string utf8; std::string gbk; };
  const Case cases[] = {
      {"a\xFF" "b", "a?b"},                               // not UTF-8 at all
      {"\xE4\xB8", "??"},                                 // a character cut short
      {"\xC0\xAF", "??"},                                 // overlong form
      {"\xF0\x9F\x98\x80!", "?!"},                        // an emoji: one mark for the whole character
      {"\xED\x95\x9C\xE4\xB8\xAD", "?\xD6\xD0"},          // Hangul then 中
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
}

TEST(AnsiCodec, RecognisesWellFormedUtf8) {
  struct Case { std::string s; bool valid; };
  const Case cases[] = {
      {"", true},
      {"EUR/USD", true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xD6\xD0\xCE\xC4", false},      // GBK
      {"\xE4\xB8", false},                // cut short
      {"\xC0\xAF", false},                // overlong '/'
      {"\xE0\x80\xAF", false},           // overlong '/'
      {"\xED\xA0\x80", false},           // surrogate
      {"\xF4\x90\x80\x80", false},      // above U+10FFFF
      {"\xE4\xB8\xAD\x80", false},      // stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.s), c.valid) << c.s;
}

}  // namespace
