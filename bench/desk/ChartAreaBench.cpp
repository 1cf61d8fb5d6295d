// The desk under a fast quote stream: the dealer simulator publishes 30 products every 60 ms
// (500 ticks a second) to a logged-in main window with five chart tabs open, each with two
// indicator panes, and the account holding ten positions and ten pending orders on the charted
// products, each with a stop and a limit, so that every chart draws its trade levels. Measured,
// offscreen:
// - tick-to-pixel latency: from the tick leaving the quote store for its observers to the end of
//   the paint that shows it, for the chart in view (ticks of its product) and for the quote list
//   (ticks of any product); p50 and p99 in milliseconds;
// - the terminal's CPU share: this process's user and system time over wall time, in percent of
//   one core (the simulator runs in a process of its own and is not counted).
#include <benchmark/benchmark.h>
#include <sys/ioctl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ChartAreaLoad.h"
#include "DeskSim.h"
#include "client/chart/UGP.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UfrmStockChart.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/desk/quotes/UQVRatePanel.h"
#include "client/desk/quotes/UQVTickControl.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/model/UTick.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/UOrderEntry.h"
#include "client/session/USessionData.h"
#include "client/transport/UIPClientX.h"

namespace {

constexpr int kWarmUpMs = 3000;
constexpr int kMeasureMs = 10000;
constexpr int kOrdersPerChart = 2;  // positions, and as many pending orders
// Levels this far from the market, in the product's last digits, stay untouched through the run.
constexpr int kLevelPoints = 400;

double Percentile(std::vector<double> Samples, double P) {
  if (Samples.empty()) return -1;
  std::sort(Samples.begin(), Samples.end());
  return Samples[std::min(Samples.size() - 1, size_t(P * double(Samples.size())))];
}

// Two positions and two pending orders on each charted product, one of each side, each with a
// stop and a limit; false when the dealer refused one.
bool OpenTrades(TDealerSimProcess& Sim, TAppDM& DM, const std::vector<std::string>& Symbols) {
  TCustBills& Bills = DM.Session->Bills;
  TCustBills& Pending = DM.Session->PendBills;
  const int Positions = Bills.Count(), Orders = Pending.Count();
  for (const std::string& Symbol : Symbols)
    for (int Side = 0; Side < kOrdersPerChart; ++Side) {
      const std::string Answer =
          Sim.Admin("open " + std::string(kDemoAccount) + " " + Symbol + (Side ? " buy" : " sell") + " 1");
      if (Answer.rfind("ok ", 0) != 0) return false;
      const std::string Ticket = Answer.substr(3, Answer.find(' ', 3) - 3);
      TCustBillItem* Position = nullptr;
      if (!WaitFor([&] { return Bills.FindBill(Ticket, Position); })) return false;
      const TProductItem& P = *DM.Session->Products.FindItem(Symbol);
      const double Away = kLevelPoints * std::pow(10.0, -P.Digit);
      TCustBillItem Levels;
      Levels.Assign(*Position);
      Levels.Stop = LevelAtDistance(Side, true, OpeningPrice(P, Side), Away);
      Levels.Limit = LevelAtDistance(Side, false, OpeningPrice(P, Side), Away);
      std::string Error;
      if (!DM.Trading->ModifyOrder(Levels, Error)) return false;
      TCustBillItem Order;
      const double Entry = OpeningPrice(P, Side) + (Side ? -Away : Away);
      const double Stop = LevelAtDistance(Side, true, Entry, Away), Limit = LevelAtDistance(Side, false, Entry, Away);
      BuildOrder({Side, true, 1, Entry, Stop, Limit}, P, DM.Session->Customer, Order);
      if (!DM.Trading->PlaceOrder(Order, Error)) return false;
    }
  const int Wanted = int(Symbols.size()) * kOrdersPerChart;
  return WaitFor([&] { return Bills.Count() == Positions + Wanted && Pending.Count() == Orders + Wanted; });
}

// One watched widget: the oldest tick it has not shown yet, and the latencies of its paints.
struct TWatch {
  QWidget* Widget = nullptr;
  std::string Symbol;  // empty: every product's ticks
  qint64 PendingNs = -1;
  std::vector<double> LatenciesMs;
};

// Lets each watched widget paint, then takes the time: what was pending is now on screen.
class TPaintClock : public QObject {
 public:
  TPaintClock(QElapsedTimer& Clock, std::vector<TWatch>& Watches) : Clock_(Clock), Watches_(Watches) {
    for (TWatch& W : Watches_) W.Widget->installEventFilter(this);
  }
  bool Measuring = false;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::Paint || Inside_) return false;
    Inside_ = true;
    QCoreApplication::sendEvent(Watched, Event);
    Inside_ = false;
    for (TWatch& W : Watches_) {
      if (W.Widget != Watched || W.PendingNs < 0) continue;
      if (Measuring) W.LatenciesMs.push_back(double(Clock_.nsecsElapsed() - W.PendingNs) / 1e6);
      W.PendingNs = -1;
    }
    return true;
  }

 private:
  QElapsedTimer& Clock_;
  std::vector<TWatch>& Watches_;
  bool Inside_ = false;
};

void BM_ChartAreaUnderQuoteStream(benchmark::State& State) {
  LoadApp();
  ApplyDeskSkin(*qApp);
  TDealerSimProcess Sim(LoadExtraProducts(), kLoadTickMs);
  if (!Sim.Running()) return State.SkipWithError("the dealer simulator did not start");
  TProgramFolder Folder(Sim);
  if (!WriteLoadIndicators(Folder)) return State.SkipWithError("no Chart.ind");

  TAppDM DM(Folder.Path(), false);
  DM.DataModuleCreate();
  if (!LoginAndDownload(DM, kDemoAccount, kDemoPassword)) return State.SkipWithError("login failed");

  QElapsedTimer Clock;
  Clock.start();
  std::vector<TWatch> Watches(2);
  int64_t Ticks = 0;
  // Registered before the window's own observer, so the time is taken before any view work.
  TTickUpdateObserver Stamp;
  Stamp.OnTickUpdate = [&](TTickUpdateObserver*, const TTick& Tick) {
    ++Ticks;
    const qint64 Now = Clock.nsecsElapsed();
    for (TWatch& W : Watches)
      if (W.Widget && W.PendingNs < 0 && (W.Symbol.empty() || SameTickSymbol(W.Symbol, TickSymbol(Tick))))
        W.PendingNs = Now;
  };
  DM.TickContainer->AddObserver(&Stamp);

  TfrmExplorer Window(DM);
  Window.resize(1600, 1000);
  Window.show();
  Window.Timer_IdleTimer();
  if (!OpenLoadCharts(Window, DM)) return State.SkipWithError("the charts did not load");
  TQVChartXMng& Charts = *Window.ChartMng();
  auto* Quotes = Window.findChild<TQVRateGrid*>();
  std::vector<std::string> Charted;
  for (int I = 0; I < Charts.count(); ++I) Charted.push_back(Charts.Sheet(I)->Symbol);
  if (!OpenTrades(Sim, DM, Charted)) return State.SkipWithError("the dealer refused a position or an order");

  TfrmStockChart& InView = *Charts.ActiveChart();
  Watches[0].Widget = InView.Chart();
  Watches[0].Symbol = InView.Symbol;
  Watches[1].Widget = Quotes->viewport();
  TPaintClock Paints(Clock, Watches);

  for (auto _ : State) {
    QTest::qWait(kWarmUpMs);
    Paints.Measuring = true;
    Ticks = 0;
    const double Cpu = CpuSeconds();
    const qint64 Start = Clock.nsecsElapsed();
    QTest::qWait(kMeasureMs);
    const double Wall = double(Clock.nsecsElapsed() - Start) / 1e9;
    State.counters["cpu_pct"] = 100 * (CpuSeconds() - Cpu) / Wall;
    State.counters["ticks_per_s"] = double(Ticks) / Wall;
    Paints.Measuring = false;
  }
  State.counters["chart_p50_ms"] = Percentile(Watches[0].LatenciesMs, 0.50);
  State.counters["chart_p99_ms"] = Percentile(Watches[0].LatenciesMs, 0.99);
  State.counters["chart_paints"] = double(Watches[0].LatenciesMs.size());
  State.counters["list_p50_ms"] = Percentile(Watches[1].LatenciesMs, 0.50);
  State.counters["list_p99_ms"] = Percentile(Watches[1].LatenciesMs, 0.99);
  State.counters["list_paints"] = double(Watches[1].LatenciesMs.size());
  DM.TickContainer->RemoveObserver(&Stamp);
}

BENCHMARK(BM_ChartAreaUnderQuoteStream)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// A news spike: the simulator steps every 6 ms (5,000 ticks a second over the 30 products) for
// 10 s, then once every 600 ms (50 a second) from here. Measured during the spike: tick-to-pixel
// as above, the quote connection's unread bytes (in the socket object and in the kernel) sampled
// every 50 ms, and a click on a quote tile's title bar from its posting to its handler, every
// 250 ms; after it, how long the quotes in flight took to drain once the dealer paused, and the
// resident memory before, at the end of the spike and after 10 s of the slow stream.
constexpr int kSpikeTickMs = 6;
constexpr int kSpikeMs = 10000;
constexpr int kCalmStepMs = 600;
constexpr int kCalmMs = 10000;
constexpr int kBacklogSampleMs = 50;
constexpr int kClickEveryMs = 250;

// Bytes the kernel holds for the socket that the terminal has not read yet.
qint64 KernelUnread(const QTcpSocket& Socket) {
  int Bytes = 0;
  return ioctl(int(Socket.socketDescriptor()), FIONREAD, &Bytes) == 0 ? Bytes : -1;
}

void BM_ChartAreaNewsSpike(benchmark::State& State) {
  LoadApp();
  ApplyDeskSkin(*qApp);
  TDealerSimProcess Sim(LoadExtraProducts(), kSpikeTickMs);
  if (!Sim.Running()) return State.SkipWithError("the dealer simulator did not start");
  if (Sim.Admin("pause") != "ok") return State.SkipWithError("the dealer did not pause");
  TProgramFolder Folder(Sim);
  if (!WriteLoadIndicators(Folder)) return State.SkipWithError("no Chart.ind");

  TAppDM DM(Folder.Path(), false);
  DM.DataModuleCreate();
  if (!LoginAndDownload(DM, kDemoAccount, kDemoPassword)) return State.SkipWithError("login failed");

  QElapsedTimer Clock;
  Clock.start();
  std::vector<TWatch> Watches(2);
  int64_t Ticks = 0;
  qint64 LastTickNs = 0;
  TTickUpdateObserver Stamp;
  Stamp.OnTickUpdate = [&](TTickUpdateObserver*, const TTick& Tick) {
    ++Ticks;
    const qint64 Now = LastTickNs = Clock.nsecsElapsed();
    for (TWatch& W : Watches)
      if (W.Widget && W.PendingNs < 0 && (W.Symbol.empty() || SameTickSymbol(W.Symbol, TickSymbol(Tick))))
        W.PendingNs = Now;
  };
  DM.TickContainer->AddObserver(&Stamp);

  TfrmExplorer Window(DM);
  Window.resize(1600, 1000);
  Window.show();
  Window.Timer_IdleTimer();
  Sim.Admin("step");
  if (!OpenLoadCharts(Window, DM)) return State.SkipWithError("the charts did not load");
  auto* QuoteSocket = DM.TickContainer->IPClient().findChild<QTcpSocket*>();
  auto* Tiles = Window.findChild<TQVRatePanel*>();
  if (!QuoteSocket || !Tiles || Tiles->TileCount() < 2) return State.SkipWithError("no quote socket or tiles");
  TfrmStockChart& InView = *Window.ChartMng()->ActiveChart();
  Watches[0].Widget = InView.Chart();
  Watches[0].Symbol = InView.Symbol;
  Watches[1].Widget = Window.findChild<TQVRateGrid*>()->viewport();
  TPaintClock Paints(Clock, Watches);

  qint64 MaxBuffered = 0, MaxKernel = 0;
  QTimer Backlog;
  QObject::connect(&Backlog, &QTimer::timeout, [&] {
    MaxBuffered = std::max(MaxBuffered, QuoteSocket->bytesAvailable());
    MaxKernel = std::max(MaxKernel, KernelUnread(*QuoteSocket));
  });
  TQVTickControl* Tile = Tiles->Tile(1);
  qint64 ClickPostedNs = -1;
  std::vector<double> ClickMs;
  QObject::connect(Tile, &TQVTickControl::OnSelected, [&] {
    if (ClickPostedNs >= 0) ClickMs.push_back(double(Clock.nsecsElapsed() - ClickPostedNs) / 1e6);
    ClickPostedNs = -1;
  });
  QTimer Clicks;
  QObject::connect(&Clicks, &QTimer::timeout, [&] {
    if (ClickPostedNs >= 0) return;  // the last one is still on its way
    const QPointF At(10, 10);
    ClickPostedNs = Clock.nsecsElapsed();
    QCoreApplication::postEvent(Tile, new QMouseEvent(QEvent::MouseButtonRelease, At, Tile->mapToGlobal(At),
                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  });
  QTimer CalmSteps;
  QObject::connect(&CalmSteps, &QTimer::timeout, [&] { Sim.Admin("step"); });

  for (auto _ : State) {
    const double RssBefore = ResidentMiB();
    Paints.Measuring = true;
    Ticks = 0;
    const double Cpu = CpuSeconds();
    const qint64 Start = Clock.nsecsElapsed();
    Sim.Admin("resume");
    Backlog.start(kBacklogSampleMs);
    Clicks.start(kClickEveryMs);
    QTest::qWait(kSpikeMs);
    Sim.Admin("pause");
    const qint64 Paused = Clock.nsecsElapsed();
    Clicks.stop();
    Backlog.stop();
    WaitFor([&] { return Clock.nsecsElapsed() - LastTickNs > 300'000'000; }, 30000);
    const double Wall = double(Clock.nsecsElapsed() - Start) / 1e9;
    State.counters["spike_cpu_pct"] = 100 * (CpuSeconds() - Cpu) / Wall;
    State.counters["spike_ticks_per_s"] = double(Ticks) / (double(Paused - Start) / 1e9);
    State.counters["drain_ms"] = double(std::max<qint64>(0, LastTickNs - Paused)) / 1e6;
    Paints.Measuring = false;
    const double RssSpike = ResidentMiB();
    CalmSteps.start(kCalmStepMs);
    QTest::qWait(kCalmMs);
    CalmSteps.stop();
    State.counters["rss_before_mib"] = RssBefore;
    State.counters["rss_spike_mib"] = RssSpike;
    State.counters["rss_calm_mib"] = ResidentMiB();
  }
  State.counters["chart_p50_ms"] = Percentile(Watches[0].LatenciesMs, 0.50);
  State.counters["chart_p99_ms"] = Percentile(Watches[0].LatenciesMs, 0.99);
  State.counters["list_p50_ms"] = Percentile(Watches[1].LatenciesMs, 0.50);
  State.counters["list_p99_ms"] = Percentile(Watches[1].LatenciesMs, 0.99);
  State.counters["click_p50_ms"] = Percentile(ClickMs, 0.50);
  State.counters["click_max_ms"] = Percentile(ClickMs, 1.0);
  State.counters["clicks"] = double(ClickMs.size());
  State.counters["socket_max_unread"] = double(MaxBuffered);
  State.counters["kernel_max_unread"] = double(MaxKernel);
  DM.TickContainer->RemoveObserver(&Stamp);
}

BENCHMARK(BM_ChartAreaNewsSpike)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
