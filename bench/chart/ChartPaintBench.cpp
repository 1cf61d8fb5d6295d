// A chart's repaint: a 1,500-bar price pane with candles and three moving averages over a
// MACD pane, 1600 x 900 pixels in all; and one tick from the store to the finished repaint.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "client/chart/UChartDataContainer.h"
#include "client/chart/UGS.h"
#include "client/chart/UGSPaint.h"
#include "client/model/UTick.h"

namespace {

constexpr int Bars = 1500, Width = 1600, PriceHeight = 600, MacdHeight = 300;

QGuiApplication& App() {
  static int Argc = 1;
  static char Name[] = "bench_chartpaint";
  static char* Argv[] = {Name, nullptr};
  static QGuiApplication A(Argc, Argv);
  return A;
}

// Two panes sharing the price engine's bars, as a chart holds them.
struct TChart {
  TGS Price;
  TGS Macd{&Price};
  TGSDisplay PriceView, MacdView;
  QImage PriceImage{Width, PriceHeight, QImage::Format_RGB32};
  QImage MacdImage{Width, MacdHeight, QImage::Format_RGB32};

  TChart() {
    App();
    std::mt19937 Gen(11);
    std::normal_distribution<double> Step(0, 0.002);
    std::vector<double> O, H, L, C;
    double P = 1.1;
    for (int I = 0; I < Bars; ++I) {
      const double Close = P + Step(Gen);
      O.push_back(P);
      C.push_back(Close);
      H.push_back(std::max(P, Close) + std::fabs(Step(Gen)));
      L.push_back(std::min(P, Close) - std::fabs(Step(Gen)));
      P = Close;
    }
    Price.AppendSeries("open", O.data(), Bars);
    Price.AppendSeries("high", H.data(), Bars);
    Price.AppendSeries("low", L.data(), Bars);
    Price.AppendSeries("close", C.data(), Bars);
    // The settings the chart view gives its panes.
    PriceView.PricePane = true;
    for (TGSDisplay* D : {&PriceView, &MacdView}) {
      D->ShowHighLow = false;
      D->Gradient = false;
    }
    PriceView.SetMargins(true, false, false, true);
    MacdView.SetMargins(true, true, false, true);
    Price.CompileText("MA5:MA(CLOSE,5);MA10:MA(CLOSE,10);MA20:MA(CLOSE,20);");
    Macd.CompileText("DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;");
  }

  void Paint() {
    PriceImage.fill(Qt::black);
    PaintPane(Price, PriceView, PriceImage, 0, -1, -1, 1);
    MacdImage.fill(Qt::black);
    PaintPane(Macd, MacdView, MacdImage, 0, -1, -1, 1);
  }
};

void BM_PaintPriceAndMacdPanes(benchmark::State& State) {
  TChart Chart;
  for (auto _ : State) {
    Chart.Paint();
    benchmark::DoNotOptimize(Chart.PriceImage.constBits());
  }
}
BENCHMARK(BM_PaintPriceAndMacdPanes)->Unit(benchmark::kMillisecond);

// A tick into the last bar: the store extends it, the chart replaces the forming bar's
// values, every shown engine runs, both panes repaint.
void BM_TickToRepaint(benchmark::State& State) {
  TChart Chart;
  TChartDataContainer Store;
  Store.Symbol = "EURUSD";
  const uint32_t Start = 1709978400;
  std::string Reply(reinterpret_cast<const char*>(MakeHistoryRequest("EURUSD", 1, 4, 0).data()), 148);
  const double One = 1.1;
  char Rec[44] = {};
  std::memcpy(Rec, &Start, 4);
  for (int K = 0; K < 5; ++K) std::memcpy(Rec + 4 + 8 * K, &One, 8);
  Reply.append(Rec, 44);
  Store.SetRequest(MakeHistoryRequest("EURUSD", 1, 4, 0));
  Store.ReadReply(reinterpret_cast<const uint8_t*>(Reply.data()), Reply.size());
  QObject::connect(&Store, &TChartDataContainer::OnBarTick, [&](const TTick&, bool, const TChartData& Bar) {
    Chart.Price.PutValue("high", false, Bar.High);
    Chart.Price.PutValue("low", false, Bar.Low);
    Chart.Price.PutValue("close", false, Bar.Close);
    Chart.Price.Run();
    Chart.Macd.Run();
    Chart.Paint();
  });
  TTick Tick{};
  SetTickSymbol(Tick, "EURUSD");
  Tick.Time = int32_t(Start + 10);
  int I = 0;
  for (auto _ : State) {
    Tick.Bid = 1.1 + 0.0001 * (I++ % 7);
    Store.ApplyTick(Tick);
  }
}
BENCHMARK(BM_TickToRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
