/*
 * Helpers the chart-area benchmarks share. LoadApp builds the one offscreen application with a
 * throwaway configuration folder, and must run before any widget exists. CpuSeconds and
 * ResidentMiB read this process's usage from getrusage and /proc. LoadExtraProducts and
 * WriteLoadIndicators produce the seed text and the indicator files. OpenLoadCharts asks the quote
 * grid for charts until kLoadCharts are open and waits for their bars.
 */
#include "ChartAreaLoad.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "DeskSim.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UfrmStockChart.h"
#include "client/desk/main/UfrmExplorer.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {
// 19 extra products plus the 11 of the shipped seed make the 30 the load publishes.
constexpr int kExtraProducts = 19;
// If the charts do not all have bars within 20 s, OpenLoadCharts returns false.
constexpr int kChartsLoadMs = 20000;
}  // namespace

QApplication& LoadApp() {
  static int Argc = 1;
  static char Name[] = "bench_desk_load";
  static char* Argv[] = {Name, nullptr};
  // The platform is read when QApplication is built, so this must come before it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Every run starts from the default desk, and leaves the user's own workspace alone.
  static QTemporaryDir ConfigHome;
  qputenv("XDG_CONFIG_HOME", ConfigHome.path().toLocal8Bit());
  // Argc and Argv are static because QApplication keeps referring to them for its whole life.
  static auto* Application = new QApplication(Argc, Argv);
  return *Application;
}

double CpuSeconds() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  // Seconds and microseconds are summed apart; 2 s 500000 µs user plus 250000 µs system gives
  // 2.75.
  return double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
         double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

double ResidentMiB() {
  long Pages = 0, Resident = 0;
  FILE* Statm = std::fopen("/proc/self/statm", "r");
  if (!Statm) return -1;
  const bool Read = std::fscanf(Statm, "%ld %ld", &Pages, &Resident) == 2;
  std::fclose(Statm);
  // The second statm field counts resident pages; 25600 pages of 4096 bytes is 100 MiB.
  return Read ? double(Resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

std::string LoadExtraProducts() {
  std::string Seed;
  for (int I = 1; I <= kExtraProducts; ++I) {
    // The zero pad keeps two digits: I = 7 gives X07USD, I = 19 gives X19USD.
    const std::string Symbol = "X" + std::string(I < 10 ? "0" : "") + std::to_string(I) + "USD";
    const std::string Bid = std::to_string(1.0 + I * 0.01);
    Seed += "[Product]\nSymbol=" + Symbol + "\nDSymbol=" + Symbol + "\nsName=" + Symbol +
            "\nitype=1\nDigit=4\ndUnit=0.0001\nPips=3\nDAmount=100000\nBid=" + Bid +
            "\nCurrency=EUR\nDesCurency=USD\nCanTrade=1\nbCanOpen=1\nbCanClose=1\nSeq=" +
            std::to_string(20 + I) + "\nState=1\n\n[Quote]\nSymbol=" + Symbol +
            "\nVolatility=1.5\n\n[CompParam]\nCompId=DEMO\nSymbol=" + Symbol + "\nCanTrade=1\n\n";
  }
  return Seed;
}

bool WriteLoadIndicators(const TProgramFolder& Folder) {
  // QMX_SOURCE_DIR is a compile-time path, so the library is read from the source tree.
  QFile Library(QStringLiteral(QMX_SOURCE_DIR "/data/Chart.ind"));
  if (!Library.open(QIODevice::ReadOnly)) return false;
  Folder.Write("Chart.ind", Library.readAll().toStdString());
  Folder.Write("chartind.dat", "MACD\nKDJ\n");
  return true;
}

bool OpenLoadCharts(TfrmExplorer& Window, TAppDM& DM) {
  TQVChartXMng& Charts = *Window.ChartMng();
  auto* Quotes = Window.findChild<TQVRateGrid*>();
  for (int I = Charts.count(); I < kLoadCharts; ++I)
    emit Quotes->OnSymbolNewChart(nullptr, DM.Session->Products.Items(I)->Symbol);
  return WaitFor(
      [&] {
        // A chart without BarsLoaded keeps the wait going, and so does a count below kLoadCharts.
        for (int I = 0; I < Charts.count(); ++I)
          if (!Charts.Sheet(I)->StockChart()->BarsLoaded) return false;
        return Charts.count() == kLoadCharts;
      },
      kChartsLoadMs);
}
