#include "client/desk/news/UQVRSSNewsGrid.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>

#include "Public/DebugLog.h"
#include "client/desk/base/UDeskPictures.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/news/UFormNewsDetail.h"

namespace {

enum TColumn { colDate, colTitle, kColumns };

constexpr const char* kDefaultTitle[] = {"时间", "标题"};
static_assert(std::size(kDefaultTitle) == kColumns, "a title for every column");

}  // namespace

TQVRSSNewsGrid::TQVRSSNewsGrid(QWidget* Parent)
    : TQVColGrid("TQVRSSNewsGrid", Parent), Net_(new QNetworkAccessManager(this)), Timer_(new QTimer(this)) {
  SetDataColCount(kColumns);
  SetColumnWidths({100, 400});
  for (int c = 0; c < kColumns; ++c) {
    SetColumnAlignment(c, Qt::AlignLeft);
    SetTitleAlignment(c, Qt::AlignHCenter);
  }
  resize(ColumnsWidth(2), height());
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(Timer_, &QTimer::timeout, this, &TQVRSSNewsGrid::Fetch);
}

// The reply belongs to the network manager, a child of the grid; stopping it first keeps its
// signals from reaching a grid half torn down.
TQVRSSNewsGrid::~TQVRSSNewsGrid() {
  Timer_->stop();
  StopFetch();
}

QString TQVRSSNewsGrid::FeedURLOf(const std::string& NewsHost, int LanguageIndex) {
  QString host = QString::fromStdString(NewsHost).trimmed();
  if (host.isEmpty()) return {};
  while (host.endsWith(u'/')) host.chop(1);
  if (!host.contains(u"://")) host.prepend(u"http://");
  return host + QLatin1String(LanguageIndex == 1 ? "/CHS/news/content/xml/rss.xml" : "/EN/news/content/xml/rss.xml");
}

// The detail window's caption is looked up with the titles, so that a run that harvests the
// texts asks for it before any item is opened.
void TQVRSSNewsGrid::LoadTitles() {
  LoadTitlesFrom(kDefaultTitle);
  DetailCaption_ = GbkToQString(OwnText("DetailCaption", QStringToGbk(QStringLiteral("市场新闻"))));
}

void TQVRSSNewsGrid::StartNews() {
  // A day at most: the timer counts milliseconds in an int.
  Timer_->start(std::clamp(FetchInterval, 1, 24 * 3600) * 1000);
  Fetch();
}

void TQVRSSNewsGrid::FetchNow() {
  if (Timer_->isActive()) Timer_->start();
  Fetch();
}

void TQVRSSNewsGrid::StopFetch() {
  if (Busy()) Reply_->abort();
}

// A fetch never starts while another runs: the fill of one download cannot meet the next.
void TQVRSSNewsGrid::Fetch() {
  if (FeedURL.isEmpty() || Busy()) return;
  QNetworkRequest Request{QUrl(FeedURL)};
  Request.setTransferTimeout(kTimeoutMs);
  Feed_.clear();
  Oversized_ = false;
  Reply_ = Net_->get(Request);
  connect(Reply_, &QNetworkReply::readyRead, this, &TQVRSSNewsGrid::ReplyReadyRead);
  connect(Reply_, &QNetworkReply::finished, this, &TQVRSSNewsGrid::ReplyFinished);
}

// The feed is taken as it arrives, never more than the limit and one byte: a server that does
// not stop sending is cut off instead of filling the memory.
void TQVRSSNewsGrid::ReplyReadyRead() {
  if (!Reply_ || Oversized_) return;
  Feed_ += Reply_->read(kMaxFeedBytes + 1 - Feed_.size());
  if (Feed_.size() <= kMaxFeedBytes) return;
  Oversized_ = true;
  Reply_->abort();
}

void TQVRSSNewsGrid::ReplyFinished() {
  ReplyReadyRead();
  QNetworkReply* Reply = Reply_.data();
  Reply_.clear();
  if (!Reply) return;
  Reply->deleteLater();
  std::vector<TRSSItem> Items;
  if (Oversized_)
    DebugLogFmt("News: the feed is larger than %lld bytes", static_cast<long long>(kMaxFeedBytes));
  else if (Reply->error() != QNetworkReply::NoError)
    DebugLog("News: " + Reply->errorString().toStdString());
  else if (!ParseRSS(Feed_, Items))
    DebugLog("News: the feed is not an RSS document");
  else
    Fill(std::move(Items));
  Feed_.clear();
}

void TQVRSSNewsGrid::Fill(std::vector<TRSSItem> Items) {
  Items_ = std::move(Items);
  const QPixmap Icon = DeskPicture(QStringLiteral("NEWS"));
  ClearRows();
  SetDataRowCount(int(Items_.size()));
  for (int Row = 0; Row < int(Items_.size()); ++Row) {
    const TRSSItem& Item = Items_[size_t(Row)];
    SetDataCell(colDate, Row, NewsDateText(Item.PubDate));
    SetDataCell(colTitle, Row, NewsTitleText(Item.Title));
    SetDataCellPicture(colDate, Row, Icon);
  }
  FitColumnToCells(colDate);
}

void TQVRSSNewsGrid::DataCellDblClick(int DataRow, int) {
  if (DataRow < 0 || DataRow >= int(Items_.size())) return;
  if (!Detail_) {
    Detail_ = new TFormNewsDetail(this);
    if (!DetailCaption_.isEmpty()) Detail_->setWindowTitle(DetailCaption_);
  }
  Detail_->ShowNews(GetDataCell(colDate, DataRow), GetDataCell(colTitle, DataRow),
                    Items_[size_t(DataRow)].Description);
}
