// The market news feed as the news grid lists it: an RSS 2.0 document read into its items, and
// the rules that turn an item's publication date and title into the grid's texts. No I/O here:
// the grid downloads, these functions only read bytes and strings.
#pragma once

#include <QString>
#include <vector>

class QByteArray;

struct TRSSItem {
  QString Title;
  QString Link;
  QString Description;  // HTML
  QString PubDate;
};

// A feed larger than this is refused before it is parsed, however it arrives.
constexpr qint64 kMaxFeedBytes = 2 * 1024 * 1024;

// The items of the document's channel in feed order. False, with Items untouched, when the
// document is larger than kMaxFeedBytes, is not well-formed XML or is not an "rss" document.
bool ParseRSS(const QByteArray& Document, std::vector<TRSSItem>& Items);

// "Month day, year hh:nn:ss" as "yyyy.mm.dd hh:nn". An unknown month reads as January, a missing
// or impossible day as 1, a missing year as 2011; without a readable time only the date is shown.
QString NewsDateText(const QString& PubDate);

// The title as the terminal's code page holds it (characters it lacks become '?'), without a
// leading "DJ" tag: a "DJ" standing as a word within the first four characters goes with
// everything before it and the blank after it; a "DJ" inside a word ("USDJPY") stays.
QString NewsTitleText(const QString& Title);
