// Cost of re-running indicator programs over a full series, as the chart does after new
// data: compile once, run many times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "client/chart/UGS.h"
#include "client/chart/UIndicators.h"

namespace {

struct TBars {
  std::vector<double> Open, High, Low, Close;
};

const TBars& Bars() {
  static const TBars B = [] {
    TBars R;
    std::mt19937 Gen(7);
    std::normal_distribution<double> Step(0, 0.004);
    double P = 1.3;
    for (int I = 0; I < Tbian::MaxCount; ++I) {
      const double O = P, C = O + Step(Gen);
      R.Open.push_back(O);
      R.Close.push_back(C);
      R.High.push_back(std::max(O, C) + std::fabs(Step(Gen)) / 2);
      R.Low.push_back(std::min(O, C) - std::fabs(Step(Gen)) / 2);
      P = C;
    }
    return R;
  }();
  return B;
}

void Feed(TGS& Gs) {
  const TBars& B = Bars();
  Gs.AppendSeries("open", B.Open.data(), int(B.Open.size()));
  Gs.AppendSeries("high", B.High.data(), int(B.High.size()));
  Gs.AppendSeries("low", B.Low.data(), int(B.Low.size()));
  Gs.AppendSeries("close", B.Close.data(), int(B.Close.size()));
}

void RunProgram(benchmark::State& State, const std::string& Text) {
  TGS Gs;
  Feed(Gs);
  if (!Gs.CompileText(Text)) {
    State.SkipWithError("compile failed");
    return;
  }
  for (auto _ : State) benchmark::DoNotOptimize(Gs.Run());
  State.SetItemsProcessed(State.iterations() * Gs.BarCount());
}

// The same 20-bar moving average written as a plain loop: the yardstick for one statement.
void BM_PlainLoopMa20(benchmark::State& State) {
  const std::vector<double>& C = Bars().Close;
  std::vector<double> R(C.size());
  for (auto _ : State) {
    double S = 0;
    for (size_t I = 0; I < C.size(); ++I) {
      S += C[I];
      if (I >= 20) S -= C[I - 20];
      R[I] = I < 19 ? S / double(I + 1) : S / 20;
    }
    benchmark::DoNotOptimize(R.data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * int64_t(C.size()));
}
BENCHMARK(BM_PlainLoopMa20);

void BM_StatementMa20(benchmark::State& State) { RunProgram(State, "X:=MA(C,20);"); }
BENCHMARK(BM_StatementMa20);

void BM_ShippedIndicator(benchmark::State& State, const char* Name) {
  TIndicators Lib;
  if (!Lib.LoadFromFile(std::string(QMX_CHART_SOURCE_DIR) + "/data/Chart.ind") || !Lib.Find(Name)) {
    State.SkipWithError("no shipped library");
    return;
  }
  RunProgram(State, Lib.Find(Name)->GetProgramText());
}
BENCHMARK_CAPTURE(BM_ShippedIndicator, MACD, "MACD")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedIndicator, KDJ, "KDJ")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedIndicator, BOLL, "BOLL")->Unit(benchmark::kMicrosecond);

}  // namespace
