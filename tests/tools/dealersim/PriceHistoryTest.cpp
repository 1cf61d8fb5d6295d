// The chart history of the simulator program against its own quotes: its bars hold every price
// it quoted, end at the live bid, keep near the seed prices, and a restart goes on from the
// last prices.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstring>
#include <map>

#include "TestPeer.h"
#include "client/model/UTick.h"
#include "tools/dealersim/BarHistory.h"

using namespace dealersim;

namespace {

// Bound on each wait for program output, an admin connection and an admin answer.
constexpr int kProgramWaitMs = 30000;
// Bytes before the first tick in a quote body; Ticks starts reading there.
constexpr std::size_t kQuoteHeader = 5;

// The program over a data folder on free ports, its prices moved only by the admin. It is
// ended as a terminal's signal ends it: nothing is written on the way out.
class TSimProgram {
 public:
  explicit TSimProgram(const QString& Data) : Data_(Data) {}
  ~TSimProgram() { Stop(); }

  bool Start() {
    Process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system pick free ports, which the program then prints in its banner; the
    // fixed random seed makes its walk repeat from run to run.
    Process_.start(DEALERSIM_EXE, {"--data", Data_, "--seed", DEALERSIM_SEED, "--random-seed", "11", "--tick-ms", "0",
                                   "--trade-port", "0", "--quote-port", "0", "--chart-port", "0", "--admin-port", "0"});
    const QRegularExpression banner("quote (\\d+) chart (\\d+) admin (\\d+)");
    QString output;
    QRegularExpressionMatch ports;
    // Output can arrive in pieces, so it is gathered until the banner matches; a read wait that
    // times out or a program that exits fails the start.
    while (!(ports = banner.match(output)).hasMatch()) {
      if (!Process_.waitForReadyRead(kProgramWaitMs)) return false;
      output += QString::fromUtf8(Process_.readAllStandardOutput());
    }
    QuotePort = uint16_t(ports.captured(1).toUInt());
    ChartPort = uint16_t(ports.captured(2).toUInt());
    AdminPort = uint16_t(ports.captured(3).toUInt());
    return true;
  }

  void Stop() {
    // Returns at once when nothing runs, so the destructor after an explicit Stop does nothing.
    if (Process_.state() == QProcess::NotRunning) return;
    Process_.terminate();
    // terminate only asks the program to end; kill follows if it has not ended within the wait.
    if (!Process_.waitForFinished(kProgramWaitMs)) Process_.kill();
    Process_.waitForFinished(5000);
  }

  // Each command uses a fresh connection; the answer is the first line back, trimmed, or an error
  // text made here when the connection or the line does not come.
  std::string Admin(const std::string& Line) {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", AdminPort);
    if (!socket.waitForConnected(kProgramWaitMs)) return "error no admin port";
    socket.write(QByteArray::fromStdString(Line + "\n"));
    while (!socket.canReadLine())
      if (!socket.waitForReadyRead(kProgramWaitMs)) return "error no answer";
    return socket.readLine().trimmed().toStdString();
  }

  std::vector<TBar> History(const std::string& Symbol, int32_t Period) {
    TTestPeer chart;
    if (!chart.Connect(ChartPort)) return {};
    // The body is the request code followed by one zeroed record of kHistoryRecordSize bytes, with
    // the symbol at offset 68, the period at 80 and the digits at 84 within it.
    std::string body(4 + kHistoryRecordSize, '\0');
    const int32_t digits = 4;
    std::memcpy(body.data(), &kHistoryRequestCode, 4);
    std::memcpy(body.data() + 4 + 68, Symbol.data(), Symbol.size());
    std::memcpy(body.data() + 4 + 80, &Period, 4);
    std::memcpy(body.data() + 4 + 84, &digits, 4);
    chart.SendBody(body);
    const auto reply = chart.WaitBody();
    std::vector<TBar> bars;
    // The reply opens with a record of kHistoryRecordSize bytes; bars follow at fixed offsets (a
    // 4-byte time, then open, low, high and close as doubles), a trailing partial bar is ignored,
    // and no reply gives no bars.
    for (std::size_t at = kHistoryRecordSize; reply && at + kBarRecordSize <= reply->size(); at += kBarRecordSize) {
      TBar bar;
      std::memcpy(&bar.Time, reply->data() + at, 4);
      std::memcpy(&bar.Open, reply->data() + at + 4, 8);
      std::memcpy(&bar.Low, reply->data() + at + 12, 8);
      std::memcpy(&bar.High, reply->data() + at + 20, 8);
      std::memcpy(&bar.Close, reply->data() + at + 28, 8);
      bars.push_back(bar);
    }
    return bars;
  }

  // The bid of every product as a new quote connection finds them.
  std::map<std::string, double> Bids() {
    TTestPeer quotes;
    std::map<std::string, double> bids;
    if (!quotes.Connect(QuotePort)) return bids;
    if (const auto snapshot = quotes.WaitBody())
      for (const TTick& tick : Ticks(*snapshot)) bids[std::string(TickSymbol(tick))] = tick.Bid;
    return bids;
  }

  static std::vector<TTick> Ticks(const std::string& Body) {
    std::vector<TTick> ticks;
    // Ticks are copied whole from kQuoteHeader on; trailing bytes too few for a tick are dropped.
    for (std::size_t at = kQuoteHeader; at + sizeof(TTick) <= Body.size(); at += sizeof(TTick)) {
      TTick tick;
      std::memcpy(&tick, Body.data() + at, sizeof tick);
      ticks.push_back(tick);
    }
    return ticks;
  }

  uint16_t QuotePort = 0;
  uint16_t ChartPort = 0;
  uint16_t AdminPort = 0;

 private:
  QString Data_;
  QProcess Process_;
};

class PriceHistoryTest : public ::testing::Test {
 protected:
  // The process and socket waits need a QCoreApplication; one is made once for the suite and kept,
  // and argc and argv are static because Qt requires them to stay valid while the application
  // lives.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_dealersim";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  void SetUp() override {
    ASSERT_TRUE(Data.isValid());
    ASSERT_TRUE(Sim.Start());
  }

  QTemporaryDir Data;
  // Declared after Data, so the folder exists when the program is built from its path, and the
  // program is stopped before the folder is removed.
  TSimProgram Sim{Data.path()};
};

// Linear search for the bar that starts exactly at Time; null when none does.
const TBar* BarAt(const std::vector<TBar>& Bars, uint32_t Time) {
  for (const TBar& bar : Bars)
    if (bar.Time == Time) return &bar;
  return nullptr;
}

}  // namespace

// Steps, a jump of the price by the admin, a position opened at it, and more steps: every bid
// quoted lies within its bar in every period, the fill too, and every period ends at the live
// bid.
TEST_F(PriceHistoryTest, BarsHoldEveryQuotedPriceAndEndAtTheLiveBid) {
  TTestPeer quotes;
  ASSERT_TRUE(quotes.Connect(Sim.QuotePort));
  // The snapshot is dropped so that only ticks caused by the commands below are collected.
  ASSERT_TRUE(quotes.WaitBody());  // the snapshot
  std::vector<TTick> quoted;
  // Takes the next quote body and keeps its EURUSD ticks; an ASSERT inside the lambda only leaves
  // the lambda, so a missing body shows up again in the count check below.
  const auto collect = [&] {
    const auto body = quotes.WaitBody();
    ASSERT_TRUE(body);
    for (const TTick& tick : TSimProgram::Ticks(*body))
      if (std::string(TickSymbol(tick)) == "EURUSD") quoted.push_back(tick);
  };
  for (int step = 0; step < 30; ++step) {
    ASSERT_EQ(Sim.Admin("step"), "ok");
    collect();
  }
  // rfind at position 0 tests that the answer starts with ok.
  ASSERT_EQ(Sim.Admin("price EURUSD 1.0500").rfind("ok", 0), 0u);
  collect();
  const std::string opened = Sim.Admin("open 100001 EURUSD sell 1");
  ASSERT_EQ(opened.rfind("ok ", 0), 0u) << opened;
  // The fill is the last space-separated word of the open answer.
  const double fill = std::stod(opened.substr(opened.rfind(' ') + 1));
  for (int step = 0; step < 10; ++step) {
    ASSERT_EQ(Sim.Admin("step"), "ok");
    collect();
  }
  // 30 steps, one price set and 10 steps make 41 bodies, so together they must hold 41 EURUSD
  // ticks.
  ASSERT_EQ(quoted.size(), 41u);
  const double live = quoted.back().Bid;

  const std::vector<TBar> line = Sim.History("EURUSD", 0);
  ASSERT_FALSE(line.empty());
  // Period 0 is checked apart: its last bar's Open must equal the live bid, and its bars are not
  // range-checked against the ticks.
  EXPECT_EQ(line.back().Open, live);
  for (int32_t period : kChartPeriods) {
    if (period == 0) continue;
    SCOPED_TRACE(period);
    const std::vector<TBar> bars = Sim.History("EURUSD", period);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back().Close, live);
    for (const TTick& tick : quoted) {
      // BarStart maps a tick time to the start of its bar in this period; every quoted tick must
      // find a bar starting there whose range holds its bid.
      const TBar* bar = BarAt(bars, BarStart(period, uint32_t(tick.Time)));
      ASSERT_TRUE(bar) << tick.Time;
      EXPECT_LE(bar->Low, tick.Bid) << tick.Time;
      EXPECT_GE(bar->High, tick.Bid) << tick.Time;
    }
    // quoted[30] is the tick from the price set, the price at which the sell was opened, so its
    // bar must also hold the fill.
    const TBar* filled = BarAt(bars, BarStart(period, uint32_t(quoted[30].Time)));
    ASSERT_TRUE(filled);
    EXPECT_LE(filled->Low, fill);
    EXPECT_GE(filled->High, fill);
  }
}

TEST_F(PriceHistoryTest, HistoryOfEveryProductKeepsNearItsSeedPrice) {
  const std::map<std::string, double> seeds = Sim.Bids();
  // The seed data is expected to hold at least ten products.
  ASSERT_GE(seeds.size(), 10u);
  for (const auto& [symbol, seed] : seeds) {
    for (int32_t period : {60, 1440, 10080, 43200}) {
      SCOPED_TRACE(symbol + " " + std::to_string(period));
      const std::vector<TBar> bars = Sim.History(symbol, period);
      // More than 50 bars per product and period, so the band check covers a long stretch of
      // history.
      ASSERT_GT(bars.size(), 50u);
      for (const TBar& bar : bars) {
        // Within the band, give or take the rounding to the product's decimals.
        EXPECT_GE(bar.Low, seed * (1 - kHistoryBand) * (1 - 1e-4)) << bar.Time;
        EXPECT_LE(bar.High, seed * (1 + kHistoryBand) * (1 + 1e-4)) << bar.Time;
      }
    }
  }
}

TEST_F(PriceHistoryTest, ARestartGoesOnFromTheLastPrices) {
  // Steps and a price set move prices away from the seed, so the restart has to bring back kept
  // prices rather than seed ones.
  for (int step = 0; step < 20; ++step) ASSERT_EQ(Sim.Admin("step"), "ok");
  ASSERT_EQ(Sim.Admin("price EURUSD 1.0500").rfind("ok", 0), 0u);
  const std::map<std::string, double> before = Sim.Bids();
  ASSERT_EQ(before.at("EURUSD"), 1.05);
  // As nothing is written on the way out, whatever the restart finds was kept while the program
  // ran.
  Sim.Stop();

  ASSERT_TRUE(Sim.Start());
  // Every product's bid must come back unchanged, not only the one set.
  EXPECT_EQ(Sim.Bids(), before);
  // Here Close is checked in every period, period 0 included.
  for (int32_t period : {0, 1, 1440}) {
    const std::vector<TBar> bars = Sim.History("EURUSD", period);
    ASSERT_FALSE(bars.empty()) << period;
    EXPECT_EQ(bars.back().Close, 1.05) << period;
  }
}
