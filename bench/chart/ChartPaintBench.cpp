// A chart's repaint: a 1,500-bar price pane with candles and three moving averages over a
// MACD pane, 1600 x 900 pixels in all; and one tick from the store to the finished repaint.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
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

// The floor under the repaint: the same candles, lines and sticks, at the same place in the
// same images, drawn by the plainest QPainter loop with nothing else (no scales, texts or
// legend): one call for each colour's lines, the upright ones as boxes, the cheapest way the
// painter has to draw them.
class TFloorPane {
 public:
  TFloorPane(QImage& Image, int Left, int Top, int Right, int Bottom)
      : P_(&Image), Left_(Left), Bottom_(Bottom), Top_(Top) {
    // Drawing clipped to the plot costs the raster engine less than drawing unclipped.
    P_.setClipRect(QRect(QPoint(Left, Top), QPoint(Right, Bottom)));
  }

  void Scale(std::initializer_list<const double*> Series, bool FromZero) {
    Low_ = FromZero ? 0 : 1e10;
    High_ = FromZero ? 0 : -1e10;
    for (const double* S : Series)
      for (int I = 0; I < Bars; ++I) {
        Low_ = std::min(Low_, S[I]);
        High_ = std::max(High_, S[I]);
      }
    High_ *= 1.005;
    PerValue_ = (Bottom_ - Top_) / (High_ - Low_);
  }
  int X(int Bar) const { return Left_ + Bar; }
  int Y(double V) const { return int(Bottom_ - (V - Low_) * PerValue_); }

  void Candles(const double* O, const double* H, const double* L, const double* C) {
    std::vector<QRect> Lines[2];
    for (int I = 0; I < Bars; ++I) Lines[C[I] > O[I]].push_back(Upright(X(I), Y(H[I]), Y(L[I])));
    Draw(Lines, QColor(0, 201, 0), QColor(255, 0, 0));
  }
  void Line(const double* V, QColor Color) {
    P_.setPen(Color);
    std::vector<QPoint> Points;
    for (int I = 0; I < Bars; ++I) Points.emplace_back(X(I), Y(V[I]));
    P_.drawPolyline(Points.data(), int(Points.size()));
  }
  void Sticks(const double* V) {
    std::vector<QRect> Lines[2];
    for (int I = 0; I < Bars; ++I) Lines[V[I] > 0].push_back(Upright(X(I), Y(0), Y(V[I])));
    Draw(Lines, QColor(0, 255, 255), QColor(255, 0, 0));
  }

 private:
  // An upright one-pixel line as the box it covers: the cheapest way QPainter has to draw it.
  static QRect Upright(int X, int Y1, int Y2) {
    return QRect(QPoint(X, std::min(Y1, Y2)), QPoint(X, std::max(Y1, Y2)));
  }
  void Draw(const std::vector<QRect> (&Lines)[2], QColor Down, QColor Up) {
    P_.setPen(Qt::NoPen);
    P_.setBrush(Down);
    P_.drawRects(Lines[0].data(), int(Lines[0].size()));
    P_.setBrush(Up);
    P_.drawRects(Lines[1].data(), int(Lines[1].size()));
    P_.setBrush(Qt::NoBrush);
  }

  QPainter P_;
  int Left_, Bottom_, Top_;
  double Low_ = 0, High_ = 1, PerValue_ = 1;
};

void BM_PaintFloor(benchmark::State& State) {
  TChart Chart;
  // The plot rectangles the panes' own paint leaves.
  Chart.Paint();
  const TGSPlot Pp = Chart.PriceView.Plot, Mp = Chart.MacdView.Plot;
  const auto V = [&](TGS& Gs, const char* Name) { return Gs.FindSeries(Name)->Data(Bars); };
  const double *O = V(Chart.Price, "open"), *H = V(Chart.Price, "high"), *L = V(Chart.Price, "low"),
               *C = V(Chart.Price, "close"), *Ma5 = V(Chart.Price, "ma5"),
               *Ma10 = V(Chart.Price, "ma10"), *Ma20 = V(Chart.Price, "ma20"),
               *Dif = V(Chart.Macd, "dif"), *Dea = V(Chart.Macd, "dea"), *Macd = V(Chart.Macd, "macd");
  for (auto _ : State) {
    Chart.PriceImage.fill(Qt::black);
    TFloorPane Price(Chart.PriceImage, Pp.Left, Pp.Top, Pp.Right, Pp.Bottom);
    Price.Scale({H, L, Ma5, Ma10, Ma20}, false);
    Price.Candles(O, H, L, C);
    Price.Line(Ma5, Qt::white);
    Price.Line(Ma10, Qt::yellow);
    Price.Line(Ma20, Qt::magenta);
    Chart.MacdImage.fill(Qt::black);
    TFloorPane Lower(Chart.MacdImage, Mp.Left, Mp.Top, Mp.Right, Mp.Bottom);
    Lower.Scale({Dif, Dea, Macd}, true);
    Lower.Line(Dif, Qt::white);
    Lower.Line(Dea, Qt::yellow);
    Lower.Sticks(Macd);
    benchmark::DoNotOptimize(Chart.PriceImage.constBits());
  }
}
BENCHMARK(BM_PaintFloor)->Unit(benchmark::kMillisecond);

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
