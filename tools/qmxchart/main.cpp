// qmxchart: shows one product in one period with indicators, live from a chart-data server
// and a quote server (the dealer simulator, say), without the terminal.
#include <QApplication>
#include <QCommandLineParser>
#include <QSplitter>
#include <QTimer>
#include <cstdio>

#include "Public/AnsiCodec.h"
#include "client/chart/UChartDataContainer.h"
#include "client/chart/UGP.h"
#include "client/chart/UGS.h"
#include "client/chart/UIndicators.h"
#include "client/chart/UQVLiveChart.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"

namespace {

// The periods in minutes by their place in the period table of the chart.
int PeriodIndex(int Minutes) {
  // Index 2 is skipped. Index 7 is the default, reached by 1440 and by any unlisted value such as
  // 120.
  switch (Minutes) {
    case 1: return 0;
    case 5: return 1;
    case 15: return 3;
    case 30: return 4;
    case 60: return 5;
    case 240: return 6;
    case 10080: return 8;
    case 43200: return 9;
    default: return 7;
  }
}

// Feeds the view from the store: the whole history on load, the forming bar on each tick.
void Connect(TChartDataContainer& Store, TGP& View) {
  // Both lambdas capture Store and View by reference, so both must outlive the connections; main
  // keeps them alive until exec returns.
  QObject::connect(&Store, &TChartDataContainer::OnLoaded, &View, [&Store, &View] {
    View.ClearChart();
    // On a full load the chart is cleared and rebuilt from every stored bar as six parallel
    // columns.
    std::vector<double> Columns[6];
    for (int I = 0; I < Store.Count(); ++I) {
      const TChartData& B = *Store.GetBar(I);
      const double Values[6] = {BarDateValue(B.Time), BarTimeValue(B.Time), B.Open, B.High, B.Low, B.Close};
      for (int K = 0; K < 6; ++K) Columns[K].push_back(Values[K]);
    }
    const char* const Names[6] = {"date", "time", "open", "high", "low", "close"};
    // The last argument is true only for the close column, the final series appended.
    for (int K = 0; K < 6; ++K) View.AppendSeries(Names[K], Columns[K].data(), Store.Count(), K == 5);
  });
  // On a tick only the touched bar is sent on, with IsNew passed straight through to PutValue.
  QObject::connect(&Store, &TChartDataContainer::OnBarTick, &View,
                   [&View](const TTick&, bool IsNew, const TChartData& B) {
                     const double Values[6] = {BarDateValue(B.Time), BarTimeValue(B.Time), B.Open, B.High, B.Low, B.Close};
                     const char* const Names[6] = {"date", "time", "open", "high", "low", "close"};
                     for (int K = 0; K < 6; ++K) View.PutValue(Names[K], IsNew, Values[K], K == 5);
                   });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QCommandLineParser Args;
  Args.setApplicationDescription("One chart of one product, live from the chart-data server.");
  Args.addHelpOption();
  const QCommandLineOption Host("host", "server address", "HOST", "127.0.0.1");
  const QCommandLineOption ChartPort("chart-port", "chart-data port", "PORT", "9102");
  const QCommandLineOption QuotePort("quote-port", "quote port", "PORT", "9101");
  const QCommandLineOption Symbol("symbol", "trading symbol (also the data symbol)", "SYMBOL", "EURUSD");
  const QCommandLineOption Period("period", "minutes: 1 5 15 30 60 240 1440 10080 43200", "MIN", "1440");
  const QCommandLineOption Digits("digits", "decimals of the prices", "N", "4");
  const QCommandLineOption Library("library", "indicator library", "FILE", "data/Chart.ind");
  const QCommandLineOption Indicators("indicators", "comma-separated indicator names", "NAMES", "MA,MACD");
  const QCommandLineOption Shot("screenshot", "save the chart to FILE after SECONDS and quit", "FILE");
  const QCommandLineOption ShotDelay("screenshot-after", "seconds before the screenshot", "SECONDS", "3");
  Args.addOptions({Host, ChartPort, QuotePort, Symbol, Period, Digits, Library, Indicators, Shot, ShotDelay});
  // process ends the program itself on --help or on an unknown option.
  Args.process(App);

  const std::string Sym = Args.value(Symbol).toStdString();
  const int Minutes = Args.value(Period).toInt();
  TIndicators Lib;
  // A missing library is reported but does not stop the program; the chart still opens.
  if (!Lib.LoadFromFile(Args.value(Library).toStdString()))
    std::fprintf(stderr, "qmxchart: no indicator library at %s\n", qPrintable(Args.value(Library)));

  QSplitter Window(Qt::Vertical);
  Window.setWindowTitle(QString::fromStdString(Sym) + " - qmxchart");
  auto* View = new TGP(&Window);
  auto* Live = new TQVLiveChart(&Window);
  // The first pane gets four parts of the height and the second pane one.
  Window.setStretchFactor(0, 4);
  Window.setStretchFactor(1, 1);
  Window.resize(1200, 800);
  View->SetTechWindows(1);
  // The view takes the period as its table index, not in minutes.
  View->SetZhouQi(PeriodIndex(Minutes));
  View->StkName = Sym;
  View->Digits = Args.value(Digits).toInt();
  View->SetIndicatorLibrary(&Lib);
  // Empty names between commas are dropped and each name is trimmed, so "MA, MACD" works.
  for (const QString& Name : Args.value(Indicators).split(',', Qt::SkipEmptyParts))
    View->AddIndicator(Name.trimmed().toStdString(), false);
  // The indicators are rebuilt once, after all names are added.
  View->RebuildIndicators();

  TChartDataContainer Store;
  // The history store and the live chart's store share host and chart port; the quote feed uses
  // the same host on the quote port.
  Store.Endpoint.Host = Live->Store()->Endpoint.Host = Args.value(Host).toStdString();
  Store.Endpoint.Port = Live->Store()->Endpoint.Port = Args.value(ChartPort).toInt();
  Store.Symbol = Sym;
  Store.SetRequest(MakeHistoryRequest(Sym, Minutes, View->Digits, 0));
  Connect(Store, *View);

  TTickContainer Quotes;
  Quotes.FindOrAddSymbol(Sym, Sym, 0.0001, 2);
  TTickUpdateObserver Observer;
  // Each tick goes both to the history store that feeds the view and to the live chart.
  Observer.OnTickUpdate = [&](TTickUpdateObserver*, const TTick& T) {
    Store.ApplyTick(T);
    Live->ApplyTick(T);
  };
  Quotes.AddObserver(&Observer);
  Quotes.Endpoint.Host = Args.value(Host).toStdString();
  Quotes.Endpoint.Port = Args.value(QuotePort).toInt();

  Window.show();
  // The order is: show the window, request history, open the live chart, then start quotes.
  Store.RequestHistory();
  Live->OpenChart(Sym, Sym, View->Digits, Sym);
  Quotes.SetActive(true);

  if (Args.isSet(Shot)) {
    // After the delay the whole splitter window is grabbed, and the event loop ends with 0 or 1
    // depending on whether the save worked.
    QTimer::singleShot(Args.value(ShotDelay).toInt() * 1000, &App, [&] {
      const bool Saved = Window.grab().save(Args.value(Shot));
      std::fprintf(stderr, "qmxchart: %d bars, screenshot %s\n", Store.Count(), Saved ? "saved" : "failed");
      App.exit(Saved ? 0 : 1);
    });
  }
  const int Result = App.exec();
  // The feed is stopped and the observer removed before Observer, a local, goes out of scope.
  Quotes.SetActive(false);
  Quotes.RemoveObserver(&Observer);
  return Result;
}
