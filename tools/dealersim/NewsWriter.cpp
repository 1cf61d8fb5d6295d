/*
 * Builds two RSS files from the same quotes, one per entry of kFeeds. Each entry supplies the
 * feed's path and channel text plus two functions that word one item. WriteFeed writes the XML
 * through a QSaveFile, and WriteNewsFeeds writes both feeds and reports whether both succeeded.
 */
#include "tools/dealersim/NewsWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <ctime>

namespace dealersim {

const char* const kChineseFeedPath = "CHS/news/content/xml/rss.xml";
const char* const kEnglishFeedPath = "EN/news/content/xml/rss.xml";

namespace {

// Items are spaced this many seconds apart going back in time: item 0 is dated Now, item 2 is
// dated Now - 2400.
constexpr int64_t kItemSpacing = 20 * 60;

// One feed's fixed text and item wording; the item functions get a quote and return XML-ready
// text.
struct TFeedText {
  const char* Path;
  const char* Title;
  const char* Description;
  QString (*ItemTitle)(const TNewsQuote&);
  QString (*ItemBody)(const TNewsQuote&);
};

// Fixed-point with the product's digits: a Bid of 1.30512 with Digit 4 gives "1.3051".
QString Price(const TNewsQuote& q) { return QString::number(q.Bid, 'f', q.Digit); }

QString EnglishTitle(const TNewsQuote& q) {
  // The sign of Change picks the verb; a Change of exactly 0 reads as holding steady.
  const char* move = q.Change > 0 ? "edges higher to" : q.Change < 0 ? "slips to" : "holds steady at";
  return QString("%1 %2 %3").arg(QString::fromStdString(q.Symbol), move, Price(q));
}

QString EnglishBody(const TNewsQuote& q) {
  return QString("<p>%1 trades at %2 as dealers weigh the latest data. Support and resistance "
                 "levels remain in focus for the session ahead.</p>")
      .arg(QString::fromStdString(q.Symbol), Price(q));
}

QString ChineseTitle(const TNewsQuote& q) {
  const char* move = q.Change > 0 ? "小幅走高至" : q.Change < 0 ? "回落至" : "持稳于";
  // Uses the display name rather than the symbol and joins the parts without spaces.
  return QString::fromUtf8(q.NameUtf8) + QString::fromUtf8(move) + Price(q);
}

QString ChineseBody(const TNewsQuote& q) {
  return QString::fromUtf8("<p>%1报%2，市场关注稍后公布的经济数据，短线支撑与阻力位依然是交易焦点。</p>")
      .arg(QString::fromUtf8(q.NameUtf8), Price(q));
}

// Both feeds are written in this order on every call.
const TFeedText kFeeds[] = {
    {kChineseFeedPath, "市场新闻", "模拟交易商的市场快讯", ChineseTitle, ChineseBody},
    {kEnglishFeedPath, "Market News", "Market briefs from the practice dealer", EnglishTitle, EnglishBody},
};

bool WriteFeed(const std::string& Dir, const TFeedText& Feed, const std::vector<TNewsQuote>& Quotes, int64_t Now) {
  const QString path = QDir(QString::fromStdString(Dir)).filePath(Feed.Path);
  // mkpath creates missing parent folders under Dir; failing that, nothing is written.
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  // Replaced whole: a reader in the middle of a rewrite still gets the previous feed.
  QSaveFile file(path);
  // On an early return the QSaveFile is discarded, and any existing feed file stays untouched.
  if (!file.open(QIODevice::WriteOnly)) return false;
  QXmlStreamWriter xml(&file);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("rss");
  xml.writeAttribute("version", "2.0");
  xml.writeStartElement("channel");
  xml.writeTextElement("title", QString::fromUtf8(Feed.Title));
  xml.writeTextElement("link", "http://127.0.0.1/");
  xml.writeTextElement("description", QString::fromUtf8(Feed.Description));
  for (std::size_t i = 0; i < Quotes.size(); ++i) {
    xml.writeStartElement("item");
    xml.writeTextElement("title", Feed.ItemTitle(Quotes[i]));
    // Links number the items from 1.
    xml.writeTextElement("link", QString("http://127.0.0.1/news/%1").arg(i + 1));
    xml.writeTextElement("description", Feed.ItemBody(Quotes[i]));
    xml.writeTextElement("pubDate", QString::fromStdString(NewsDate(Now - int64_t(i) * kItemSpacing)));
    xml.writeEndElement();
  }
  xml.writeEndDocument();
  // commit replaces the file only when the XML writer saw no error and the temporary file was
  // completed.
  return !xml.hasError() && file.commit();
}

}  // namespace

// gmtime_r fills UTC fields. The day is not zero-padded while the time fields are, so day 5 at
// 14:20 gives "... 5, ... 14:20:00".
std::string NewsDate(int64_t Seconds) {
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  const std::time_t t = std::time_t(Seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%s %d, %d %02d:%02d:%02d", months[tm.tm_mon], tm.tm_mday, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

bool WriteNewsFeeds(const std::string& Dir, const std::vector<TNewsQuote>& Quotes, int64_t Now) {
  bool ok = true;
  // The call comes before && so the second feed is still written after the first fails.
  for (const TFeedText& feed : kFeeds) ok = WriteFeed(Dir, feed, Quotes, Now) && ok;
  return ok;
}

}  // namespace dealersim
