// The terminal's start against the practice dealer as the demo runs it (the shipped seed, a quote
// step every 500 ms). Measured, offscreen, once per run of the program:
// - start_to_login_ms: from the process's start (the kernel's record, 10 ms steps) to the end of
//   the login dialog's first paint; the dealer is started first and not counted;
// - login_ms: from Enter in the password box to the dialog closing with the account downloaded;
// - login_to_quote_ms: from the same Enter to the end of the first paint of the quote list that
//   shows a quote on the desk; on the way, window_ms when the main window is built and
//   quote_at_ms when the first quote reaches the quote store;
// - resident memory after login (at that paint) and with five chart tabs open.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "ChartAreaLoad.h"
#include "DeskSim.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/login/UfrmLoginX.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"
#include "client/session/UAppDM.h"

namespace {

constexpr int kDemoTickMs = 500;
constexpr int kFirstQuoteMs = 10000;

// Milliseconds since this process started, from its start time in /proc (clock ticks since boot).
double MsSinceProcessStart() {
  FILE* Stat = std::fopen("/proc/self/stat", "r");
  if (!Stat) return -1;
  unsigned long long StartTicks = 0;
  // Field 22 is the start time; the command name in field 2 holds no spaces here.
  const int Read = std::fscanf(Stat, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d "
                                     "%*d %*d %llu", &StartTicks);
  std::fclose(Stat);
  timespec Now{};
  if (Read != 1 || clock_gettime(CLOCK_BOOTTIME, &Now) != 0) return -1;
  return double(Now.tv_sec) * 1e3 + double(Now.tv_nsec) / 1e6 - double(StartTicks) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// Notes the end of the first paint of a widget once Ready holds.
class TPaintWatch : public QObject {
 public:
  TPaintWatch(QWidget* Widget, std::function<bool()> Ready) : Ready_(std::move(Ready)) {
    Widget->installEventFilter(this);
  }
  bool Painted = false;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::Paint || Inside_ || !Ready_()) return false;
    Inside_ = true;
    QCoreApplication::sendEvent(Watched, Event);
    Inside_ = false;
    Painted = true;
    return true;
  }

 private:
  std::function<bool()> Ready_;
  bool Inside_ = false;
};

void BM_DeskStartup(benchmark::State& State) {
  const double LoadedMs = MsSinceProcessStart();
  // The dealer's own start is not the terminal's: the clock starts after it.
  TDealerSimProcess Sim({}, kDemoTickMs);
  if (!Sim.Running()) return State.SkipWithError("the dealer simulator did not start");
  TProgramFolder Folder(Sim);

  for (auto _ : State) {
    QElapsedTimer Clock;
    Clock.start();
    LoadApp();
    ApplyDeskSkin(*qApp);
    TAppDM DM(Folder.Path(), false);
    DM.DataModuleCreate();
    auto Login = std::make_unique<TfrmLoginX>(DM);
    TPaintWatch LoginPaint(Login.get(), [] { return true; });
    Login->show();
    if (!WaitFor([&] { return LoginPaint.Painted; })) return State.SkipWithError("the login dialog did not paint");
    State.counters["start_to_login_ms"] = LoadedMs + double(Clock.nsecsElapsed()) / 1e6;

    auto* User = Login->findChild<QComboBox*>("cmbUser");
    User->lineEdit()->setText(kDemoAccount);
    Login->findChild<QLineEdit*>("edtPwd")->setText(kDemoPassword);
    bool Quoted = false;
    TTickUpdateObserver FirstQuote;
    double QuoteAtMs = -1;
    FirstQuote.OnTickUpdate = [&](TTickUpdateObserver*, const TTick&) {
      if (!Quoted) QuoteAtMs = double(Clock.nsecsElapsed()) / 1e6;
      Quoted = true;
    };
    DM.TickContainer->AddObserver(&FirstQuote);
    Clock.restart();
    QTest::keyClick(Login->findChild<QLineEdit*>("edtPwd"), Qt::Key_Return);
    if (Login->result() != QDialog::Accepted) return State.SkipWithError("login failed");
    State.counters["login_ms"] = double(Clock.nsecsElapsed()) / 1e6;
    Login.reset();
    TfrmExplorer Window(DM);
    auto* Quotes = Window.findChild<TQVRateGrid*>();
    TPaintWatch QuotePaint(Quotes->viewport(), [&] { return Quoted; });
    State.counters["window_ms"] = double(Clock.nsecsElapsed()) / 1e6;
    Window.resize(1600, 1000);
    Window.show();
    const bool Shown = WaitFor([&] { return QuotePaint.Painted; }, kFirstQuoteMs);
    State.counters["login_to_quote_ms"] = double(Clock.nsecsElapsed()) / 1e6;
    State.counters["quote_at_ms"] = QuoteAtMs;
    DM.TickContainer->RemoveObserver(&FirstQuote);
    if (!Shown) return State.SkipWithError("no quote was painted");
    State.counters["rss_login_mib"] = ResidentMiB();
    if (!OpenLoadCharts(Window, DM)) return State.SkipWithError("the charts did not load");
    QTest::qWait(1000);
    State.counters["rss_charts_mib"] = ResidentMiB();
  }
}

BENCHMARK(BM_DeskStartup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
