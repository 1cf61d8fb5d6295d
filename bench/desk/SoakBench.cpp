// The desk for an hour under the chart area's load (500 ticks a second, five charts with two
// indicator panes each, ten positions and ten pending orders on the charted products), with the
// dealer restarted every ten minutes and an order every three seconds from the console client,
// alternately opening a position and closing it.
//
// Each minute one line goes to the CSV named by QMX_SOAK_CSV (default "soak.csv"): the terminal's
// resident memory, its CPU share over the minute, its open descriptors and the journal's lines.
// After each restart the terminal must log in again by itself and then agree with the dealer's
// books as the console client reads them: balance to the cent, the same position and pending
// order tickets. Counters report the growth after warm-up and the restarts that did not agree.
// QMX_SOAK_MINUTES and QMX_SOAK_RESTART_MINUTES shorten the run and the time between restarts. Not part of the test suite: bench/desk/soak runs it and plots.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ChartAreaLoad.h"
#include "DeskSim.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

constexpr int kMinuteMs = 60000;
constexpr int kWarmUpMinutes = 5;
constexpr int kOrderEveryMs = 3000;
constexpr int kReloginMs = 60000;
constexpr int kCliMs = 20000;
constexpr const char* kTradedSymbol = "X10USD";

int EnvInt(const char* Name, int Default) {
  bool Ok = false;
  const int Value = qEnvironmentVariableIntValue(Name, &Ok);
  return Ok && Value > 0 ? Value : Default;
}

double RssMb() {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& Line : Status.readAll().split('\n'))
    if (Line.startsWith("VmRSS:")) return Line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return -1;
}

int OpenDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).count()) - 2; }

// The console client against the simulator's trading port, as a second program of the trader's.
class TConsoleClient {
 public:
  explicit TConsoleClient(const TDealerSimProcess& Sim) : Sim_(Sim) {}

  // Runs one command to its end; the JSON it printed, or a null document when it failed.
  QJsonDocument Run(const QStringList& Command) const {
    QProcess Cli;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QMX_PASSWORD", kDemoPassword);
    Cli.setProcessEnvironment(Env);
    Cli.start(QMXCLI_EXE, QStringList{"--host", "127.0.0.1", "--port", QString::number(Sim_.TradePort),
                                      "--tick-port", QString::number(Sim_.QuotePort), "--account",
                                      kDemoAccount, "--json"} +
                              Command);
    // The desk keeps running while the console client works, as it would beside it.
    if (!WaitFor([&] { return Cli.state() == QProcess::NotRunning; }, kCliMs)) {
      Cli.kill();
      Cli.waitForFinished(2000);
      return {};
    }
    if (Cli.exitStatus() != QProcess::NormalExit || Cli.exitCode() != 0) return {};
    return QJsonDocument::fromJson(Cli.readAllStandardOutput().trimmed().split('\n').last());
  }

 private:
  const TDealerSimProcess& Sim_;
};

std::set<QString> Tickets(const QJsonArray& Rows) {
  std::set<QString> Result;
  for (const QJsonValue& Row : Rows) Result.insert(Row.toObject()["ticket"].toString());
  return Result;
}

std::set<QString> Tickets(const TCustBills& Bills) {
  std::set<QString> Result;
  for (int I = 0; I < Bills.Count(); ++I) Result.insert(QString::fromStdString(Bills.Items(I)->BillId));
  return Result;
}

// The terminal's account against the dealer's books as the console client reads them.
bool AgreesWithTheDealer(const TAppDM& DM, const TConsoleClient& Cli, std::string& Why) {
  const QJsonObject Account = Cli.Run({"account"}).object();
  const QJsonArray Positions = Cli.Run({"positions"}).array();
  const QJsonArray Orders = Cli.Run({"orders"}).array();
  if (Account.isEmpty()) {
    Why = "the console client could not read the account";
    return false;
  }
  const double Balance = std::round(DM.Session->Customer.Balance * 100) / 100;
  if (std::abs(Account["balance"].toDouble() - Balance) > 0.001) {
    Why = "balance " + std::to_string(Balance) + " against the dealer's " +
          std::to_string(Account["balance"].toDouble());
    return false;
  }
  if (Tickets(Positions) != Tickets(DM.Session->Bills) || Tickets(Orders) != Tickets(DM.Session->PendBills)) {
    Why = "positions or pending orders differ from the dealer's";
    return false;
  }
  return true;
}

// Ten positions and ten pending orders on the charted products, pending ones well away from the
// market so that they stay pending. Empty, or what was refused.
std::string PlaceStandingOrders(TAppDM& DM, TDealerSimProcess& Sim, const TConsoleClient& Cli) {
  for (int I = 0; I < 10; ++I) {
    const TProductItem& Product = *DM.Session->Products.Items(I % kLoadCharts);
    const bool Buy = I < kLoadCharts;
    const std::string Open = "open " + std::string(kDemoAccount) + " " + Product.Symbol + (Buy ? " buy 1" : " sell 1");
    const std::string Opened = Sim.Admin(Open);
    if (Opened.rfind("ok", 0) != 0) return Open + ": " + Opened;
    const QStringList Pending = {"pending", Buy ? "buy" : "sell", "el", QString::fromStdString(Product.Symbol), "1",
                                 QString::number(Product.Bid * (Buy ? 0.95 : 1.05), 'f', Product.Digit)};
    if (Cli.Run(Pending).isNull()) return Pending.join(' ').toStdString() + ": refused";
  }
  if (!WaitFor([&] { return DM.Session->Bills.Count() >= 10 && DM.Session->PendBills.Count() >= 10; }))
    return "the positions and orders did not reach the desk";
  return {};
}

struct TSample {
  int Minute;
  double RssMb;
  double CpuPct;
  int Descriptors;
  int JournalLines;
};

// Growth of a sampled figure from the first sample after warm-up to the largest after it, in percent.
template <typename Field>
double GrowthPct(const std::vector<TSample>& Samples, Field Of) {
  const auto First = std::find_if(Samples.begin(), Samples.end(), [](const TSample& S) { return S.Minute >= kWarmUpMinutes; });
  if (First == Samples.end() || Of(*First) <= 0) return -1;
  double Most = Of(*First);
  for (auto S = First; S != Samples.end(); ++S) Most = std::max(Most, Of(*S));
  return 100 * (Most - Of(*First)) / Of(*First);
}

void BM_DeskSoak(benchmark::State& State) {
  const int Minutes = EnvInt("QMX_SOAK_MINUTES", 60);
  const int RestartEveryMinutes = EnvInt("QMX_SOAK_RESTART_MINUTES", 10);
  const QString CsvName = qEnvironmentVariable("QMX_SOAK_CSV", QStringLiteral("soak.csv"));
  LoadApp();
  ApplyDeskSkin(*qApp);
  TDealerSimProcess Sim(LoadExtraProducts(), kLoadTickMs, true);
  if (!Sim.Running()) return State.SkipWithError("the dealer simulator did not start");
  TProgramFolder Folder(Sim);
  if (!WriteLoadIndicators(Folder)) return State.SkipWithError("no Chart.ind");
  const TConsoleClient Cli(Sim);

  TAppDM DM(Folder.Path(), false);
  DM.DataModuleCreate();
  if (!LoginAndDownload(DM, kDemoAccount, kDemoPassword)) return State.SkipWithError("login failed");
  const auto Window = ShowDesk(DM);
  if (!OpenLoadCharts(*Window, DM)) return State.SkipWithError("the charts did not load");
  const std::string Refused = PlaceStandingOrders(DM, Sim, Cli);
  if (!Refused.empty()) return State.SkipWithError(Refused.c_str());
  const auto* Journal = Window->findChild<TDeskJournal*>();

  QFile Csv(CsvName);
  if (!Csv.open(QIODevice::WriteOnly | QIODevice::Truncate)) return State.SkipWithError("cannot write the CSV");
  Csv.write("minute,rss_mb,cpu_pct,descriptors,journal_lines,restart_agreed\n");

  std::vector<TSample> Samples;
  int Restarts = 0, Disagreements = 0, OrdersSent = 0, OrdersRefused = 0;
  QString OpenTicket;  // the console client's position, closed by its next order
  for (auto _ : State) {
    for (int Minute = 1; Minute <= Minutes; ++Minute) {
      const double Cpu = CpuSeconds();
      QElapsedTimer Wall;
      Wall.start();
      while (Wall.elapsed() < kMinuteMs) {
        QTest::qWait(kOrderEveryMs);
        const QJsonObject Result =
            (OpenTicket.isEmpty() ? Cli.Run({"buy", kTradedSymbol, "1"}) : Cli.Run({"close", OpenTicket})).object();
        ++OrdersSent;
        if (Result["ticket"].toString().isEmpty()) {
          ++OrdersRefused;
          continue;
        }
        OpenTicket = OpenTicket.isEmpty() ? Result["ticket"].toString() : QString();
      }
      const TSample Sample{Minute, RssMb(), 100 * (CpuSeconds() - Cpu) / (double(Wall.elapsed()) / 1000),
                           OpenDescriptors(), Journal ? Journal->topLevelItemCount() : -1};
      Samples.push_back(Sample);

      QString Agreed;
      if (Minute % RestartEveryMinutes == 0 && Minute < Minutes) {
        ++Restarts;
        std::string Why = "the dealer did not come back";
        const bool Back =
            Sim.Restart() &&
            WaitFor([&] { return DM.Trading->LinkState() == TClientTrading::TLinkState::Online && DM.Trading->Connected(); },
                    kReloginMs) &&
            WaitFor([&] { return AgreesWithTheDealer(DM, Cli, Why); }, kReloginMs);
        if (!Back) {
          ++Disagreements;
          std::fprintf(stderr, "soak: restart at minute %d: %s\n", Minute, Why.c_str());
        }
        Agreed = Back ? "1" : "0";
      }
      Csv.write(QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                    .arg(Sample.Minute)
                    .arg(Sample.RssMb, 0, 'f', 1)
                    .arg(Sample.CpuPct, 0, 'f', 1)
                    .arg(Sample.Descriptors)
                    .arg(Sample.JournalLines)
                    .arg(Agreed)
                    .toUtf8());
      Csv.flush();
    }
  }
  State.counters["minutes"] = Minutes;
  State.counters["rss_mb_last"] = Samples.back().RssMb;
  State.counters["rss_growth_pct"] = GrowthPct(Samples, [](const TSample& S) { return S.RssMb; });
  State.counters["fd_growth_pct"] = GrowthPct(Samples, [](const TSample& S) { return double(S.Descriptors); });
  State.counters["journal_growth_pct"] = GrowthPct(Samples, [](const TSample& S) { return double(S.JournalLines); });
  State.counters["restarts"] = Restarts;
  State.counters["restarts_disagreeing"] = Disagreements;
  State.counters["orders_sent"] = OrdersSent;
  State.counters["orders_refused"] = OrdersRefused;
}

BENCHMARK(BM_DeskSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
