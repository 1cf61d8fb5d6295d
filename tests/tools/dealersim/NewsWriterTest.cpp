/*
 * Checks the news writer: NewsDate turns a UTC second count into the date text the feeds carry,
 * and WriteNewsFeeds must fill both feed files with one item per quote, in quote order. ReadFeed
 * parses a written feed back into the title, description and publication-date text of each item,
 * so the checks run on what an XML reader sees.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <ctime>

#include "tools/dealersim/NewsWriter.h"

using namespace dealersim;

namespace {

// The text of one feed item as ReadFeed collected it: each field joins every non-whitespace text
// chunk found under the element of that name.
struct TItem {
  QString Title, Description, PubDate;
};

std::vector<TItem> ReadFeed(const QString& Path) {
  QFile file(Path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Path.toStdString();
  QXmlStreamReader xml(&file);
  std::vector<TItem> items;
  QString field;
  while (!xml.atEnd()) {
    xml.readNext();
    // An item element opens a new record; from then on every start element, item included, names
    // the field that later text goes to, so text before the first item is dropped.
    if (xml.isStartElement() && xml.name() == QLatin1String("item")) items.emplace_back();
    if (xml.isStartElement() && !items.empty()) field = xml.name().toString();
    // Whitespace-only chunks are skipped so indentation between elements never lands in a field;
    // text may come in several chunks, hence the appending.
    if (xml.isCharacters() && !xml.isWhitespace() && !items.empty()) {
      if (field == "title") items.back().Title += xml.text();
      if (field == "description") items.back().Description += xml.text();
      if (field == "pubDate") items.back().PubDate += xml.text();
    }
  }
  // A parse error makes atEnd true and ends the loop early, so it is reported here rather than
  // read as fewer items.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return items;
}

}  // namespace

TEST(NewsWriter, PublicationDatesAreWrittenTheWayTheClientReadsThem) {
  std::tm tm{};
  tm.tm_year = 2013 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 20;
  // timegm reads tm as UTC, so the expected text holds in any local time zone; tm_mon counts from
  // 0 and tm_year from 1900.
  EXPECT_EQ(NewsDate(timegm(&tm)), "March 5, 2013 14:20:00");
}

TEST(NewsWriter, WritesBothFeedsWithOneItemPerQuote) {
  QTemporaryDir dir;
  const std::vector<TNewsQuote> quotes = {{"EURUSD", "欧元美元", 1.0842, 0.001, 4},
                                          {"XAUUSD", "黄金", 2031.45, -1.5, 2}};
  ASSERT_TRUE(WriteNewsFeeds(dir.path().toStdString(), quotes, 1362493200));
  struct Case {
    const char* Path;
    const char* FirstTitle;
  };
  // Both first titles come from the first quote: the Chinese one uses its second name, the English
  // one its symbol, each with the bid 1.0842.
  const Case cases[] = {{kChineseFeedPath, "欧元美元小幅走高至1.0842"}, {kEnglishFeedPath, "EURUSD edges higher to 1.0842"}};
  for (const Case& c : cases) {
    const std::vector<TItem> items = ReadFeed(QDir(dir.path()).filePath(c.Path));
    ASSERT_EQ(items.size(), quotes.size()) << c.Path;
    EXPECT_EQ(items[0].Title, QString::fromUtf8(c.FirstTitle)) << c.Path;
    EXPECT_TRUE(items[1].Title.contains("2031.45")) << c.Path;
    // The date must be NewsDate of the time passed to WriteNewsFeeds, not of the moment of
    // writing.
    EXPECT_EQ(items[0].PubDate, QString::fromStdString(NewsDate(1362493200))) << c.Path;
    EXPECT_TRUE(items[0].Description.startsWith("<p>")) << c.Path;
  }
}
