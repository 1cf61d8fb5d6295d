// News feeds as a server might send them: any bytes parse or are refused without touching the
// caller's items; a refused feed leaves them as they were; every item's date lists as
// "yyyy.mm.dd" with or without " hh:nn", and no listed title is longer than the item's own.
// Every description, and the bytes themselves taken as one, reach the detail window within its
// bounds and without a table.
#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <vector>

#include "client/desk/news/UNewsHtml.h"
#include "client/desk/news/URSSFeed.h"

namespace {

bool Digits(const QString& Text, qsizetype From, qsizetype Count) {
  for (qsizetype I = From; I < From + Count; ++I)
    if (!Text[I].isDigit()) return false;
  return true;
}

// "yyyy.mm.dd" or "yyyy.mm.dd hh:nn".
bool IsListedDate(const QString& Text) {
  if (Text.size() != 10 && Text.size() != 16) return false;
  if (!Digits(Text, 0, 4) || Text[4] != u'.' || !Digits(Text, 5, 2) || Text[7] != u'.' || !Digits(Text, 8, 2))
    return false;
  return Text.size() == 10 || (Text[10] == u' ' && Digits(Text, 11, 2) && Text[13] == u':' && Digits(Text, 14, 2));
}

void CheckListing(const QString& PubDate, const QString& Title) {
  if (!IsListedDate(NewsDateText(PubDate))) std::abort();
  if (NewsTitleText(Title).size() > Title.size()) std::abort();
}

// Past the length bound only the mark of the cut and the end tags of what is open may follow.
void CheckShown(const QString& Description) {
  const QString Shown = SafeNewsHtml(Description);
  if (Shown.size() > kMaxNewsHtmlLength + 1 + kMaxNewsNesting * qsizetype(sizeof("</strong>"))) std::abort();
  if (Shown.contains(QStringLiteral("<table"), Qt::CaseInsensitive)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QByteArray Document(reinterpret_cast<const char*>(Data), qsizetype(Size));
  const QString Sentinel = QStringLiteral("kept");
  std::vector<TRSSItem> Items{TRSSItem{Sentinel, {}, {}, {}}};
  if (ParseRSS(Document, Items)) {
    for (const TRSSItem& Item : Items) {
      CheckListing(Item.PubDate, Item.Title);
      CheckShown(Item.Description);
    }
  } else if (Items.size() != 1 || Items[0].Title != Sentinel) {
    std::abort();
  }
  // The same bytes as a bare date and title.
  const QString Text = QString::fromUtf8(Document.left(256));
  CheckListing(Text, Text);
  CheckShown(QString::fromUtf8(Document));
  return 0;
}
