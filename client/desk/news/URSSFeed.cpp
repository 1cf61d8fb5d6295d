#include "client/desk/news/URSSFeed.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <QXmlStreamReader>

#include "Public/AnsiCodec.h"

namespace {

constexpr int kDefaultYear = 2011;
// Markup nests a few levels inside a title or description; a feed nesting deeper is refused.
constexpr int kMaxTextDepth = 64;

// Reads the element the reader stands on; text inside child elements counts as its own. Token
// by token: the reader's own way of collecting it recurses once per nested element, and a feed of
// tens of thousands of them overflowed the stack at every login.
QString ElementText(QXmlStreamReader& Xml) {
  QString Text;
  int Depth = 1;
  while (Depth > 0 && !Xml.atEnd()) {
    switch (Xml.readNext()) {
      case QXmlStreamReader::StartElement:
        if (++Depth > kMaxTextDepth) {
          Xml.raiseError(QStringLiteral("elements nested deeper than %1").arg(kMaxTextDepth));
          return {};
        }
        break;
      case QXmlStreamReader::EndElement:
        --Depth;
        break;
      case QXmlStreamReader::Characters:
      case QXmlStreamReader::EntityReference:
        Text += Xml.text();
        break;
      default:
        break;
    }
  }
  return Text;
}

TRSSItem ReadItem(QXmlStreamReader& Xml) {
  TRSSItem item;
  while (Xml.readNextStartElement()) {
    const auto name = Xml.name();
    if (name == u"title")
      item.Title = ElementText(Xml);
    else if (name == u"link")
      item.Link = ElementText(Xml);
    else if (name == u"description")
      item.Description = ElementText(Xml);
    else if (name == u"pubDate")
      item.PubDate = ElementText(Xml);
    else
      Xml.skipCurrentElement();
  }
  return item;
}

void ReadChannel(QXmlStreamReader& Xml, std::vector<TRSSItem>& Items) {
  while (Xml.readNextStartElement()) {
    if (Xml.name() == u"item")
      Items.push_back(ReadItem(Xml));
    else
      Xml.skipCurrentElement();
  }
}

// The text before the first Sep, taken off Rest together with Sep; all of Rest when Sep does
// not occur.
QString TakeUntil(QString& Rest, QChar Sep) {
  const qsizetype at = Rest.indexOf(Sep);
  const QString part = at < 0 ? Rest : Rest.left(at);
  Rest = at < 0 ? QString() : Rest.mid(at + 1).trimmed();
  return part.trimmed();
}

int MonthOf(const QString& Name) {
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  for (int m = 0; m < 12; ++m)
    if (Name.compare(QLatin1String(months[m]), Qt::CaseInsensitive) == 0) return m + 1;
  return 1;
}

// Whether the Length characters at At form a word of their own: no letter or digit touches them.
// A symbol such as "USDJPY" holds "DJ" but is no tag.
bool StandsAlone(const QString& Text, qsizetype At, qsizetype Length) {
  const auto Joins = [&](qsizetype I) { return I >= 0 && I < Text.size() && Text[I].isLetterOrNumber(); };
  return !Joins(At - 1) && !Joins(At + Length);
}

int NumberOr(const QString& Text, int Low, int High, int Default) {
  bool ok = false;
  const int value = Text.toInt(&ok);
  return ok && value >= Low && value <= High ? value : Default;
}

}  // namespace

bool ParseRSS(const QByteArray& Document, std::vector<TRSSItem>& Items) {
  if (Document.size() > kMaxFeedBytes) return false;
  QXmlStreamReader xml(Document);
  if (!xml.readNextStartElement() || xml.name() != u"rss") return false;
  std::vector<TRSSItem> items;
  while (xml.readNextStartElement()) {
    if (xml.name() == u"channel")
      ReadChannel(xml, items);
    else
      xml.skipCurrentElement();
  }
  // Whatever follows the root must still be well-formed: a document cut short is refused whole.
  while (!xml.atEnd()) xml.readNext();
  if (xml.hasError()) return false;
  Items = std::move(items);
  return true;
}

QString NewsDateText(const QString& PubDate) {
  QString rest = PubDate.trimmed();
  const int month = MonthOf(TakeUntil(rest, u' '));
  const QString dayText = TakeUntil(rest, u',');
  const int year = NumberOr(TakeUntil(rest, u' '), 1, 9999, kDefaultYear);
  int day = NumberOr(dayText, 1, 31, 1);
  if (!QDate::isValid(year, month, day)) day = 1;
  const QString date = QDate(year, month, day).toString(u"yyyy.MM.dd");

  QTime time = QTime::fromString(rest, u"H:m:s");
  if (!time.isValid()) time = QTime::fromString(rest, u"H:m");
  return time.isValid() ? date + time.toString(u" HH:mm") : date;
}

QString NewsTitleText(const QString& Title) {
  QString text = QString::fromStdString(GbkToUtf8(Utf8ToGbk(Title.toStdString())));
  for (qsizetype tag = text.indexOf(u"DJ"); tag >= 0 && tag < 4; tag = text.indexOf(u"DJ", tag + 1)) {
    if (!StandsAlone(text, tag, 2)) continue;
    text.remove(0, tag + 2);
    if (text.startsWith(u' ')) text.remove(0, 1);
    break;
  }
  return text;
}
