/*
 * Checks that RtfToHtml turns RTF into HTML paragraphs, keeping bold and italic runs, line breaks,
 * tabs, escaped braces and backslashes, and hex-escaped, Unicode-escaped or raw GBK characters,
 * while font tables, colour tables and starred groups drop out. Input cut off mid-escape or
 * without its closing brace still yields the text read so far, with open runs closed.
 */
#include <gtest/gtest.h>

#include "Public/AnsiCodec.h"
#include "client/desk/base/URtfText.h"

TEST(RtfText, KeepsParagraphsAndRunsDropsTheRest) {
  struct Case {
    std::string Rtf;
    QString Html;
  };
  const Case Cases[] = {
      {"{\\rtf1 Hello\\par World}", "<p>Hello</p><p>World</p>"},
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0 Text}", "<p>Text</p>"},
      {"{\\rtf1{\\*\\generator Writer;}A\\b B\\b0 C}", "<p>A<b>B</b>C</p>"},
      {"{\\rtf1 {\\i x}y}", "<p><i>x</i>y</p>"},
      {"{\\rtf1 \\'c8\\'eb\\'ca\\'d0}", QStringLiteral("<p>入市</p>")},
      {"{\\rtf1\\uc1 \\u20837?\\u24066?}", QStringLiteral("<p>入市</p>")},
      {"{\\rtf1 a<b>&\\{\\}\\\\}", "<p>a&lt;b&gt;&amp;{}\\</p>"},
      {"{\\rtf1 line\\line next\\tab end", "<p>line<br>next&nbsp;&nbsp;&nbsp;&nbsp;end</p>"},
      {"{\\rtf1 cut\\'c", "<p>cut</p>"},
      {"{\\rtf1\\b bold", "<p><b>bold</b></p>"},
  };
  // The RTF source follows each failure, so a failing case is named by its input.
  for (const Case& C : Cases) EXPECT_EQ(RtfToHtml(C.Rtf), C.Html) << C.Rtf;
  // GBK bytes taken straight from the file, not escaped, decode too.
  EXPECT_EQ(RtfToHtml("{\\rtf1 " + Utf8ToGbk("协议") + "}"), QStringLiteral("<p>协议</p>"));
}
