// The news tab's grid and detail window against feeds served over HTTP by a stock web server
// on loopback.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTest>
#include <iterator>

#include "DeskSim.h"
#include "LoopbackHttpServer.h"
#include "client/desk/UDeskSkin.h"
#include "client/desk/UFormNewsDetail.h"
#include "client/desk/UQVRSSNewsGrid.h"

namespace {

const QString kEnglishPath = "/EN/news/content/xml/rss.xml";

struct TFeedItem {
  const char* Title;
  const char* PubDate;
  const char* Description;
  const char* Date;   // as listed
  const char* Shown;  // the title as listed
};

// Real-shaped items with the listing's edge cases.
const TFeedItem kItems[] = {
    {"DJ Gold climbs on a softer dollar", "March 5, 2013 14:20:00", "<p>Gold <b>climbs</b>.</p>",
     "2013.03.05 14:20", "Gold climbs on a softer dollar"},
    {"US DJ minutes due", "january 17, 2014 08:05:00", "<p>Minutes.</p>", "2014.01.17 08:05",
     "minutes due"},
    {"Fed DJ rate path", "April 1, 2014 10:00", "<p>Rates.</p>", "2014.04.01 10:00", "Fed DJ rate path"},
    {"Euro DJ index edges up", "JUNE 30, 2012 23:59:59", "<p>Euro.</p>", "2012.06.30 23:59",
     "Euro DJ index edges up"},
    {"Oil steadies", "Smarch 5, 2013 14:20:00", "<p>Oil.</p>", "2013.01.05 14:20", "Oil steadies"},
    {"Silver slips", "March 5,", "<p>Silver.</p>", "2011.03.05", "Silver slips"},
    {"黄金 \xF0\x9F\x93\x88 走高", "February 30, 2016 7:3:00", "<p>黄金。</p>", "2016.02.01 07:03", "黄金 ? 走高"},
};

QByteArray Escaped(const char* Text) { return QString::fromUtf8(Text).toHtmlEscaped().toUtf8(); }

QByteArray Feed(const TFeedItem* Items, int Count) {
  QByteArray Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                   "<title>Market News</title><link>http://127.0.0.1/</link><description>x</description>\n";
  for (int I = 0; I < Count; ++I)
    Xml += "<item><title>" + Escaped(Items[I].Title) + "</title><link>http://127.0.0.1/news/" +
           QByteArray::number(I) + "</link><description>" + Escaped(Items[I].Description) +
           "</description><pubDate>" + Items[I].PubDate + "</pubDate></item>\n";
  return Xml + "</channel></rss>\n";
}

constexpr int kItemCount = int(std::size(kItems));

// As a hand does it: a view takes a double click only on what the first press hit.
void DoubleClick(QWidget* Widget, QPoint At) {
  QTest::mouseClick(Widget, Qt::LeftButton, {}, At);
  QTest::mouseDClick(Widget, Qt::LeftButton, {}, At);
}

class NewsGrid : public testing::Test {
 protected:
  static void SetUpTestSuite() { ApplyDeskSkin(*qApp); }

  void Publish(const QString& Path, const QByteArray& Bytes) const {
    const QString File = Root_.path() + Path;
    QDir().mkpath(QFileInfo(File).path());
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Bytes);
  }

  void Serve(int Port = 0) {
    Port_ = Server_.Start(Root_.path(), Port);
    ASSERT_GT(Port_, 0) << "the web server did not start";
  }

  void StartGrid(int Language = 0, int IntervalSeconds = TQVRSSNewsGrid::kFetchInterval) {
    Grid_.FeedURL = TQVRSSNewsGrid::FeedURLOf("127.0.0.1:" + std::to_string(Port_), Language);
    Grid_.FetchInterval = IntervalSeconds;
    Grid_.resize(520, 260);
    Grid_.show();
    Grid_.StartNews();
  }

  // Waits until the server has answered Count requests for the feed and the grid has taken
  // the last answer in.
  bool Fetched(int Count) {
    return WaitFor([&] { return Server_.Requests(kEnglishPath) >= Count && !Grid_.Busy(); });
  }

  QTemporaryDir Root_;
  THttpServer Server_;
  int Port_ = 0;
  TQVRSSNewsGrid Grid_;
};

TEST_F(NewsGrid, FeedAddressFollowsTheLanguageOnTheConfiguredHost) {
  struct Case {
    const char* Host;
    int Language;
    const char* Url;
  } Cases[] = {
      {"127.0.0.1:8080", 1, "http://127.0.0.1:8080/CHS/news/content/xml/rss.xml"},
      {"http://news.example.com/", 0, "http://news.example.com/EN/news/content/xml/rss.xml"},
      {"https://news.example.com", 2, "https://news.example.com/EN/news/content/xml/rss.xml"},
      {"", 1, ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(TQVRSSNewsGrid::FeedURLOf(C.Host, C.Language), C.Url) << C.Host;

  // Without an address nothing is fetched.
  Grid_.StartNews();
  EXPECT_FALSE(Grid_.Busy());
  EXPECT_EQ(Grid_.DataRowCount(), 0);
}


TEST_F(NewsGrid, ListsTheItemsWithTheirDatesAndTitlesAndShowsOneOnDoubleClick) {
  Publish(kEnglishPath, Feed(kItems, kItemCount));
  Publish("/CHS/news/content/xml/rss.xml", Feed(kItems, 1));
  Serve();
  Grid_.ApplyLook();
  Grid_.LoadTitles();
  StartGrid();
  ASSERT_TRUE(WaitFor([&] { return Grid_.DataRowCount() == kItemCount; }));
  EXPECT_EQ(Grid_.ColumnTitle(0), QStringLiteral("时间"));
  EXPECT_EQ(Grid_.ColumnTitle(1), QStringLiteral("标题"));
  for (int Row = 0; Row < kItemCount; ++Row) {
    EXPECT_EQ(Grid_.GetDataCell(0, Row), QString::fromUtf8(kItems[Row].Date)) << kItems[Row].PubDate;
    EXPECT_EQ(Grid_.GetDataCell(1, Row), QString::fromUtf8(kItems[Row].Shown)) << kItems[Row].Title;
  }
  SaveScreenshot(&Grid_, "news_grid");

  // Any cell of a data row opens the item.
  const QModelIndex Cell = Grid_.model()->index(0, 0);
  DoubleClick(Grid_.viewport(), Grid_.visualRect(Cell).center());
  TFormNewsDetail* Detail = Grid_.Detail();
  ASSERT_NE(Detail, nullptr);
  EXPECT_TRUE(Detail->isVisible());
  EXPECT_EQ(Detail->lblTitle->text(), QStringLiteral("2013.03.05 14:20  Gold climbs on a softer dollar"));
  EXPECT_EQ(Detail->HtmlViewer->toPlainText(), QStringLiteral("Gold climbs."));
  SaveScreenshot(Detail, "news_detail");

  // A double click in the text puts the window away; it is kept for the next item.
  DoubleClick(Detail->HtmlViewer->viewport(), QPoint(20, 20));
  EXPECT_FALSE(Detail->isVisible());
  Grid_.DataCellDblClick(6, 1);
  EXPECT_EQ(Grid_.Detail(), Detail);
  EXPECT_EQ(Detail->lblTitle->text(), QStringLiteral("2016.02.01 07:03  黄金 ? 走高"));
  Detail->close();

  // Simplified Chinese reads the other feed.
  TQVRSSNewsGrid Chinese;
  Chinese.SetDataColCount(2);
  Chinese.FeedURL = TQVRSSNewsGrid::FeedURLOf("127.0.0.1:" + std::to_string(Port_), 1);
  Chinese.StartNews();
  EXPECT_TRUE(WaitFor([&] { return Chinese.DataRowCount() == 1; }));
}

TEST_F(NewsGrid, ServerDownAtFirstFillsTheGridAtTheNextAttempt) {
  Publish(kEnglishPath, Feed(kItems, kItemCount));
  {
    QTcpServer Probe;  // a port where nothing listens yet
    ASSERT_TRUE(Probe.listen(QHostAddress::LocalHost));
    Port_ = Probe.serverPort();
  }
  StartGrid(0, 1);
  ASSERT_TRUE(WaitFor([&] { return !Grid_.Busy(); }));
  EXPECT_EQ(Grid_.DataRowCount(), 0);
  Serve(Port_);
  EXPECT_TRUE(WaitFor([&] { return Grid_.DataRowCount() == kItemCount; }));
}

TEST_F(NewsGrid, FailedFetchKeepsTheRowsOfTheLastGoodOne) {
  Publish(kEnglishPath, Feed(kItems, 2));
  Serve();
  StartGrid(0, 1);
  ASSERT_TRUE(WaitFor([&] { return Grid_.DataRowCount() == 2; }));

  // Valid in every other way, but beyond the size a feed may have.
  std::vector<TFeedItem> Many(kMaxFeedBytes / 150 + 1, kItems[3]);
  const QByteArray Huge = Feed(Many.data(), int(Many.size()));
  ASSERT_GT(Huge.size(), kMaxFeedBytes);
  const QByteArray Good = Feed(kItems, kItemCount);
  struct Case {
    const char* What;
    QByteArray Bytes;
  } Cases[] = {
      {"cut short", Good.left(Good.size() / 2)},
      {"not a feed", "<html><body>Service unavailable</body></html>"},
      {"too large", Huge},
      {"gone", {}},
  };
  for (const Case& C : Cases) {
    if (C.Bytes.isEmpty())
      QFile::remove(Root_.path() + kEnglishPath);
    else
      Publish(kEnglishPath, C.Bytes);
    // The request under way may have been answered from the previous file: wait for the next.
    ASSERT_TRUE(Fetched(Server_.Requests(kEnglishPath) + 2)) << C.What;
    EXPECT_EQ(Grid_.DataRowCount(), 2) << C.What;
    EXPECT_EQ(Grid_.GetDataCell(1, 1), QStringLiteral("minutes due")) << C.What;
  }
  Publish(kEnglishPath, Good);
  EXPECT_TRUE(WaitFor([&] { return Grid_.DataRowCount() == kItemCount; }));
}

TEST(NewsDetail, LoadsNoPictureOrStyleSheetTheItemNames) {
  QTemporaryDir Root;
  QImage Picture(8, 8, QImage::Format_RGB32);
  Picture.fill(Qt::red);
  const QString Local = Root.filePath("pic.png");
  ASSERT_TRUE(Picture.save(Local));
  THttpServer Server;
  const int Port = Server.Start(Root.path());
  ASSERT_GT(Port, 0);
  const QString Remote = QStringLiteral("http://127.0.0.1:%1/pic.png").arg(Port);
  const QString LocalUrl = QUrl::fromLocalFile(Local).toString();

  TFormNewsDetail Detail;
  Detail.ShowNews("2013.03.05 14:20", "Pictures",
                  QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><p>Text</p><img src=\"%1\"><img src=\"%2\">"
                                 "<script>document.write('ran')</script>")
                      .arg(Remote, LocalUrl));
  QTextDocument* Document = Detail.HtmlViewer->document();
  for (const QString& Url : {Remote, LocalUrl})
    EXPECT_TRUE(Document->resource(QTextDocument::ImageResource, QUrl(Url)).isNull()) << Url.toStdString();
  EXPECT_FALSE(Detail.HtmlViewer->toPlainText().contains("ran"));
  QTest::qWait(300);
  EXPECT_EQ(Server.Requests("/pic.png"), 0);
}

}  // namespace
