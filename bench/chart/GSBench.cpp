// Cost of re-running indicator programs over a full series, as the chart does after new
// data: compile once, run many times.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// Built once, on the first call, from a random walk seeded 7, so every run times the same
// Tbian::MaxCount bars. Each bar opens at the previous close and closes one normal step (sd 0.004)
// away. Its high and low reach beyond the body by half of a further absolute step.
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

// The text is compiled once, outside the timed loop, so only Run is measured. A failed compile
// marks the benchmark as skipped with an error. Items are iterations times bars, so the reported
// rate is bars per second.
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
      // This keeps a running sum of the last 20 closes. Before bar 19 the sum is divided by the
      // bars seen so far: at I = 4 it holds 5 closes and is divided by 5.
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

// The library is loaded once from the source tree's data file, and the load result is ignored. A
// file that does not load leaves lookups failing, so the shipped benchmarks skip.
const TIndicators& Library() {
  static TIndicators Lib;
  static const bool Loaded = Lib.LoadFromFile(std::string(QMX_CHART_SOURCE_DIR) + "/data/Chart.ind");
  (void)Loaded;
  return Lib;
}

// This gives the parameter's value as an integer, or 0 when the indicator or the parameter is
// absent. std::stoi throws when the value is not a number.
int Param(const char* Indicator, const char* Name) {
  const TIndicator* Ind = Library().Find(Indicator);
  const TIndPara* P = Ind ? Ind->Parameters.Find(Name) : nullptr;
  return P ? std::stoi(P->Value) : 0;
}

void BM_ShippedIndicator(benchmark::State& State, std::string Name) {
  if (!Library().Find(Name)) {
    State.SkipWithError("no shipped library");
    return;
  }
  RunProgram(State, Library().Find(Name)->GetProgramText());
}

// Every indicator the library ships, by its own name.
const int Registered = [] {
  // This runs while the program's statics are initialised, registering one benchmark per library
  // entry under its own name.
  for (int I = 0; I < Library().Count(); ++I) {
    const std::string Name = Library().Items(I)->SName;
    benchmark::RegisterBenchmark(("BM_ShippedIndicator/" + Name).c_str(), BM_ShippedIndicator, Name)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}();

// --- the same indicators as hand-written loops, with the engine's rules --------------------

using Series = std::vector<double>;

void Ma(const Series& X, int N, Series& R) {
  double S = 0;
  for (size_t I = 0; I < X.size(); ++I) {
    S += X[I];
    if (I >= size_t(N)) S -= X[I - size_t(N)];
    // For the first N-1 bars this averages over the bars so far. With N = 5, bar 2 gives S / 3.
    R[I] = I < size_t(N - 1) ? S / double(I + 1) : S / N;
  }
}

void Ema(const Series& X, int N, Series& R) {
  for (size_t I = 0; I < X.size(); ++I) {
    // The weight grows with the bar index up to N. At I = 1, K = 1 gives (2*X1 + 0) / 2 = X1. From
    // bar N on, this is the usual (2X + (N-1)R) / (N+1). X must not be empty.
    const double K = double(std::min<size_t>(I, size_t(N)));
    R[I] = I == 0 ? X[0] : (2 * X[I] + (K - 1) * R[I - 1]) / (K + 1);
  }
}

void Sma(const Series& X, int N, int M, Series& R) {
  // The first value is X0 / N. After that, with N = 3 and M = 1, each value is (X + 2R) / 3.
  for (size_t I = 0; I < X.size(); ++I)
    R[I] = I == 0 ? X[0] / N : (M * X[I] + (N - M) * R[I - 1]) / N;
}

void Extreme(const Series& X, int N, bool High, Series& R) {
  for (size_t I = 0; I < X.size(); ++I) {
    double Best = High ? -1000000.0 : 1000000.0;
    for (size_t K = I > size_t(N) ? I - size_t(N) : 0; K <= I; ++K)
      if (High ? X[K] > Best : X[K] < Best) Best = X[K];
    R[I] = Best;
  }
}

// STD(X, N) of the engine: the sample deviation of the last N-1 values, the window's sums
// slid from bar to bar and summed afresh every N-1 bars or where the slides' rounding grew.
void Std(const Series& X, int N, Series& R) {
  // The window holds M = N-1 values, and results start at index M. Slides starts equal to M so the
  // first window is summed afresh. Rounded is a growing bound on the slide error, and the sums are
  // redone when SS*1e4 falls below it or the comparison fails.
  const size_t M = size_t(N - 1);
  double Mean = 0, SS = 0, Rounded = 0;
  size_t Slides = M;
  for (size_t I = M; I < X.size(); ++I) {
    const bool Fresh = Slides == M;
    if (!Fresh) {
      const double Out = X[I - M], In = X[I], Prev = Mean;
      Mean += (In - Out) / double(M);
      SS += (In - Out) * (In - Mean + Out - Prev);
      Rounded += std::fabs(In - Out) * (std::fabs(In) + std::fabs(Out) + 2 * std::fabs(Mean));
      ++Slides;
    }
    if (Fresh || !(SS * 1e4 >= Rounded)) {
      double Sum = 0;
      for (size_t K = I - M + 1; K <= I; ++K) Sum += X[K];
      Mean = Sum / double(M);
      SS = 0;
      for (size_t K = I - M + 1; K <= I; ++K) SS += (X[K] - Mean) * (X[K] - Mean);
      Rounded = 0;
      Slides = 0;
    }
    // This is the sample deviation, dividing by M-1, so M must be at least 2.
    R[I] = std::sqrt(SS / double(M - 1));
  }
  // Bars before the first full window take the first computed value. X must be longer than M.
  std::fill(R.begin(), R.begin() + long(M), R[M]);
}

template <class TBody>
void HandLoop(benchmark::State& State, TBody Body) {
  const size_t N = Bars().Close.size();
  // The eight output series are allocated once, outside the timed loop. ClobberMemory keeps their
  // writes from being dropped.
  std::vector<Series> Out(8, Series(N));
  for (auto _ : State) {
    Body(Out);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * int64_t(N));
}

void BM_HandLoop_MA(benchmark::State& State) {
  const Series& C = Bars().Close;
  const int N[4] = {Param("MA", "M1"), Param("MA", "M2"), Param("MA", "M3"), Param("MA", "M4")};
  HandLoop(State, [&](std::vector<Series>& Out) {
    for (int K = 0; K < 4; ++K) Ma(C, N[K], Out[size_t(K)]);
  });
}
BENCHMARK(BM_HandLoop_MA)->Unit(benchmark::kMicrosecond);

void BM_HandLoop_MACD(benchmark::State& State) {
  const Series& C = Bars().Close;
  const int Short = Param("MACD", "SHORT"), Long = Param("MACD", "LONG"), Mid = Param("MACD", "MID");
  HandLoop(State, [&](std::vector<Series>& Out) {
    Ema(C, Short, Out[0]);
    Ema(C, Long, Out[1]);
    // DIF is the short minus the long EMA, DEA is the EMA of DIF, and MACD is (DIF - DEA) * 2.
    for (size_t I = 0; I < C.size(); ++I) Out[2][I] = Out[0][I] - Out[1][I];
    Ema(Out[2], Mid, Out[3]);
    for (size_t I = 0; I < C.size(); ++I) Out[4][I] = (Out[2][I] - Out[3][I]) * 2;
  });
}
BENCHMARK(BM_HandLoop_MACD)->Unit(benchmark::kMicrosecond);

void BM_HandLoop_KDJ(benchmark::State& State) {
  const TBars& B = Bars();
  const int N = Param("KDJ", "N"), M1 = Param("KDJ", "M1"), M2 = Param("KDJ", "M2");
  HandLoop(State, [&](std::vector<Series>& Out) {
    Extreme(B.Low, N - 1, false, Out[0]);
    Extreme(B.High, N - 1, true, Out[1]);
    for (size_t I = 0; I < B.Close.size(); ++I) {
      const double Span = Out[1][I] - Out[0][I];
      // A bar whose range is zero gets 0 rather than a division by zero.
      Out[2][I] = Span == 0 ? 0 : (B.Close[I] - Out[0][I]) / Span * 100;
    }
    Sma(Out[2], M1, 1, Out[3]);
    Sma(Out[3], M2, 1, Out[4]);
    // J = 3K - 2D.
    for (size_t I = 0; I < B.Close.size(); ++I) Out[5][I] = 3 * Out[3][I] - 2 * Out[4][I];
  });
}
BENCHMARK(BM_HandLoop_KDJ)->Unit(benchmark::kMicrosecond);

void BM_HandLoop_BOLL(benchmark::State& State) {
  const Series& C = Bars().Close;
  const int N = Param("BOLL", "N"), P = Param("BOLL", "P");
  HandLoop(State, [&](std::vector<Series>& Out) {
    Ma(C, N, Out[0]);
    // N+1 is passed so that Std's window of N+1-1 values covers N closes.
    Std(C, N + 1, Out[1]);
    for (size_t I = 0; I < C.size(); ++I) {
      Out[2][I] = Out[0][I] + P * Out[1][I];
      Out[3][I] = Out[0][I] - P * Out[1][I];
    }
  });
}
BENCHMARK(BM_HandLoop_BOLL)->Unit(benchmark::kMicrosecond);

void BM_HandLoop_RSI(benchmark::State& State) {
  const Series& C = Bars().Close;
  const int N[3] = {Param("RSI", "N1"), Param("RSI", "N2"), Param("RSI", "N3")};
  HandLoop(State, [&](std::vector<Series>& Out) {
    for (size_t I = 0; I < C.size(); ++I) {
      // The first bar's change is 0 because it is compared with itself. Out[0] holds gains and
      // Out[1] absolute moves. Out[2] and Out[3] are reused for each of the three periods.
      const double D = C[I] - C[I == 0 ? 0 : I - 1];
      Out[0][I] = std::max(D, 0.0);
      Out[1][I] = std::fabs(D);
    }
    for (int K = 0; K < 3; ++K) {
      Sma(Out[0], N[K], 1, Out[2]);
      Sma(Out[1], N[K], 1, Out[3]);
      for (size_t I = 0; I < C.size(); ++I)
        Out[size_t(4 + K)][I] = Out[3][I] == 0 ? 0 : Out[2][I] / Out[3][I] * 100;
    }
  });
}
BENCHMARK(BM_HandLoop_RSI)->Unit(benchmark::kMicrosecond);

}  // namespace
