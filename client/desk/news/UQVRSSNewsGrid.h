// The market news tab: the feed's items by time and title, fetched when the main window starts
// the news and again every FetchInterval seconds; a double click shows an item in the detail
// window. A failed fetch keeps the rows of the last good one.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <string>
#include <vector>

#include "client/desk/grids/UQVColGrid.h"
#include "client/desk/news/URSSFeed.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class TFormNewsDetail;

class TQVRSSNewsGrid : public TQVColGrid {
  Q_OBJECT

 public:
  static constexpr int kFetchInterval = 901;  // seconds
  static constexpr int kTimeoutMs = 15000;

  explicit TQVRSSNewsGrid(QWidget* Parent = nullptr);
  ~TQVRSSNewsGrid() override;

  // The feed of a language (LanguageIndex 1 is simplified Chinese)
  // on NewsHost, "http://" assumed when it names no scheme; empty without a host.
  static QString FeedURLOf(const std::string& NewsHost, int LanguageIndex);

  QString FeedURL;
  int FetchInterval = kFetchInterval;  // seconds between fetches after the first

  // Fetches now and then every FetchInterval seconds.
  void StartNews();
  // Fetches now, as the trader asks; the next timed fetch comes a whole interval later.
  void FetchNow();
  // Interrupts a running download; its items are not listed.
  void StopFetch();
  bool Busy() const { return !Reply_.isNull(); }

  TFormNewsDetail* Detail() const { return Detail_; }

  void LoadTitles() override;
  void DataCellDblClick(int DataRow, int DataCol) override;

 private:
  void Fetch();
  void ReplyReadyRead();
  void ReplyFinished();
  void Fill(std::vector<TRSSItem> Items);

  QNetworkAccessManager* Net_;
  QTimer* Timer_;
  QPointer<QNetworkReply> Reply_;
  QByteArray Feed_;
  bool Oversized_ = false;
  // The listed items, copied at the fill: a double click never reads a download in progress.
  std::vector<TRSSItem> Items_;
  TFormNewsDetail* Detail_ = nullptr;
  QString DetailCaption_;  // empty until LoadTitles: the window keeps its built-in caption
};
