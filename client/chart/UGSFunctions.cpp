// The function library of the formula engine: every name a program may call.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Public/ToolsUtils.h"
#include "client/chart/UFormulaMessage.h"
#include "client/chart/UGS.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

using THandler = bool (TGS::*)(const std::string&, const std::string&,
                               const std::vector<std::string>&);

double Checked(double V) { return std::isfinite(V) ? V : GSMissingValue; }

int64_t Truncated(double V) { return std::fabs(V) < 9.2e18 ? int64_t(V) : 0; }

int IntArg(double V) {
  if (!(std::fabs(V) < 2e9)) return V < 0 ? -2000000000 : 2000000000;
  return int(V);
}

std::string Fixed3(double V) {
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%.3f", V);
  return Buf;
}

void FillMissing(double* R, int N) { std::fill(R, R + N, GSMissingValue); }

// Partial averages during the first N-1 bars, then the mean of the last N values.
void MovingAverage(const double* X, int Count, int N, double* R) {
  if (N <= 0) return FillMissing(R, Count);
  double S = 0;
  for (int I = 0; I < Count; ++I) {
    S += X[I];
    if (I >= N) S -= X[I - N];
    R[I] = I < N - 1 ? S / (I + 1) : S / N;
  }
}

void WeightedAverage(const double* X, int Count, int N, double* R) {
  if (N <= 0) return FillMissing(R, Count);
  double Head = 0;
  for (int I = 0; I < Count; ++I) {
    if (I < N) {
      Head += (I + 1) * X[I];
      R[I] = Head / ((I + 1.0) * (I + 2.0) / 2.0);
      continue;
    }
    double S = 0;
    for (int K = 0; K < N; ++K) S += (N - K) * X[I - K];
    R[I] = S / (N * (N + 1.0) / 2.0);
  }
}

// The operands of a window function F(X, N): X's values and the result, both of X's bar
// count, and N whole and as written (DMA and SUMBARS read it as a real number).
struct TWindow {
  const double* In;
  double* R;
  int Count;
  int N;
  double Nv;
  const std::string& F;
};

void FnMa(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  MovingAverage(In, Count, N, R);
}

void FnEma(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  if (N <= 0) {
    FillMissing(R, Count);
    return;
  }
  // The smoothing period grows with the bar number until it reaches N.
  for (int I = 0; I < Count; ++I) {
    if (I == 0)
      R[I] = In[0];
    else if (I < N)
      R[I] = (2 * In[I] + (I - 1) * R[I - 1]) / (I + 1);
    else
      R[I] = (2 * In[I] + (N - 1) * R[I - 1]) / (N + 1);
  }
}

void FnDma(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  for (int I = 0; I < Count; ++I) R[I] = I == 0 ? In[0] : Nv * In[I] + (1 - Nv) * R[I - 1];
}

void FnWma(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  WeightedAverage(In, Count, N, R);
}

void FnForecast(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  std::vector<double> W(static_cast<size_t>(Count)), M(static_cast<size_t>(Count));
  WeightedAverage(In, Count, N, W.data());
  MovingAverage(In, Count, N, M.data());
  for (int I = 0; I < Count; ++I)
    R[I] = N <= 0 ? GSMissingValue : 3 * W[size_t(I)] - 2 * M[size_t(I)];
}

void FnXma(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  const int Half = N / 2 + 1, W = N - Half;
  // A centred window: it reads later bars, and is cut off at both ends.
  for (int I = 0; I < Count; ++I) {
    const int Lo = std::max(0, I - W), Hi = std::min(Count - 1, I + W);
    double S = 0;
    for (int K = Lo; K <= Hi; ++K) S += In[K];
    R[I] = Hi >= Lo ? S / (Hi - Lo + 1) : GSMissingValue;
  }
}

void FnSlope(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  if (N <= 0) {
    FillMissing(R, Count);
    return;
  }
  double Head = 0;
  const int64_t Mid = (N + 1) / 2;
  double Spread = 0;
  for (int J = 1; J <= N && N <= Count; ++J) Spread += double((Mid - J) * (Mid - J));
  for (int I = 0; I < Count; ++I) {
    if (I < N) {
      Head += In[I];
      const int64_t M = (I + 2) / 2;
      double C = 0;
      for (int J = 0; J <= I; ++J) C += double((M - J) * (M - J));
      R[I] = Checked(double(M) * Head / C);
      continue;
    }
    // The current bar is left out of the window.
    double S = 0;
    for (int K = 1; K <= N; ++K) S += In[I - K];
    R[I] = Spread == 0 ? GSMissingValue : Checked(double(Mid) * S / Spread);
  }
}

void FnSum(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  double S = 0;
  for (int I = 0; I < Count; ++I) {
    S += In[I];
    if (N > 0 && I >= N) S -= In[I - N];
    R[I] = S;
  }
}

void FnSumBars(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  for (int I = 0; I < Count; ++I) {
    double S = 0;
    R[I] = I;
    for (int J = I; J >= 0; --J) {
      S += In[J];
      if (S > Nv) {
        R[I] = I - J;
        break;
      }
    }
  }
}

void FnRef(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  for (int I = 0; I < Count; ++I) {
    const int64_t K = int64_t(I) - N;
    if (N >= 0)
      R[I] = I < N ? In[0] : In[K];
    else
      R[I] = K < Count ? In[K] : 0.0;
  }
}

void FnHhvLlv(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  const bool High = F == "hhv";
  // The window holds N+1 values (bars i-N..i), and the search starts from +-1000000.
  for (int I = 0; I < Count; ++I) {
    double Best = High ? -1000000.0 : 1000000.0;
    for (int64_t K = std::max<int64_t>(0, int64_t(I) - N); K <= I; ++K)
      if (High ? In[K] > Best : In[K] < Best) Best = In[K];
    R[I] = Best;
  }
}

void FnHhvLlvBars(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  const bool High = F == "hhvbars";
  for (int I = 0; I < Count; ++I) {
    double Best = High ? -1000000.0 : 1000000.0;
    int At = 0;
    for (int K = (I > N && N > 0) ? I - N : 0; K <= I; ++K)
      if (High ? In[K] > Best : In[K] < Best) {
        Best = In[K];
        At = K;
      }
    R[I] = At;
  }
}

void FnCount(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  int Hits = 0;
  for (int I = 0; I < Count; ++I) {
    Hits += In[I] > 0;
    if (N > 0 && I >= N) Hits -= In[I - N] > 0;
    R[I] = Hits;
  }
}

void FnFilter(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  const int Span = std::max(0, N);
  for (int I = 0; I < Count; ++I) {
    if (In[I] <= 0) continue;
    R[I] = 1;
    const int End = int(std::min<int64_t>(Count - 1, int64_t(I) + Span));
    for (int K = I + 1; K <= End; ++K) R[K] = 0;
    I = End;
  }
}

void FnBackSet(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  for (int I = 0; I < Count; ++I)
    if (In[I] == 1)
      for (int64_t K = std::max<int64_t>(0, int64_t(I) - N); K <= I; ++K) R[K] = 1;
}

void FnStatistics(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  if (N > Count) return;
  // The window holds N-1 values; its first result is copied back over the earlier bars.
  const int M = N - 1;
  if (M <= 0) {
    FillMissing(R, Count);
    return;
  }
  for (int I = M; I < Count; ++I) {
    double Sum = 0;
    for (int K = I - M + 1; K <= I; ++K) Sum += In[K];
    const double Mean = Sum / M;
    double SS = 0, AD = 0;
    for (int K = I - M + 1; K <= I; ++K) {
      SS += (In[K] - Mean) * (In[K] - Mean);
      AD += std::fabs(In[K] - Mean);
    }
    double V = 0;
    if (F == "std")
      V = std::sqrt(SS / (M - 1));
    else if (F == "stdp")
      V = std::sqrt(SS / M);
    else if (F == "var")
      V = SS / (M - 1);
    else if (F == "varp")
      V = SS / M;
    else if (F == "devsq")
      V = SS;
    else
      V = AD;
    R[I] = Checked(V);
  }
  if (M < Count) std::fill(R, R + M, R[M]);
}

void FnEvery(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  int Run = 0;
  for (int I = 0; I < Count; ++I) {
    Run = In[I] == 1 ? Run + 1 : 0;
    R[I] = I >= N && Run == N ? 1.0 : 0.0;
  }
}

void FnUpDownNDay(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv, F] = Op;
  const bool Up = F == "upnday";
  int Run = 0;
  for (int I = 1; I < Count; ++I) {
    Run = (Up ? In[I] > In[I - 1] : In[I] < In[I - 1]) ? Run + 1 : 0;
    R[I] = Run >= N ? 1.0 : 0.0;
  }
}

}  // namespace

void TGS::RegisterFunctions() {
  // Data names first: reserved, so that the compiler refuses to call them.
  // clang-format off
  static const char* const Reserved[] = {
      "drawk", "techname", "techtitle", "IndexA", "IndexADV", "IndexDEC", "IndexC", "IndexH",
      "IndexL", "IndexO", "IndexV", "capital", "totalcapital", "advance", "decline", "h", "l",
      "o", "c", "v", "high", "low", "open", "close", "vol", "amount", "year", "month", "day",
      "week", "hour", "minute", "fromopen"};
  static const std::pair<const char*, THandler> Functions[] = {
      {"barslastcount", &TGS::FnBarsLastCount}, {"rgb", &TGS::FnRgb},
      {"exist", &TGS::FnExist}, {"downnday", &TGS::Windowed<FnUpDownNDay>},
      {"upnday", &TGS::Windowed<FnUpDownNDay>}, {"nday", &TGS::FnNDay}, {"every", &TGS::Windowed<FnEvery>},
      {"const", &TGS::FnConst}, {"refdate", &TGS::FnRefDate}, {"finance", &TGS::FnExternal},
      {"dynainfo", &TGS::FnExternal}, {"ema", &TGS::Windowed<FnEma>}, {"wma", &TGS::Windowed<FnWma>},
      {"xma", &TGS::Windowed<FnXma>}, {"expma", &TGS::Windowed<FnEma>}, {"hhv", &TGS::Windowed<FnHhvLlv>},
      {"llv", &TGS::Windowed<FnHhvLlv>}, {"ma", &TGS::Windowed<FnMa>}, {"sma", &TGS::FnSma}, {"dma", &TGS::Windowed<FnDma>},
      {"ref", &TGS::Windowed<FnRef>}, {"if", &TGS::FnIf}, {"var", &TGS::Windowed<FnStatistics>},
      {"varp", &TGS::Windowed<FnStatistics>}, {"std", &TGS::Windowed<FnStatistics>}, {"stdp", &TGS::Windowed<FnStatistics>},
      {"devsq", &TGS::Windowed<FnStatistics>}, {"avedev", &TGS::Windowed<FnStatistics>},
      {"max", &TGS::FnTwoValues}, {"min", &TGS::FnTwoValues}, {"sum", &TGS::Windowed<FnSum>},
      {"pow", &TGS::FnTwoValues}, {"mod", &TGS::FnTwoValues}, {"cross", &TGS::FnTwoValues},
      {"sin", &TGS::FnOneValue}, {"abs", &TGS::FnOneValue}, {"cos", &TGS::FnOneValue},
      {"sqrt", &TGS::FnOneValue}, {"log", &TGS::FnOneValue}, {"tan", &TGS::FnOneValue},
      {"exp", &TGS::FnOneValue}, {"reverse", &TGS::FnOneValue}, {"acos", &TGS::FnOneValue},
      {"sgn", &TGS::FnOneValue}, {"ln", &TGS::FnOneValue}, {"not", &TGS::FnOneValue},
      {"atan", &TGS::FnOneValue}, {"asin", &TGS::FnOneValue}, {"ployline", &TGS::FnDraw},
      {"stickline", &TGS::FnDraw}, {"drawkline", &TGS::FnDraw}, {"drawicon", &TGS::FnDraw},
      {"drawtext", &TGS::FnDraw}, {"partline", &TGS::FnDraw}, {"colorstick", &TGS::FnDraw},
      {"volstick", &TGS::FnDraw}, {"twr", &TGS::FnDraw}, {"btx", &TGS::FnDraw},
      {"backset", &TGS::Windowed<FnBackSet>}, {"barscount", &TGS::FnOneValue},
      {"barslast", &TGS::FnBarsLastSince}, {"barssince", &TGS::FnBarsLastSince},
      {"count", &TGS::Windowed<FnCount>}, {"hhvbars", &TGS::Windowed<FnHhvLlvBars>},
      {"llvbars", &TGS::Windowed<FnHhvLlvBars>}, {"filter", &TGS::Windowed<FnFilter>},
      {"sumbars", &TGS::Windowed<FnSumBars>}, {"range", &TGS::FnRange}, {"ceiling", &TGS::FnOneValue},
      {"floor", &TGS::FnOneValue}, {"intpart", &TGS::FnOneValue},
      {"between", &TGS::FnBetween}, {"last", &TGS::FnLast}, {"input", &TGS::FnInput},
      {"forecast", &TGS::Windowed<FnForecast>}, {"slope", &TGS::Windowed<FnSlope>},
      {"winner", &TGS::FnUnsupported}, {"cost", &TGS::FnUnsupported},
      {"peak", &TGS::FnUnsupported}, {"trough", &TGS::FnUnsupported}};
  // clang-format on
  for (const char* Name : Reserved) FuncTable.AddFunction(Name, "", nullptr);
  for (const auto& [Name, Handler] : Functions) {
    FuncTable.AddFunction(Name, "",
                          [this, Handler = Handler](const std::string& T, const std::string& F,
                                                    const std::vector<std::string>& A) {
                            return (this->*Handler)(T, F, A);
                          });
  }
}

// --- argument helpers --------------------------------------------------------------------

Tbian* TGS::SeriesArg(const TArgs& Args, size_t Index) {
  return Index < Args.size() ? FindSeries(Args[Index]) : nullptr;
}

bool TGS::NumberArg(const TArgs& Args, size_t Index, double& Value) {
  Value = 0;
  return Index < Args.size() && OperandValue(Args[Index], Value);
}

bool TGS::Undefined(const TArgs& Args, size_t Index) {
  LastError = (Index < Args.size() ? Args[Index] : std::string()) + FormulaText("未定义!");
  return false;
}

// The checks every window function F(X, N) shares: the number N first, then the series X.
template <auto Window>
bool TGS::Windowed(const std::string& T, const std::string& F, const TArgs& A) {
  double N;
  if (!NumberArg(A, 1, N)) return Undefined(A, 1);
  Tbian* X = SeriesArg(A, 0);
  if (!X) return Undefined(A, 0);
  const int Count = X->Count;
  const double* In = X->Data(Count);
  Window(TWindow{In, TargetVar(T, Count).Data(Count), Count, IntArg(N), N, F});
  return true;
}

// --- two values and one value --------------------------------------------------------------

bool TGS::FnTwoValues(const std::string& T, const std::string& F, const TArgs& A) {
  TValue X, Y;
  if (A.size() < 2 || !ValueArg(A[0], X) || !ValueArg(A[1], Y)) return false;
  const int N = BarCount();
  double* R = TargetVar(T, N).Data(N);
  if (F == "max") {
    for (int I = 0; I < N; ++I) R[I] = X[I] > Y[I] ? X[I] : Y[I];
  } else if (F == "min") {
    for (int I = 0; I < N; ++I) R[I] = X[I] > Y[I] ? Y[I] : X[I];
  } else if (F == "pow") {
    for (int I = 0; I < N; ++I) R[I] = Checked(std::pow(X[I], Y[I]));
  } else if (F == "mod") {
    for (int I = 0; I < N; ++I) {
      const int64_t D = Truncated(Y[I]), V = Truncated(X[I]);
      // A zero divisor marks the bar; -1 is kept apart because the lowest integer
      // modulo -1 overflows.
      R[I] = D == 0 ? GSMissingValue : D == -1 ? 0.0 : double(V % D);
    }
  } else {
    for (int I = 0; I < N; ++I) R[I] = I > 0 && X[I - 1] < Y[I - 1] && X[I] > Y[I] ? 1.0 : 0.0;
  }
  return true;
}

bool TGS::FnOneValue(const std::string& T, const std::string& F, const TArgs& A) {
  static const std::pair<const char*, double (*)(double)> Pure[] = {
      {"abs", [](double x) { return std::fabs(x); }},
      {"sqrt", [](double x) { return std::sqrt(x); }},
      // LN is the base-10 logarithm as well: indicator files written for it rely on that.
      {"log", [](double x) { return std::log10(x); }},
      {"ln", [](double x) { return std::log10(x); }},
      {"exp", [](double x) { return std::exp(x); }},
      {"sin", [](double x) { return std::sin(x * Pi / 180); }},
      {"cos", [](double x) { return std::cos(x * Pi / 180); }},
      {"tan", [](double x) { return std::tan(x * Pi / 180); }},
      {"asin", [](double x) { return std::asin(x * Pi / 180); }},
      {"acos", [](double x) { return std::acos(x * Pi / 180); }},
      {"atan", [](double x) { return std::atan(x * Pi / 180); }},
      {"reverse", [](double x) { return -x; }},
      {"ceiling", [](double x) { return std::ceil(x); }},
      {"floor", [](double x) { return std::floor(x); }},
      {"intpart", [](double x) { return std::trunc(x); }},
      {"not", [](double x) { return x == 0 ? 1.0 : 0.0; }},
      {"sgn", [](double x) { return double((x > 0) - (x < 0)); }}};
  TValue X;
  if (A.empty() || !ValueArg(A[0], X)) return false;
  const int N = BarCount();
  double* R = TargetVar(T, N).Data(N);
  if (F == "barscount") {
    for (int I = 0; I < N; ++I) R[I] = I + 1;
    return true;
  }
  for (const auto& [Name, Fn] : Pure) {
    if (F != Name) continue;
    for (int I = 0; I < N; ++I) R[I] = Checked(Fn(X[I]));
    return true;
  }
  return false;
}

bool TGS::FnBarsLastSince(const std::string& T, const std::string& F, const TArgs& A) {
  Tbian* X = SeriesArg(A, 0);
  if (!X) return Undefined(A, 0);
  const int N = BarCount();
  const double* In = X->Data(N);
  double* R = TargetVar(T, N).Data(N);
  int Seen = -1;
  const bool Latest = F == "barslast";
  for (int I = 0; I < N; ++I) {
    // The current bar is not examined: a signal here counts from the next bar on.
    R[I] = Seen < 0 ? 0.0 : Latest ? double(I - Seen) : double(Seen);
    if (In[I] > 0 && (Latest || Seen < 0)) Seen = I;
  }
  return true;
}

bool TGS::FnSma(const std::string& T, const std::string&, const TArgs& A) {
  double Nv, Mv;
  if (!NumberArg(A, 1, Nv)) {
    LastError = (A.size() > 1 ? A[1] : std::string()) + FormulaText("没有定义!");
    return false;
  }
  if (!NumberArg(A, 2, Mv)) {
    LastError = (A.size() > 2 ? A[2] : std::string()) + FormulaText("没有定义!");
    return false;
  }
  Tbian* X = SeriesArg(A, 0);
  if (!X) return false;
  const int Count = X->Count, N = IntArg(Nv), M = IntArg(Mv);
  const double* In = X->Data(Count);
  double* R = TargetVar(T, Count).Data(Count);
  if (N == 0) {
    FillMissing(R, Count);
    return true;
  }
  for (int I = 0; I < Count; ++I)
    R[I] = I == 0 ? In[0] / N : (double(M) * In[I] + double(N - M) * R[I - 1]) / N;
  return true;
}

// --- statistics ------------------------------------------------------------------------------

// --- conditions and runs ---------------------------------------------------------------

bool TGS::FnIf(const std::string& T, const std::string&, const TArgs& A) {
  Tbian* C = SeriesArg(A, 0);
  if (!C) return Undefined(A, 0);
  TValue Yes, No;
  if (A.size() < 3 || !ValueArg(A[1], Yes) || !ValueArg(A[2], No)) return false;
  const int N = BarCount();
  const double* Cond = C->Data(N);
  double* R = TargetVar(T, N).Data(N);
  for (int I = 0; I < N; ++I) R[I] = Cond[I] != 0 ? Yes[I] : No[I];
  return true;
}

bool TGS::FnBetween(const std::string& T, const std::string&, const TArgs& A) {
  TValue X, Lo, Hi;
  if (A.size() < 3 || !ValueArg(A[0], X) || !ValueArg(A[1], Lo) || !ValueArg(A[2], Hi))
    return false;
  const int N = BarCount();
  double* R = TargetVar(T, N).Data(N);
  for (int I = 0; I < N; ++I)
    R[I] = (Lo[I] < X[I] && X[I] < Hi[I]) || (Hi[I] < X[I] && X[I] < Lo[I]) ? 1.0 : 0.0;
  return true;
}

bool TGS::FnBarsLastCount(const std::string& T, const std::string&, const TArgs& A) {
  TValue X;
  if (A.empty() || !ValueArg(A[0], X)) return Undefined(A, 0);
  const int N = BarCount();
  double* R = TargetVar(T, N).Data(N);
  int Run = 0;
  for (int I = 0; I < N; ++I) {
    Run = X[I] != 0 ? Run + 1 : 0;
    R[I] = Run;
  }
  return true;
}

bool TGS::FnExist(const std::string& T, const std::string&, const TArgs& A) {
  double Nv;
  if (!NumberArg(A, 1, Nv)) return Undefined(A, 1);
  const int N = IntArg(Nv);
  if (N < 1) {
    LastError = FormulaText("EXIST(X,N) N不能小于1!");
    return false;
  }
  Tbian* X = SeriesArg(A, 0);
  if (!X) return Undefined(A, 0);
  const int Count = X->Count;
  const double* In = X->Data(Count);
  double* R = TargetVar(T, Count).Data(Count);
  float S = 0;  // kept in single precision, as the sum always was
  for (int I = 0; I < Count; ++I) {
    S += float(In[I]);
    if (I >= N) S -= float(In[I - N]);
    R[I] = S > 0 ? 1.0 : 0.0;
  }
  return true;
}

bool TGS::FnLast(const std::string& T, const std::string&, const TArgs& A) {
  double Av, Bv;
  if (!NumberArg(A, 1, Av)) return Undefined(A, 1);
  if (!NumberArg(A, 2, Bv)) return Undefined(A, 2);
  Tbian* X = SeriesArg(A, 0);
  if (!X) return Undefined(A, 0);
  const int Count = X->Count, From = IntArg(Av), To = IntArg(Bv);
  const double* In = X->Data(Count);
  double* R = TargetVar(T, Count).Data(Count);
  if (!(0 < To && To < From)) return true;
  int Run = 0;
  for (int I = 0; I < Count; ++I) {
    Run = In[I] == 1 ? Run + 1 : 0;
    R[I] = I >= From && Run == From - To ? 1.0 : 0.0;
  }
  return true;
}

bool TGS::FnNDay(const std::string& T, const std::string&, const TArgs& A) {
  Tbian* X = SeriesArg(A, 0);
  if (!X) return Undefined(A, 0);
  Tbian* Y = SeriesArg(A, 1);
  if (!Y) return Undefined(A, 1);
  double Nv;
  if (!NumberArg(A, 2, Nv)) return Undefined(A, 2);
  const int Count = X->Count, N = IntArg(Nv);
  const double* Xs = X->Data(Count);
  const double* Ys = Y->Data(Count);
  double* R = TargetVar(T, Count).Data(Count);
  int Hits = 0;
  for (int I = 0; I < Count; ++I) {
    Hits += Xs[I] > Ys[I];
    if (N > 0 && I >= N) Hits -= Xs[I - N] > Ys[I - N];
    R[I] = Hits == N ? 1.0 : 0.0;
  }
  return true;
}

// --- named constants ------------------------------------------------------------------------

bool TGS::FnConst(const std::string& T, const std::string&, const TArgs& A) {
  Tbian* X = SeriesArg(A, 0);
  if (!X) return Undefined(A, 0);
  DefineConst(T, Fixed3(X->Count > 0 ? X->Data(X->Count)[X->Count - 1] : 0.0));
  return true;
}

bool TGS::FnRefDate(const std::string& T, const std::string&, const TArgs& A) {
  Tbian* Date = FindBase("date");
  if (!Date) {
    LastError = FormulaText("没有Date原始数据,不能使用:REFDATE!");
    return false;
  }
  Tbian* X = SeriesArg(A, 0);
  if (!X) return Undefined(A, 0);
  double D;
  if (!NumberArg(A, 1, D)) return Undefined(A, 1);
  // D is written 1YYMMDD: 1120105 is 2012-01-05.
  const int64_t Wanted = Truncated(D) + 19000000;
  const int Count = std::min(Date->Count, X->Count);
  const double* Dates = Date->Data(Count);
  for (int I = 0; I < Count; ++I) {
    if (Truncated(Dates[I]) != Wanted) continue;
    DefineConst(T, Fixed3(X->Data(Count)[I]));
    break;
  }
  return true;
}

bool TGS::FnRgb(const std::string& T, const std::string&, const TArgs& A) {
  int Part[3];
  for (size_t K = 0; K < 3; ++K) {
    double V;
    if (!NumberArg(A, K, V)) return Undefined(A, K);
    // Clamped so that the colour word always has its six digits.
    Part[K] = std::clamp(IntArg(V), 0, 255);
  }
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "COLOR%02X%02X%02X", Part[2], Part[1], Part[0]);
  DefineConst(T, Buf);
  return true;
}

bool TGS::FnInput(const std::string& T, const std::string&, const TArgs& A) {
  int32_t V[4];
  for (size_t K = 0; K < 4; ++K) {
    if (K >= A.size()) return Undefined(A, K);
    const std::string& S = A[K];
    const bool Digits = !S.empty() && std::all_of(S.begin() + (S[0] == '-'), S.end(),
                                                  [](char Ch) { return Ch >= '0' && Ch <= '9'; });
    if (!Digits || S == "-" || S.size() > 10 || std::abs(std::stoll(S)) > INT32_MAX) {
      LastError = S + FormulaText(" 不是整数!");
      return false;
    }
    V[K] = int32_t(std::stoll(S));
  }
  DefineConst(T, A[3]);
  for (TGSParam& P : ParamTable) {
    if (!P.Name.empty()) continue;
    P = {T, V[0], V[1], V[2], V[3]};
    break;
  }
  return true;
}

bool TGS::FnExternal(const std::string&, const std::string&, const TArgs&) {
  // No quote or financial table is supplied in this client.
  return false;
}

// --- drawing and the rest -----------------------------------------------------------------

bool TGS::FnDraw(const std::string&, const std::string& F, const TArgs& A) {
  std::string Entry = F + "=";
  for (size_t K = 0; K < A.size(); ++K) Entry += (K ? "," : "") + A[K];
  DrawList.push_back(Entry);
  return true;
}

bool TGS::FnRange(const std::string&, const std::string&, const TArgs&) { return true; }

bool TGS::FnUnsupported(const std::string&, const std::string& F, const TArgs&) {
  LastError = FormulaText("尚不支持: ") + LowerCase(F) + FormulaText("函数 !");
  return false;
}
