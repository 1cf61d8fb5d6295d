// The bar store and the live chart against the dealer simulator's chart and quote ports.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "client/chart/UChartDataContainer.h"
#include "client/chart/UQVLiveChart.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"

namespace {

bool WaitFor(const std::function<bool()>& Done, int Millis = 10000) {
  QElapsedTimer Timer;
  Timer.start();
  while (!Done() && Timer.elapsed() < Millis) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return Done();
}

// The simulator as a child process on ports of its own choosing.
class TChartSim {
 public:
  TChartSim() {
    const QString Program = QStringLiteral(QMX_BINARY_DIR "/tools/dealersim/dealersim");
    Process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process_.start(Program, {"--data", Data_.path(), "--db", ":memory:", "--trade-port", "0",
                             "--quote-port", "0", "--chart-port", "0", "--admin-port", "0",
                             "--tick-ms", "50"});
    if (!Process_.waitForStarted(5000)) return;
    QByteArray Out;
    while (!Out.contains('\n') && Process_.waitForReadyRead(10000)) Out += Process_.readAllStandardOutput();
    const QRegularExpressionMatch M =
        QRegularExpression("quote (\\d+) chart (\\d+)").match(QString::fromUtf8(Out));
    if (!M.hasMatch()) return;
    QuotePort = M.captured(1).toInt();
    ChartPort = M.captured(2).toInt();
  }
  ~TChartSim() {
    Process_.kill();
    Process_.waitForFinished(5000);
  }

  int QuotePort = 0, ChartPort = 0;

 private:
  QTemporaryDir Data_;
  QProcess Process_;
};

}  // namespace

TEST(ChartSim, HistoryOfSeveralPeriodsLoadsSortedAndRecent) {
  TChartSim Sim;
  ASSERT_GT(Sim.ChartPort, 0);
  TChartDataContainer Store;
  Store.Endpoint.Host = "127.0.0.1";
  Store.Endpoint.Port = Sim.ChartPort;
  int Loaded = 0;
  QObject::connect(&Store, &TChartDataContainer::OnLoaded, [&] { ++Loaded; });
  for (int32_t Period : {1, 15, 240, 1440, 10080, 43200}) {
    SCOPED_TRACE(Period);
    Store.SetRequest(MakeHistoryRequest("EURUSD", Period, 4, 8));
    const int Before = Loaded;
    Store.RequestHistory();
    ASSERT_TRUE(WaitFor([&] { return Loaded > Before; }));
    ASSERT_GT(Store.Count(), 10);
    ASSERT_LE(Store.Count(), int(kMaxReplyBars));
    for (int I = 0; I < Store.Count(); ++I) {
      const TChartData& B = *Store.GetBar(I);
      EXPECT_EQ(B.Time, BarStart(Period, B.Time)) << I;
      EXPECT_TRUE(B.Low <= B.Open && B.Open <= B.High && B.Low <= B.Close && B.Close <= B.High) << I;
      if (I > 0) {
        EXPECT_LT(Store.GetBar(I - 1)->Time, B.Time) << I;
      }
    }
  }
}

TEST(ChartSim, LiveChartFollowsTheQuotes) {
  TChartSim Sim;
  ASSERT_GT(Sim.ChartPort, 0);
  TQVLiveChart Live;
  Live.resize(400, 200);
  Live.Store()->Endpoint.Host = "127.0.0.1";
  Live.Store()->Endpoint.Port = Sim.ChartPort;
  Live.OpenChart("EURUSD", "EURUSD", 4, "EURUSD");
  ASSERT_TRUE(WaitFor([&] { return !Live.Points().empty(); }));
  const size_t History = Live.Points().size();

  // The bar store of a 1-minute chart follows the same quotes.
  TChartDataContainer Bars;
  Bars.Endpoint.Host = "127.0.0.1";
  Bars.Endpoint.Port = Sim.ChartPort;
  Bars.Symbol = "EURUSD";
  Bars.SetRequest(MakeHistoryRequest("EURUSD", 1, 4, 8));
  Bars.RequestHistory();
  ASSERT_TRUE(WaitFor([&] { return Bars.Count() > 0; }));
  int BarTicks = 0;
  QObject::connect(&Bars, &TChartDataContainer::OnBarTick, [&](const TTick&, bool, const TChartData&) { ++BarTicks; });

  TTickContainer Quotes;
  Quotes.FindOrAddSymbol("EURUSD", "EURUSD", 0.0001, 2);
  TTickUpdateObserver Observer;
  double LastBid = 0;
  Observer.OnTickUpdate = [&](TTickUpdateObserver*, const TTick& T) {
    Live.ApplyTick(T);
    Bars.ApplyTick(T);
    LastBid = T.Bid;
  };
  Quotes.AddObserver(&Observer);
  Quotes.Endpoint.Host = "127.0.0.1";
  Quotes.Endpoint.Port = Sim.QuotePort;
  Quotes.SetActive(true);
  ASSERT_TRUE(WaitFor([&] { return Live.Points().size() >= History + 3; }));
  Quotes.SetActive(false);
  EXPECT_GE(BarTicks, 3);
  EXPECT_EQ(Bars.LastBar()->Close, LastBid);
  EXPECT_EQ(Live.Points().back().Bid, LastBid);

  // Under the desk's dark palette the title still reads, light on the black chart.
  QPalette Dark = Live.palette();
  Dark.setColor(QPalette::Window, QColor(30, 30, 30));
  Live.setPalette(Dark);
  QImage Image(Live.size(), QImage::Format_RGB32);
  Live.Render(Image);
  QDir().mkpath(QMX_BINARY_DIR "/screenshots/chart");
  Image.save(QMX_BINARY_DIR "/screenshots/chart/live_chart.png");
  // The white price line runs through the plot.
  int White = 0;
  for (int Y = 13; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width() - Live.RightWidth; ++X) White += (Image.pixel(X, Y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(White, 50);
  int Title = 0;
  for (int Y = 0; Y < 12; ++Y)
    for (int X = 0; X < 200; ++X) Title += qGray(Image.pixel(X, Y)) > 160;
  EXPECT_GT(Title, 20);
}

namespace {

// Gold at two decimals is longer than the scale's usual width: its labels still fit the chart.
TEST(LiveChart, ScaleWidensForLongPrices) {
  TQVLiveChart Live;
  Live.resize(400, 200);
  Live.Symbol = "XAUUSD";
  Live.Digits = 2;
  for (int I = 0; I < 20; ++I) {
    TTick Tick{};
    SetTickSymbol(Tick, "XAUUSD");
    Tick.Bid = 2030.05 + I * 0.37;
    Tick.Time = 1000 + I;
    Live.ApplyTick(Tick);
  }
  QImage Image(Live.size(), QImage::Format_RGB32);
  Live.Render(Image);
  int RedAtEdge = 0;
  for (int Y = Live.TopHeigh + 2; Y < Image.height() - 1; ++Y)
    for (int X = Image.width() - 4; X < Image.width() - 1; ++X) {
      const QColor C(Image.pixel(X, Y));
      RedAtEdge += C.red() > 160 && C.green() < 90 && C.blue() < 90;
    }
  EXPECT_EQ(RedAtEdge, 0);
}

// A day of quotes must not grow the terminal without end: the line keeps a bounded number of
// points, the newest, whatever number arrive.
TEST(LiveChart, KeepsABoundedNumberOfTheNewestPoints) {
  TQVLiveChart Live;
  Live.Symbol = "EURUSD";
  constexpr int Quotes = 50000;
  for (int I = 0; I < Quotes; ++I) {
    TTick Tick{};
    SetTickSymbol(Tick, "EURUSD");
    Tick.Bid = 1.08 + (I % 100) * 0.0001;
    Tick.Time = 1000 + I;
    Live.ApplyTick(Tick);
  }
  EXPECT_LE(Live.Points().size(), 11000u);
  EXPECT_GE(Live.Points().size(), 10000u);
  EXPECT_EQ(Live.Points().back().Time, 1000 + Quotes - 1);
  // Nothing in between is lost: what is kept is one unbroken run up to the newest.
  EXPECT_EQ(Live.Points().front().Time, Live.Points().back().Time - int32_t(Live.Points().size()) + 1);
}

}  // namespace
