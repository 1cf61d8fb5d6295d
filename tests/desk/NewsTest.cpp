// The news tab's grid and detail window against feeds served over HTTP by a stock web server
// on loopback.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTest>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <iterator>

#include "DeskSim.h"
#include "LoopbackHttpServer.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/news/UFormNewsDetail.h"
#include "client/desk/news/UNewsHtml.h"
#include "client/desk/news/UQVRSSNewsGrid.h"
#include "client/desk/news/URSSFeed.h"
#include "client/desk/main/UfrmBroadcastDlg.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

// The English feed's path on the server. A grid started with language 0 requests it, and the
// refresh and failure tests count the server's requests for it.
const QString kEnglishPath = "/EN/news/content/xml/rss.xml";

// One feed item as published (Title, PubDate, Description), together with the two cells the grid
// is expected to list for it.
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
    // A "DJ" inside a word is no tag.
    {"USDJPY holds steady", "May 2, 2014 09:15:00", "<p>Yen.</p>", "2014.05.02 09:15", "USDJPY holds steady"},
    {"DJIA opens higher", "May 2, 2014 15:30:00", "<p>Stocks.</p>", "2014.05.02 15:30", "DJIA opens higher"},
};

// HTML escaping makes a description's markup travel as escaped text inside its XML element rather
// than as child elements.
QByteArray Escaped(const char* Text) { return QString::fromUtf8(Text).toHtmlEscaped().toUtf8(); }

// Builds an RSS 2.0 document from the first Count items. Each link ends in the item's index, and
// PubDate goes in unescaped, so the odd dates reach the parser exactly as written.
QByteArray Feed(const TFeedItem* Items, int Count) {
  QByteArray Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                   "<title>Market News</title><link>http://127.0.0.1/</link><description>x</description>\n";
  for (int I = 0; I < Count; ++I)
    Xml += "<item><title>" + Escaped(Items[I].Title) + "</title><link>http://127.0.0.1/news/" +
           QByteArray::number(I) + "</link><description>" + Escaped(Items[I].Description) +
           "</description><pubDate>" + Items[I].PubDate + "</pubDate></item>\n";
  return Xml + "</channel></rss>\n";
}

// Nine items, so the listing tests expect nine rows.
constexpr int kItemCount = int(std::size(kItems));

// As a hand does it: a view takes a double click only on what the first press hit.
void DoubleClick(QWidget* Widget, QPoint At) {
  QTest::mouseClick(Widget, Qt::LeftButton, {}, At);
  QTest::mouseDClick(Widget, Qt::LeftButton, {}, At);
}

class NewsGrid : public testing::Test {
 protected:
  // The desk skin is applied to the application once for the whole suite, before any grid is
  // built.
  static void SetUpTestSuite() { ApplyDeskSkin(*qApp); }

  // Writes Bytes to Path under the temporary root and creates any missing folders. A failed open
  // stops only this helper, and the test then fails on its later checks.
  void Publish(const QString& Path, const QByteArray& Bytes) const {
    const QString File = Root_.path() + Path;
    QDir().mkpath(QFileInfo(File).path());
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Bytes);
  }

  // Port 0 lets the server pick a free port. Passing a known port brings the server up where a
  // grid is already pointed. Port_ keeps the answer for StartGrid.
  void Serve(int Port = 0) {
    Port_ = Server_.Start(Root_.path(), Port);
    ASSERT_GT(Port_, 0) << "the web server did not start";
  }

  // Must follow Serve, because the feed address is built from Port_. An interval of 1 second makes
  // the grid retry and refetch quickly in the failure tests.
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
    // Counting requests is not enough on its own: the server logs a request before the grid has
    // processed the reply, so Busy() must also have cleared.
    return WaitFor([&] { return Server_.Requests(kEnglishPath) >= Count && !Grid_.Busy(); });
  }

  // Members are destroyed in reverse order: the grid goes first, then the server, then the folder
  // it served.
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
  // Grid_ was given no FeedURL here, so StartNews leaves no request in flight and no rows.
  EXPECT_FALSE(Grid_.Busy());
  EXPECT_EQ(Grid_.DataRowCount(), 0);
}


TEST_F(NewsGrid, ListsTheItemsWithTheirDatesAndTitlesAndShowsOneOnDoubleClick) {
  Publish(kEnglishPath, Feed(kItems, kItemCount));
  // The Chinese path holds only the first item, so the second grid below shows which feed it read
  // by having a single row.
  Publish("/CHS/news/content/xml/rss.xml", Feed(kItems, 1));
  Serve();
  // Look and column titles are set before StartGrid, so the headers checked below are in place
  // when the rows arrive.
  Grid_.ApplyLook();
  Grid_.LoadTitles();
  StartGrid();
  ASSERT_TRUE(WaitFor([&] { return Grid_.DataRowCount() == kItemCount; }));
  EXPECT_EQ(Grid_.ColumnTitle(0), QStringLiteral("时间"));
  EXPECT_EQ(Grid_.ColumnTitle(1), QStringLiteral("标题"));
  for (int Row = 0; Row < kItemCount; ++Row) {
    // The date cell is the pubDate as year.month.day hour:minute. Per the data, an unknown month
    // lists as 01, an impossible day lists as 01, and single-digit hours and minutes gain a
    // leading zero.
    EXPECT_EQ(Grid_.GetDataCell(0, Row), QString::fromUtf8(kItems[Row].Date)) << kItems[Row].PubDate;
    EXPECT_EQ(Grid_.GetDataCell(1, Row), QString::fromUtf8(kItems[Row].Shown)) << kItems[Row].Title;
  }
  SaveScreenshot(&Grid_, "news_grid");

  // Any cell of a data row opens the item.
  const QModelIndex Cell = Grid_.model()->index(0, 0);
  // Row 0's first cell, clicked at the centre of its rectangle in viewport coordinates.
  DoubleClick(Grid_.viewport(), Grid_.visualRect(Cell).center());
  TFormNewsDetail* Detail = Grid_.Detail();
  ASSERT_NE(Detail, nullptr);
  EXPECT_TRUE(Detail->isVisible());
  // The label joins the listed date and the listed title with two spaces.
  EXPECT_EQ(Detail->lblTitle->text(), QStringLiteral("2013.03.05 14:20  Gold climbs on a softer dollar"));
  // The viewer shows the description's text without its markup.
  EXPECT_EQ(Detail->HtmlViewer->toPlainText(), QStringLiteral("Gold climbs."));
  SaveScreenshot(Detail, "news_detail");

  // A double click in the text puts the window away; it is kept for the next item.
  DoubleClick(Detail->HtmlViewer->viewport(), QPoint(20, 20));
  // The window is hidden, not destroyed, and the same pointer comes back for the next item below.
  EXPECT_FALSE(Detail->isVisible());
  // Opens the item at index 6, the one with the impossible date, as its expected title shows.
  Grid_.DataCellDblClick(6, 1);
  EXPECT_EQ(Grid_.Detail(), Detail);
  EXPECT_EQ(Detail->lblTitle->text(), QStringLiteral("2016.02.01 07:03  黄金 ? 走高"));
  Detail->close();

  // Simplified Chinese reads the other feed.
  TQVRSSNewsGrid Chinese;
  // This grid is never given titles, so only its column count is set before fetching.
  Chinese.SetDataColCount(2);
  // Language 1 selects the CHS path published above, which holds one item.
  Chinese.FeedURL = TQVRSSNewsGrid::FeedURLOf("127.0.0.1:" + std::to_string(Port_), 1);
  Chinese.StartNews();
  EXPECT_TRUE(WaitFor([&] { return Chinese.DataRowCount() == 1; }));
}

TEST_F(NewsGrid, RefreshFetchesAtOnce) {
  Publish(kEnglishPath, Feed(kItems, 2));
  Serve();
  StartGrid();
  ASSERT_TRUE(WaitFor([&] { return Grid_.DataRowCount() == 2; }));
  Publish(kEnglishPath, Feed(kItems, kItemCount));
  // Called after the republish, FetchNow requests at once instead of waiting out the default
  // interval.
  Grid_.FetchNow();
  EXPECT_TRUE(WaitFor([&] { return Grid_.DataRowCount() == kItemCount; }));
  // Exactly two requests, the first fill and this refresh, so the interval timer did not fire in
  // between.
  EXPECT_EQ(Server_.Requests(kEnglishPath), 2);
}

TEST_F(NewsGrid, ServerDownAtFirstFillsTheGridAtTheNextAttempt) {
  Publish(kEnglishPath, Feed(kItems, kItemCount));
  {
    // Listening on port 0 obtains a free loopback port. The probe closes at the end of this block,
    // so nothing listens on that port.
    QTcpServer Probe;  // a port where nothing listens yet
    ASSERT_TRUE(Probe.listen(QHostAddress::LocalHost));
    Port_ = Probe.serverPort();
  }
  // A one-second interval keeps the grid retrying while the address refuses connections.
  StartGrid(0, 1);
  ASSERT_TRUE(WaitFor([&] { return !Grid_.Busy(); }));
  EXPECT_EQ(Grid_.DataRowCount(), 0);
  // The web server takes the very port the grid already points at.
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
  // Four failures: a truncated document, an HTML page, an oversize feed, and a missing file, which
  // the server answers with an error status.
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
    // An empty Bytes stands for removing the file.
    if (C.Bytes.isEmpty())
      QFile::remove(Root_.path() + kEnglishPath);
    else
      Publish(kEnglishPath, C.Bytes);
    // The request under way may have been answered from the previous file: wait for the next.
    ASSERT_TRUE(Fetched(Server_.Requests(kEnglishPath) + 2)) << C.What;
    // The grid still shows the two rows of the last good fetch; row 1 is item 1, whose listed
    // title is "minutes due".
    EXPECT_EQ(Grid_.DataRowCount(), 2) << C.What;
    EXPECT_EQ(Grid_.GetDataCell(1, 1), QStringLiteral("minutes due")) << C.What;
  }
  Publish(kEnglishPath, Good);
  EXPECT_TRUE(WaitFor([&] { return Grid_.DataRowCount() == kItemCount; }));
}

// Markup inside a title counts as its text; a feed nesting elements tens of thousands deep in a
// title or a description is refused whole, without overflowing the stack.
TEST(NewsFeed, TextInsideNestedMarkupIsReadAndDeepNestingIsRefused) {
  // Title and Description are inserted raw, so their markup arrives as real child elements of the
  // XML.
  const auto Feed = [](const QByteArray& Title, const QByteArray& Description) {
    return "<rss><channel><item><title>" + Title + "</title><description>" + Description +
           "</description><pubDate>December 1, 2026 10:00:00</pubDate></item></channel></rss>";
  };
  std::vector<TRSSItem> Items;
  // Nested inline elements flatten to their text: "Gold <b>up</b> <i>a <u>little</u></i>" reads as
  // "Gold up a little".
  ASSERT_TRUE(ParseRSS(Feed("Gold <b>up</b> <i>a <u>little</u></i>", "<p>text</p>"), Items));
  ASSERT_EQ(Items.size(), 1u);
  EXPECT_EQ(Items[0].Title, "Gold up a little");
  EXPECT_EQ(Items[0].Description, "text");

  // 60000 nested b elements around one character, placed in the title in the first feed and in the
  // description in the second.
  const QByteArray Deep = QByteArray("<b>").repeated(60000) + "x" + QByteArray("</b>").repeated(60000);
  for (const QByteArray& Hostile : {Feed(Deep, "plain"), Feed("plain", Deep)}) {
    // A copy of the good result; a refused feed must leave it as it was.
    std::vector<TRSSItem> Kept = Items;
    EXPECT_FALSE(ParseRSS(Hostile, Kept));
    EXPECT_EQ(Kept.size(), 1u);  // the last good feed stays
  }
}

TEST(NewsDetail, LoadsNoPictureOrStyleSheetTheItemNames) {
  QTemporaryDir Root;
  // The same small picture is offered over HTTP and as a local file, so a load by either route
  // would be seen.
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
  // %1 fills both the stylesheet's href and the first image's src; %2 fills the second image's
  // src. The script would write "ran" if it were run.
  Detail.ShowNews("2013.03.05 14:20", "Pictures",
                  QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><p>Text</p><img src=\"%1\"><img src=\"%2\">"
                                 "<script>document.write('ran')</script>")
                      .arg(Remote, LocalUrl));
  QTextDocument* Document = Detail.HtmlViewer->document();
  for (const QString& Url : {Remote, LocalUrl})
    EXPECT_TRUE(Document->resource(QTextDocument::ImageResource, QUrl(Url)).isNull()) << Url.toStdString();
  EXPECT_FALSE(Detail.HtmlViewer->toPlainText().contains("ran"));
  // Gives any fetch the viewer might start time to reach the server before its log is read.
  QTest::qWait(300);
  EXPECT_EQ(Server.Requests("/pic.png"), 0);
}

// The simple markup of a description reaches the viewer as written; attributes, addresses other
// than web ones and every other element do not, their text does.
TEST(NewsDetail, SimpleMarkupIsKeptAndOnlyTheTextOfTheRest) {
  // Each pair is a description and the exact markup SafeNewsHtml must return. Kept elements come
  // out lowercase, with attributes dropped except an http or https href, which is trimmed.
  // Unclosed p and li elements close where the next one begins. Stray < and > are escaped, and a
  // trailing half tag is dropped. Head, style, script, comments and processing instructions are
  // dropped with their content.
  const std::pair<const char*, const char*> Cases[] = {
      {"<p>Gold <b>climbs</b>.</p>", "<p>Gold <b>climbs</b>.</p>"},
      {"<p>EURUSD <i>eases</i>, <u>see</u> <em>the</em> <strong>data</strong><br>Next</p>",
       "<p>EURUSD <i>eases</i>, <u>see</u> <em>the</em> <strong>data</strong><br>Next</p>"},
      {"<ul><li>One</li><li>Two</li></ul><ol><li>Three</li></ol>", "<ul><li>One</li><li>Two</li></ul><ol><li>Three</li></ol>"},
      {"<p>See <a href=\"https://news.example.com/a?x=1&amp;y=2\">the chart</a></p>",
       "<p>See <a href=\"https://news.example.com/a?x=1&amp;y=2\">the chart</a></p>"},
      {"<P ALIGN=center>Upper <B>case</B><BR/></P>", "<p>Upper <b>case</b><br></p>"},
      {"<p style=\"font-size:400px\" onclick=\"x()\">Styled</p>", "<p>Styled</p>"},
      {"<a href=' http://a.example.com/ '>web</a> <a href=\"javascript:alert(1)\">script</a> <a href=file:///etc/passwd>file</a>",
       "<a href=\"http://a.example.com/\">web</a> script file"},
      {"<p>One<p>Two<ul><li>A<li>B</ul>", "<p>One</p><p>Two<ul><li>A</li><li>B</li></ul></p>"},
      {"a < b & c > d</b>", "a &lt; b & c &gt; d"},
      {"<b>open <i>to the end", "<b>open <i>to the end</i></b>"},
      {"text <img src=\"x.png\"><span class=\"n\">more</span><font color=red>!</font>", "text more!"},
      {"<html><head><title>T</title><style>p {}</style></head><body>Body<script>document.write('ran')</script>"
       "<!-- <b>note</b> --><?php x ?></body></html>", "Body"},
      {"cut <b class=\"x", "cut "},
  };
  for (const auto& [Description, Shown] : Cases) EXPECT_EQ(SafeNewsHtml(Description), Shown) << Description;
}

// How deep the elements of Html nest; a line break counts as none.
int Nesting(const QString& Html) {
  // Only lowercase tag names are matched, which suffices because SafeNewsHtml's output is
  // lowercase. For "<p>a<b>b</b><br></p>" the depth goes 1, 2, 1, 0, so the result is 2.
  static const QRegularExpression Tag("<(/?)([a-z]+)[^>]*>");
  int Depth = 0;
  int Deepest = 0;
  for (auto M = Tag.globalMatch(Html); M.hasNext();) {
    const auto Match = M.next();
    if (Match.captured(2) == "br") continue;
    Depth += Match.captured(1).isEmpty() ? 1 : -1;
    Deepest = std::max(Deepest, Depth);
  }
  return Deepest;
}

// The lines a viewer shows for Html, blanks simplified and empty lines left out.
QStringList ShownLines(const QString& Html) {
  // A real QTextDocument lays out the markup as the viewer would, so the lines reflect what
  // reaches the screen.
  QTextDocument Document;
  Document.setHtml(Html);
  QStringList Lines;
  for (const QString& Line : Document.toPlainText().split(u'\n')) {
    if (!Line.simplified().isEmpty()) Lines << Line.simplified();
  }
  return Lines;
}

// Descriptions whose layout held the desk for seconds to minutes keep their text and reach the
// viewer without tables, nested a few levels at most.
TEST(NewsDetail, HostileDescriptionsKeepTheirTextWithoutTablesOrDeepNesting) {
  // Levels copies of Open, then one x, then Levels copies of Close.
  const auto Nested = [](const char* Open, const char* Close, int Levels) {
    return QString(Open).repeated(Levels) + "x" + QString(Close).repeated(Levels);
  };
  // Each case names its input and gives the lines a viewer should show: the cells of a table row
  // are expected on one line, and each row on its own line.
  struct Case {
    const char* What;
    QString Description;
    QStringList Lines;
  } Cases[] = {
      {"nested tables", Nested("<table><tr><td>", "</td></tr></table>", 300), {"x"}},
      {"cells and rows", "<table><tr><th>Gold</th><td>1950.20</td></tr><tr><td>Silver</td><td>23.10</td></tr></table>",
       {"Gold 1950.20", "Silver 23.10"}},
      {"nested lists", Nested("<ul><li>", "</li></ul>", 2000), {"x"}},
      {"nested divisions", Nested("<div><blockquote>", "</blockquote></div>", 2000), {"x"}},
      {"nested bold", Nested("<b>", "</b>", 60000), {"x"}},
      {"nested everything", Nested("<p><b><i><ul><li><a href=\"http://a.example.com/\"><table><tr><td>",
                                   "</td></tr></table></a></li></ul></i></b></p>", 100),
       {"x"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    const QString Shown = SafeNewsHtml(C.Description);
    EXPECT_EQ(ShownLines(Shown), C.Lines);
    // Whatever the input's depth, the output nests no deeper than kMaxNewsNesting.
    EXPECT_LE(Nesting(Shown), kMaxNewsNesting);
    // Matching "<t" rules out table, tr, td, th and any other element whose name begins with t.
    EXPECT_FALSE(Shown.contains("<t", Qt::CaseInsensitive)) << Shown.left(200).toStdString();
  }

  // The detail window lays out what is left: no table reaches its document.
  TFormNewsDetail Detail;
  Detail.ShowNews("2013.03.05 14:20", "Tables", Nested("<table><tr><td>", "</td></tr></table>", 12));
  // QTextDocument puts each table in a child frame of the root frame, so an empty list means no
  // table was laid out.
  EXPECT_TRUE(Detail.HtmlViewer->document()->rootFrame()->childFrames().isEmpty());
  EXPECT_EQ(Detail.HtmlViewer->toPlainText().trimmed(), "x");
}

// However much a description holds, the viewer gets a bounded part of it, cut where it says so.
TEST(NewsDetail, LongDescriptionsAreCutVisibly) {
  // Pieces of 13, 26 and 5 characters, each repeated kMaxFeedBytes divided by its length times,
  // make inputs of about kMaxFeedBytes characters.
  const QString Cases[] = {
      QString("Gold climbs. ").repeated(int(kMaxFeedBytes / 13)),
      QString("<p>Gold <b>climbs</b>.</p>").repeated(int(kMaxFeedBytes / 26)),
      QString("x<br>").repeated(int(kMaxFeedBytes / 5)),
  };
  for (const QString& Description : Cases) {
    SCOPED_TRACE(Description.left(30).toStdString());
    const QString Shown = SafeNewsHtml(Description);
    // The 64 characters of slack cover closing tags and the cut mark added after the bounded part.
    EXPECT_LE(Shown.size(), kMaxNewsHtmlLength + 64);
    EXPECT_LE(ShownLines(Shown).size(), kMaxNewsLines + 1);  // and the mark of the cut
    EXPECT_TRUE(ShownLines(Shown).last().endsWith(u'…')) << ShownLines(Shown).last().toStdString();
    // All three inputs are already simple markup, so the kept part starts exactly as the
    // description does.
    EXPECT_TRUE(Shown.startsWith(Description.left(20)));
  }
}

// ---- The main window over the dealer simulator -------------------------------------------

class NewsAndBroadcasts : public TDealerSimSuite {
 protected:
  // The dealer simulator starts once for the whole suite, not once per test.
  static void SetUpTestSuite() { StartDealer(); }

  // The window is released before the data module it was shown over.
  void TearDown() override {
    Window_.reset();
    DM_.reset();
  }

  void Open() {
    // DataModuleCreate runs before the login and download, and the window is built only after both
    // have succeeded.
    DM_ = std::make_unique<TAppDM>(Folder_->Path(), false);
    DM_->DataModuleCreate();
    ASSERT_TRUE(LoginAndDownload(*DM_, kDemoAccount, kDemoPassword));
    Window_ = ShowDesk(*DM_);
  }

  std::unique_ptr<TAppDM> DM_;
  std::unique_ptr<TfrmExplorer> Window_;
};

TEST_F(NewsAndBroadcasts, NewsTabListsTheDealersFeedFromTheConfiguredHost) {
  const QString Feeds = Sim_->DataDir() + "/news";
  THttpServer Server;
  const int Port = Server.Start(Feeds);
  ASSERT_GT(Port, 0);
  // Written before Open so the desk finds the news host when it starts.
  Folder_->Write("CntConfig.ini", "[News]\r\nHost=127.0.0.1:" + std::to_string(Port) + "\r\n");
  Open();
  auto* Grid = Window_->findChild<TQVRSSNewsGrid*>();
  ASSERT_NE(Grid, nullptr);
  ASSERT_TRUE(WaitFor([&] { return Grid->DataRowCount() > 0; }));

  // A fresh installation speaks simplified Chinese: the Chinese feed, every item of it.
  const QString Chinese = "/CHS/news/content/xml/rss.xml";
  // Only one request so far: the startup fetch of the Chinese feed, not the English one.
  EXPECT_EQ(Server.Requests(Chinese), 1);
  QFile File(Feeds + Chinese);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  // Counting "<item>" in the served file gives the number of rows expected when every item is
  // listed.
  EXPECT_EQ(Grid->DataRowCount(), File.readAll().count("<item>"));
  const QString Title = Grid->GetDataCell(1, 0);
  const TProducts& Products = DM_->Session->Products;
  bool NamesAProduct = false;
  // Product names are converted from GBK before comparing; the first listed title must begin with
  // one of them.
  for (int I = 0; I < Products.Count(); ++I)
    NamesAProduct = NamesAProduct || Title.startsWith(GbkToQString(Products.Items(I)->sName));
  EXPECT_TRUE(NamesAProduct) << Title.toStdString();

  // The refresh command stands beside the tabs while the news are in view, and in the grid's menu.
  auto* Tabs = Window_->findChild<QTabWidget*>("PageControl1");
  ASSERT_NE(Tabs, nullptr);
  auto* Refresh = Window_->findChild<QToolButton*>("btnNewsRefresh");
  ASSERT_NE(Refresh, nullptr);
  EXPECT_FALSE(Refresh->isVisible());
  Tabs->setCurrentWidget(Grid->parentWidget());
  EXPECT_EQ(Tabs->tabText(Tabs->currentIndex()), QStringLiteral("市场新闻"));
  EXPECT_TRUE(Refresh->isVisible());
  EXPECT_EQ(Refresh->text(), QStringLiteral("刷新新闻"));
  SaveScreenshot(Window_.get(), "main_news_tab");
  // Emitting the signal directly runs the grid's menu handler without a real right click.
  emit Grid->customContextMenuRequested(QPoint(20, 20));
  auto* Menu = Window_->findChild<QMenu*>("pmNews");
  ASSERT_TRUE(WaitFor([&] { return Menu->isVisible(); }));
  QAction* Command = Menu->actions().value(0);
  // The menu's first entry and the button share one QAction, so either path runs the same command.
  ASSERT_EQ(Command, Refresh->defaultAction());
  Menu->close();
  Command->trigger();
  // Each command adds one request for the Chinese feed, and Busy() clearing means its reply was
  // taken in.
  EXPECT_TRUE(WaitFor([&] { return Server.Requests(Chinese) == 2 && !Grid->Busy(); }));
  Refresh->click();
  EXPECT_TRUE(WaitFor([&] { return Server.Requests(Chinese) == 3 && !Grid->Busy(); }));
  Grid->DataCellDblClick(0, 0);
  ASSERT_NE(Grid->Detail(), nullptr);
  // The label begins with the date, so only its end is compared with the listed title.
  EXPECT_TRUE(Grid->Detail()->lblTitle->text().endsWith(Title));
  SaveScreenshot(Grid->Detail(), "news_detail_dealer");
}

TEST_F(NewsAndBroadcasts, EveryBroadcastReachesTheTrader) {
  Open();
  // A reply on the trading connection behind the start command: the dealer pushes to it now.
  TCustomerItem Account;
  std::string Error;
  ASSERT_TRUE(DM_->Trading->GetCustomer(kDemoAccount, Account, Error));
  auto* Dialog = Window_->findChild<TfrmBroadcastDlg*>();
  ASSERT_NE(Dialog, nullptr);
  EXPECT_FALSE(Dialog->isVisible());
  // Waits until the dialog is visible with Subject in its subject field.
  const auto Shows = [&](const char* Subject) {
    return WaitFor([&] { return Dialog->isVisible() && Dialog->edtSubject->text() == Subject; });
  };
  // Whether Previous and Next are enabled, as one pair so a single comparison checks both.
  const auto Buttons = [&] { return std::pair{Dialog->btnPrev->isEnabled(), Dialog->btnNext->isEnabled()}; };

  // Each admin command mails the demo account a subject and a content separated by "|".
  for (const char* Mail : {"First|One", "Second|Two", "Third|Three"})
    ASSERT_EQ(Sim_->Admin(std::string("mail ") + kDemoAccount + " " + Mail), "ok");
  // After three mails the dialog shows the newest; nothing follows it, so only Previous is
  // enabled.
  ASSERT_TRUE(Shows("Third"));
  EXPECT_EQ(Dialog->edtFrom->text(), QStringLiteral("dealer"));
  EXPECT_EQ(Dialog->memContent->toPlainText(), QStringLiteral("Three"));
  EXPECT_EQ(Buttons(), std::pair(true, false));
  EXPECT_FALSE(Dialog->isModal());
  EXPECT_TRUE(Dialog->windowFlags() & Qt::WindowStaysOnTopHint);
  SaveScreenshot(Dialog, "broadcast_dialog");

  // Stepping back from the last mail enables Next and keeps Previous, since earlier mail remains.
  Dialog->btnPrev->click();
  EXPECT_EQ(Dialog->edtSubject->text(), QStringLiteral("Second"));
  EXPECT_EQ(Buttons(), std::pair(true, true));

  // A fourth arriving while the window is open is shown at once.
  ASSERT_EQ(Sim_->Admin(std::string("mail ") + kDemoAccount + " Fourth|Four"), "ok");
  // The new mail takes over the open window and, being the last, disables Next again.
  ASSERT_TRUE(Shows("Fourth"));
  EXPECT_EQ(Buttons(), std::pair(true, false));

  // Put away, and opened again from the menu where it was left.
  Dialog->btnExit->click();
  EXPECT_FALSE(Dialog->isVisible());
  // Reopening from the menu shows the mail last viewed, Fourth.
  auto* Menu = Window_->findChild<QAction*>("actSysMessages");
  ASSERT_NE(Menu, nullptr);
  ASSERT_TRUE(Menu->isEnabled());
  Menu->trigger();
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Dialog->edtSubject->text(), QStringLiteral("Fourth"));
}

}  // namespace
