// The function library of the formula engine: every name a program may call, and the
// operators of its statements, each resolved to its own function when a program compiles.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Public/ToolsUtils.h"
#include "client/chart/UFormulaMessage.h"
#include "client/chart/UFunclist.h"
#include "client/chart/UGSProgram.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

using TValue = TGSCall::TValue;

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

// --- window functions F(X, N) ------------------------------------------------------------

// The operands of a window function: X's values and the result, both of X's bar count, and
// N whole and as written (DMA and SUMBARS read it as a real number).
struct TWindow {
  const double* In;
  double* R;
  int Count;
  int N;
  double Nv;
};

void FnMa(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
  MovingAverage(In, Count, N, R);
}

void FnEma(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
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
  const auto& [In, R, Count, N, Nv] = Op;
  for (int I = 0; I < Count; ++I) R[I] = I == 0 ? In[0] : Nv * In[I] + (1 - Nv) * R[I - 1];
}

void FnWma(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
  WeightedAverage(In, Count, N, R);
}

void FnForecast(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
  std::vector<double> W(static_cast<size_t>(Count)), M(static_cast<size_t>(Count));
  WeightedAverage(In, Count, N, W.data());
  MovingAverage(In, Count, N, M.data());
  for (int I = 0; I < Count; ++I)
    R[I] = N <= 0 ? GSMissingValue : 3 * W[size_t(I)] - 2 * M[size_t(I)];
}

void FnXma(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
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
  const auto& [In, R, Count, N, Nv] = Op;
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
  const auto& [In, R, Count, N, Nv] = Op;
  double S = 0;
  for (int I = 0; I < Count; ++I) {
    S += In[I];
    if (N > 0 && I >= N) S -= In[I - N];
    R[I] = S;
  }
}

void FnSumBars(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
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
  const auto& [In, R, Count, N, Nv] = Op;
  for (int I = 0; I < Count; ++I) {
    const int64_t K = int64_t(I) - N;
    if (N >= 0)
      R[I] = I < N ? In[0] : In[K];
    else
      R[I] = K < Count ? In[K] : 0.0;
  }
}

// HHV and LLV.
template <bool High>
void FnExtreme(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
  // The window holds N+1 values (bars i-N..i), and the search starts from +-1000000.
  for (int I = 0; I < Count; ++I) {
    double Best = High ? -1000000.0 : 1000000.0;
    // The scan is short and runs for every bar: unrolled, its speed no longer hangs on
    // where the loop happens to fall in the code.
#pragma GCC unroll 2
    for (int64_t K = std::max<int64_t>(0, int64_t(I) - N); K <= I; ++K)
      if (High ? In[K] > Best : In[K] < Best) Best = In[K];
    R[I] = Best;
  }
}

// HHVBARS and LLVBARS.
template <bool High>
void FnExtremeBars(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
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
  const auto& [In, R, Count, N, Nv] = Op;
  int Hits = 0;
  for (int I = 0; I < Count; ++I) {
    Hits += In[I] > 0;
    if (N > 0 && I >= N) Hits -= In[I - N] > 0;
    R[I] = Hits;
  }
}

void FnFilter(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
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
  const auto& [In, R, Count, N, Nv] = Op;
  for (int I = 0; I < Count; ++I)
    if (In[I] == 1)
      for (int64_t K = std::max<int64_t>(0, int64_t(I) - N); K <= I; ++K) R[K] = 1;
}

// The measures of a window's spread, from the sum of squared deviations from the mean of
// M values.
double Std(double SS, int M) { return std::sqrt(SS / (M - 1)); }
double Stdp(double SS, int M) { return std::sqrt(SS / M); }
double Var(double SS, int M) { return SS / (M - 1); }
double Varp(double SS, int M) { return SS / M; }
double DevSq(double SS, int) { return SS; }

// The mean and squared deviations of the M values that end at bar I, summed directly.
struct TDeviations {
  double Mean = 0, SS = 0;

  void Sum(const double* In, int I, int M) {
    double Total = 0;
    for (int K = I - M + 1; K <= I; ++K) Total += In[K];
    Mean = Total / M;
    SS = 0;
    for (int K = I - M + 1; K <= I; ++K) SS += (In[K] - Mean) * (In[K] - Mean);
  }
  // The window moves on by one bar: Out leaves it, New enters. Returns a bound on the size
  // of the terms the step rounded, relative to which its rounding error stays below 1e-15.
  double Slide(double Out, double New, int M) {
    const double Prev = Mean;
    Mean += (New - Out) / M;
    SS += (New - Out) * (New - Mean + Out - Prev);
    return std::fabs(New - Out) * (std::fabs(New) + std::fabs(Out) + 2 * std::fabs(Mean));
  }
};

// The window holds N-1 values; its first result is copied back over the earlier bars.
template <double (*Measure)(double SS, int M)>
void FnSpread(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
  if (N > Count) return;
  const int M = N - 1;
  if (M <= 0) {
    FillMissing(R, Count);
    return;
  }
  // Sliding the sums costs a few steps a bar where summing the window costs 2M, but each
  // slide rounds in proportion to the values that pass, not to their spread. The window is
  // summed afresh every M bars, and whenever the slides' rounding could reach 1e-11 of the
  // sum (a spike left the window, or the values lie close together far from zero), so that
  // the results keep the summed ones' precision. Flat data slides without rounding: 0 stays 0.
  TDeviations D;
  double Rounded = 0;  // the slides' bound since the window was last summed
  int Slides = M;
  for (int I = M; I < Count; ++I) {
    const bool Fresh = Slides == M;
    if (!Fresh) {
      Rounded += D.Slide(In[I - M], In[I], M);
      ++Slides;
    }
    if (Fresh || !(D.SS * 1e4 >= Rounded)) {
      D.Sum(In, I, M);
      Rounded = 0;
      Slides = 0;
    }
    R[I] = Checked(Measure(D.SS, M));
  }
  if (M < Count) std::fill(R, R + M, R[M]);
}

// AVEDEV: the mean absolute deviation has no running form, each window is summed.
void FnAveDev(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
  if (N > Count) return;
  const int M = N - 1;
  if (M <= 0) {
    FillMissing(R, Count);
    return;
  }
  TDeviations D;
  for (int I = M; I < Count; ++I) {
    D.Sum(In, I, M);
    double AD = 0;
    for (int K = I - M + 1; K <= I; ++K) AD += std::fabs(In[K] - D.Mean);
    R[I] = Checked(AD);
  }
  if (M < Count) std::fill(R, R + M, R[M]);
}

void FnEvery(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
  int Run = 0;
  for (int I = 0; I < Count; ++I) {
    Run = In[I] == 1 ? Run + 1 : 0;
    R[I] = I >= N && Run == N ? 1.0 : 0.0;
  }
}

// UPNDAY and DOWNNDAY.
template <bool Up>
void FnNDayRun(const TWindow& Op) {
  const auto& [In, R, Count, N, Nv] = Op;
  int Run = 0;
  for (int I = 1; I < Count; ++I) {
    Run = (Up ? In[I] > In[I - 1] : In[I] < In[I - 1]) ? Run + 1 : 0;
    R[I] = Run >= N ? 1.0 : 0.0;
  }
}

// The checks every window function F(X, N) shares: the number N first, then the series X.
template <void (*Window)(const TWindow&)>
bool Windowed(const TGSCall& C) {
  double N;
  if (!C.Number(1, N)) return C.Undefined(1);
  Tbian* X = C.Series(0);
  if (!X) return C.Undefined(0);
  const int Count = X->Count;
  const double* In = X->Data(Count);
  Window(TWindow{In, C.Result(Count), Count, IntArg(N), N});
  return true;
}

// --- operators, two values and one value ---------------------------------------------------

double Plus(double A, double B) { return A + B; }
double Minus(double A, double B) { return A - B; }
double Times(double A, double B) { return A * B; }
double Divided(double A, double B) { return B == 0 ? 0.0 : A / B; }
double Equal(double A, double B) { return A == B ? 1.0 : 0.0; }
double Greater(double A, double B) { return A > B ? 1.0 : 0.0; }
double GreaterEqual(double A, double B) { return A >= B ? 1.0 : 0.0; }
double Less(double A, double B) { return A < B ? 1.0 : 0.0; }
double LessEqual(double A, double B) { return A <= B ? 1.0 : 0.0; }
double BitOr(double A, double B) { return double(Truncated(A) | Truncated(B)); }
double BitAnd(double A, double B) { return double(Truncated(A) & Truncated(B)); }

// T:=A op B. The target exists even when an operand turns out undefined.
template <double (*Op)(double, double)>
bool FnOperator(const TGSCall& C) {
  const int N = C.Bars();
  Tbian& R = C.Target(N);
  TValue A, B;
  if (!C.Value(0, A)) return C.Undefined(0);
  if (!C.Value(1, B)) return C.Undefined(1);
  double* Out = R.Data(N);
  // A loop for each mix of series and number: asking on every bar which operand is a series
  // costs more than the operation.
  if (A.S && B.S)
    for (int I = 0; I < N; ++I) Out[I] = Op(A.S[I], B.S[I]);
  else if (A.S)
    for (int I = 0; I < N; ++I) Out[I] = Op(A.S[I], B.V);
  else if (B.S)
    for (int I = 0; I < N; ++I) Out[I] = Op(A.V, B.S[I]);
  else
    std::fill(Out, Out + N, Op(A.V, B.V));
  return true;
}

double Max(double X, double Y) { return X > Y ? X : Y; }
double Min(double X, double Y) { return X > Y ? Y : X; }
double Pow(double X, double Y) { return Checked(std::pow(X, Y)); }
double Mod(double X, double Y) {
  const int64_t D = Truncated(Y), V = Truncated(X);
  // A zero divisor marks the bar; -1 is kept apart because the lowest integer modulo -1
  // overflows.
  return D == 0 ? GSMissingValue : D == -1 ? 0.0 : double(V % D);
}

// MAX, MIN, POW and MOD of two values, bar by bar.
template <double (*Fn)(double, double)>
bool FnTwoValues(const TGSCall& C) {
  TValue X, Y;
  if (C.Args.size() < 2 || !C.Value(0, X) || !C.Value(1, Y)) return false;
  const int N = C.Bars();
  double* R = C.Result(N);
  for (int I = 0; I < N; ++I) R[I] = Fn(X[I], Y[I]);
  return true;
}

bool FnCross(const TGSCall& C) {
  TValue X, Y;
  if (C.Args.size() < 2 || !C.Value(0, X) || !C.Value(1, Y)) return false;
  const int N = C.Bars();
  double* R = C.Result(N);
  for (int I = 0; I < N; ++I) R[I] = I > 0 && X[I - 1] < Y[I - 1] && X[I] > Y[I] ? 1.0 : 0.0;
  return true;
}

double Abs(double X) { return std::fabs(X); }
double Sqrt(double X) { return std::sqrt(X); }
// LN is the base-10 logarithm as well: indicator files written for it rely on that.
double Log(double X) { return std::log10(X); }
double Exp(double X) { return std::exp(X); }
// The angles of the trigonometric functions are in degrees.
double Sin(double X) { return std::sin(X * Pi / 180); }
double Cos(double X) { return std::cos(X * Pi / 180); }
double Tan(double X) { return std::tan(X * Pi / 180); }
double ASin(double X) { return std::asin(X * Pi / 180); }
double ACos(double X) { return std::acos(X * Pi / 180); }
double ATan(double X) { return std::atan(X * Pi / 180); }
double Reverse(double X) { return -X; }
double Ceiling(double X) { return std::ceil(X); }
double Floor(double X) { return std::floor(X); }
double IntPart(double X) { return std::trunc(X); }
double Not(double X) { return X == 0 ? 1.0 : 0.0; }
double Sgn(double X) { return double((X > 0) - (X < 0)); }

template <double (*Fn)(double)>
bool FnOneValue(const TGSCall& C) {
  TValue X;
  if (C.Args.empty() || !C.Value(0, X)) return false;
  const int N = C.Bars();
  double* R = C.Result(N);
  for (int I = 0; I < N; ++I) R[I] = Checked(Fn(X[I]));
  return true;
}

bool FnBarsCount(const TGSCall& C) {
  TValue X;
  if (C.Args.empty() || !C.Value(0, X)) return false;
  const int N = C.Bars();
  double* R = C.Result(N);
  for (int I = 0; I < N; ++I) R[I] = I + 1;
  return true;
}

// BARSLAST (bars since the latest signal) and BARSSINCE (since the first).
template <bool Latest>
bool FnBarsLastSince(const TGSCall& C) {
  Tbian* X = C.Series(0);
  if (!X) return C.Undefined(0);
  const int N = C.Bars();
  const double* In = X->Data(N);
  double* R = C.Result(N);
  int Seen = -1;
  for (int I = 0; I < N; ++I) {
    // The current bar is not examined: a signal here counts from the next bar on.
    R[I] = Seen < 0 ? 0.0 : Latest ? double(I - Seen) : double(Seen);
    if (In[I] > 0 && (Latest || Seen < 0)) Seen = I;
  }
  return true;
}

bool FnSma(const TGSCall& C) {
  double Nv, Mv;
  if (!C.Number(1, Nv))
    return C.Fail((C.Args.size() > 1 ? C.Args[1] : std::string()) + FormulaText("没有定义!"));
  if (!C.Number(2, Mv))
    return C.Fail((C.Args.size() > 2 ? C.Args[2] : std::string()) + FormulaText("没有定义!"));
  Tbian* X = C.Series(0);
  if (!X) return false;
  const int Count = X->Count, N = IntArg(Nv), M = IntArg(Mv);
  const double* In = X->Data(Count);
  double* R = C.Result(Count);
  if (N == 0) {
    FillMissing(R, Count);
    return true;
  }
  for (int I = 0; I < Count; ++I)
    R[I] = I == 0 ? In[0] / N : (double(M) * In[I] + double(N - M) * R[I - 1]) / N;
  return true;
}

// --- conditions and runs ---------------------------------------------------------------

// Yes where Cond holds, else No, chosen without a jump: the condition of IF changes from bar
// to bar as the prices do, and a jump on it would be mispredicted on every other bar.
double Choose(bool Cond, double Yes, double No) {
  const uint64_t Mask = -uint64_t(Cond);
  return std::bit_cast<double>((std::bit_cast<uint64_t>(Yes) & Mask) |
                               (std::bit_cast<uint64_t>(No) & ~Mask));
}

bool FnIf(const TGSCall& C) {
  Tbian* Cond = C.Series(0);
  if (!Cond) return C.Undefined(0);
  TValue Yes, No;
  if (C.Args.size() < 3 || !C.Value(1, Yes) || !C.Value(2, No)) return false;
  const int N = C.Bars();
  const double* When = Cond->Data(N);
  double* R = C.Result(N);
  for (int I = 0; I < N; ++I) R[I] = Choose(When[I] != 0, Yes[I], No[I]);
  return true;
}

bool FnBetween(const TGSCall& C) {
  TValue X, Lo, Hi;
  if (C.Args.size() < 3 || !C.Value(0, X) || !C.Value(1, Lo) || !C.Value(2, Hi)) return false;
  const int N = C.Bars();
  double* R = C.Result(N);
  for (int I = 0; I < N; ++I)
    R[I] = (Lo[I] < X[I] && X[I] < Hi[I]) || (Hi[I] < X[I] && X[I] < Lo[I]) ? 1.0 : 0.0;
  return true;
}

bool FnBarsLastCount(const TGSCall& C) {
  TValue X;
  if (C.Args.empty() || !C.Value(0, X)) return C.Undefined(0);
  const int N = C.Bars();
  double* R = C.Result(N);
  int Run = 0;
  for (int I = 0; I < N; ++I) {
    Run = X[I] != 0 ? Run + 1 : 0;
    R[I] = Run;
  }
  return true;
}

bool FnExist(const TGSCall& C) {
  double Nv;
  if (!C.Number(1, Nv)) return C.Undefined(1);
  const int N = IntArg(Nv);
  if (N < 1) return C.Fail(FormulaText("EXIST(X,N) N不能小于1!"));
  Tbian* X = C.Series(0);
  if (!X) return C.Undefined(0);
  const int Count = X->Count;
  const double* In = X->Data(Count);
  double* R = C.Result(Count);
  float S = 0;  // kept in single precision, as the sum always was
  for (int I = 0; I < Count; ++I) {
    S += float(In[I]);
    if (I >= N) S -= float(In[I - N]);
    R[I] = S > 0 ? 1.0 : 0.0;
  }
  return true;
}

bool FnLast(const TGSCall& C) {
  double Av, Bv;
  if (!C.Number(1, Av)) return C.Undefined(1);
  if (!C.Number(2, Bv)) return C.Undefined(2);
  Tbian* X = C.Series(0);
  if (!X) return C.Undefined(0);
  const int Count = X->Count, From = IntArg(Av), To = IntArg(Bv);
  const double* In = X->Data(Count);
  double* R = C.Result(Count);
  if (!(0 < To && To < From)) return true;
  int Run = 0;
  for (int I = 0; I < Count; ++I) {
    Run = In[I] == 1 ? Run + 1 : 0;
    R[I] = I >= From && Run == From - To ? 1.0 : 0.0;
  }
  return true;
}

bool FnNDay(const TGSCall& C) {
  Tbian* X = C.Series(0);
  if (!X) return C.Undefined(0);
  Tbian* Y = C.Series(1);
  if (!Y) return C.Undefined(1);
  double Nv;
  if (!C.Number(2, Nv)) return C.Undefined(2);
  const int Count = X->Count, N = IntArg(Nv);
  const double* Xs = X->Data(Count);
  const double* Ys = Y->Data(Count);
  double* R = C.Result(Count);
  int Hits = 0;
  for (int I = 0; I < Count; ++I) {
    Hits += Xs[I] > Ys[I];
    if (N > 0 && I >= N) Hits -= Xs[I - N] > Ys[I - N];
    R[I] = Hits == N ? 1.0 : 0.0;
  }
  return true;
}

// --- named constants ------------------------------------------------------------------------

bool FnConst(const TGSCall& C) {
  Tbian* X = C.Series(0);
  if (!X) return C.Undefined(0);
  C.DefineConst(Fixed3(X->Count > 0 ? X->Data(X->Count)[X->Count - 1] : 0.0));
  return true;
}

bool FnRefDate(const TGSCall& C) {
  Tbian* Date = C.BaseSeries("date");
  if (!Date) return C.Fail(FormulaText("没有Date原始数据,不能使用:REFDATE!"));
  Tbian* X = C.Series(0);
  if (!X) return C.Undefined(0);
  double D;
  if (!C.Number(1, D)) return C.Undefined(1);
  // D is written 1YYMMDD: 1120105 is 2012-01-05.
  const int64_t Wanted = Truncated(D) + 19000000;
  const int Count = std::min(Date->Count, X->Count);
  const double* Dates = Date->Data(Count);
  for (int I = 0; I < Count; ++I) {
    if (Truncated(Dates[I]) != Wanted) continue;
    C.DefineConst(Fixed3(X->Data(Count)[I]));
    break;
  }
  return true;
}

bool FnRgb(const TGSCall& C) {
  int Part[3];
  for (size_t K = 0; K < 3; ++K) {
    double V;
    if (!C.Number(K, V)) return C.Undefined(K);
    // Clamped so that the colour word always has its six digits.
    Part[K] = std::clamp(IntArg(V), 0, 255);
  }
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "COLOR%02X%02X%02X", Part[2], Part[1], Part[0]);
  C.DefineConst(Buf);
  return true;
}

bool FnInput(const TGSCall& C) {
  int32_t V[4];
  for (size_t K = 0; K < 4; ++K) {
    if (K >= C.Args.size()) return C.Undefined(K);
    const std::string& S = C.Args[K];
    const bool Digits = !S.empty() && std::all_of(S.begin() + (S[0] == '-'), S.end(),
                                                  [](char Ch) { return Ch >= '0' && Ch <= '9'; });
    if (!Digits || S == "-" || S.size() > 10 || std::abs(std::stoll(S)) > INT32_MAX)
      return C.Fail(S + FormulaText(" 不是整数!"));
    V[K] = int32_t(std::stoll(S));
  }
  C.DefineConst(C.Args[3]);
  C.AddParam(V[0], V[1], V[2], V[3]);
  return true;
}

bool FnExternal(const TGSCall&) {
  // No quote or financial table is supplied in this client.
  return false;
}

// --- drawing and the rest -----------------------------------------------------------------

template <TGSDraw::TKind Kind>
bool FnDraw(const TGSCall& C) {
  C.Draw(TGSDraw::Drawing(Kind, C.Args));
  return true;
}

bool FnRange(const TGSCall&) { return true; }

bool FnUnsupported(const TGSCall& C) {
  return C.Fail(FormulaText("尚不支持: ") + LowerCase(C.Name) + FormulaText("函数 !"));
}

// clang-format off
struct TEntry {
  const char* Name;
  TFormulaFunc Function;
};
// Data names first: reserved, so that the compiler refuses to call them. Then the library,
// in the system's order.
const TEntry Library[] = {
    {"drawk", nullptr}, {"techname", nullptr}, {"techtitle", nullptr}, {"IndexA", nullptr},
    {"IndexADV", nullptr}, {"IndexDEC", nullptr}, {"IndexC", nullptr}, {"IndexH", nullptr},
    {"IndexL", nullptr}, {"IndexO", nullptr}, {"IndexV", nullptr}, {"capital", nullptr},
    {"totalcapital", nullptr}, {"advance", nullptr}, {"decline", nullptr}, {"h", nullptr},
    {"l", nullptr}, {"o", nullptr}, {"c", nullptr}, {"v", nullptr}, {"high", nullptr},
    {"low", nullptr}, {"open", nullptr}, {"close", nullptr}, {"vol", nullptr},
    {"amount", nullptr}, {"year", nullptr}, {"month", nullptr}, {"day", nullptr},
    {"week", nullptr}, {"hour", nullptr}, {"minute", nullptr}, {"fromopen", nullptr},
    {"barslastcount", FnBarsLastCount}, {"rgb", FnRgb}, {"exist", FnExist},
    {"downnday", Windowed<FnNDayRun<false>>}, {"upnday", Windowed<FnNDayRun<true>>},
    {"nday", FnNDay}, {"every", Windowed<FnEvery>}, {"const", FnConst},
    {"refdate", FnRefDate}, {"finance", FnExternal}, {"dynainfo", FnExternal},
    {"ema", Windowed<FnEma>}, {"wma", Windowed<FnWma>}, {"xma", Windowed<FnXma>},
    {"expma", Windowed<FnEma>}, {"hhv", Windowed<FnExtreme<true>>},
    {"llv", Windowed<FnExtreme<false>>}, {"ma", Windowed<FnMa>}, {"sma", FnSma},
    {"dma", Windowed<FnDma>}, {"ref", Windowed<FnRef>}, {"if", FnIf},
    {"var", Windowed<FnSpread<Var>>}, {"varp", Windowed<FnSpread<Varp>>},
    {"std", Windowed<FnSpread<Std>>}, {"stdp", Windowed<FnSpread<Stdp>>},
    {"devsq", Windowed<FnSpread<DevSq>>}, {"avedev", Windowed<FnAveDev>},
    {"max", FnTwoValues<Max>}, {"min", FnTwoValues<Min>}, {"sum", Windowed<FnSum>},
    {"pow", FnTwoValues<Pow>}, {"mod", FnTwoValues<Mod>}, {"cross", FnCross},
    {"sin", FnOneValue<Sin>}, {"abs", FnOneValue<Abs>}, {"cos", FnOneValue<Cos>},
    {"sqrt", FnOneValue<Sqrt>}, {"log", FnOneValue<Log>}, {"tan", FnOneValue<Tan>},
    {"exp", FnOneValue<Exp>}, {"reverse", FnOneValue<Reverse>}, {"acos", FnOneValue<ACos>},
    {"sgn", FnOneValue<Sgn>}, {"ln", FnOneValue<Log>}, {"not", FnOneValue<Not>},
    {"atan", FnOneValue<ATan>}, {"asin", FnOneValue<ASin>},
    {"ployline", FnDraw<TGSDraw::PloyLine>}, {"stickline", FnDraw<TGSDraw::StickLine>},
    {"drawkline", FnDraw<TGSDraw::DrawKLine>}, {"drawicon", FnDraw<TGSDraw::DrawIcon>},
    {"drawtext", FnDraw<TGSDraw::DrawText>}, {"partline", FnDraw<TGSDraw::PartLine>},
    {"colorstick", FnDraw<TGSDraw::ColorStick>}, {"volstick", FnDraw<TGSDraw::VolStick>},
    {"twr", FnDraw<TGSDraw::Twr>}, {"btx", FnDraw<TGSDraw::Btx>},
    {"backset", Windowed<FnBackSet>}, {"barscount", FnBarsCount},
    {"barslast", FnBarsLastSince<true>}, {"barssince", FnBarsLastSince<false>},
    {"count", Windowed<FnCount>}, {"hhvbars", Windowed<FnExtremeBars<true>>},
    {"llvbars", Windowed<FnExtremeBars<false>>}, {"filter", Windowed<FnFilter>},
    {"sumbars", Windowed<FnSumBars>}, {"range", FnRange}, {"ceiling", FnOneValue<Ceiling>},
    {"floor", FnOneValue<Floor>}, {"intpart", FnOneValue<IntPart>},
    {"between", FnBetween}, {"last", FnLast}, {"input", FnInput},
    {"forecast", Windowed<FnForecast>}, {"slope", Windowed<FnSlope>},
    {"winner", FnUnsupported}, {"cost", FnUnsupported},
    {"peak", FnUnsupported}, {"trough", FnUnsupported}};

const TGSOperator Operators[] = {
    {">=", FnOperator<GreaterEqual>}, {"<=", FnOperator<LessEqual>}, {"+", FnOperator<Plus>},
    {"*", FnOperator<Times>}, {"/", FnOperator<Divided>}, {"<", FnOperator<Less>},
    {">", FnOperator<Greater>}, {"=", FnOperator<Equal>}, {"|", FnOperator<BitOr>},
    {"&", FnOperator<BitAnd>}, {"-", FnOperator<Minus>}};
// clang-format on

}  // namespace

const TFunclist& GSFunctions() {
  static const TFunclist Table = [] {
    TFunclist List;
    for (const auto& [Name, Function] : Library) List.AddFunction(Name, "", Function);
    return List;
  }();
  return Table;
}

std::span<const TGSOperator> GSOperators() { return Operators; }

// --- the call's helpers -------------------------------------------------------------------

Tbian* TGSCall::Series(size_t Index) const {
  return Index < Args.size() ? Gs_.FindSeries(Args[Index]) : nullptr;
}

bool TGSCall::Number(size_t Index, double& Value) const {
  Value = 0;
  return Index < Args.size() && Gs_.OperandValue(Args[Index], Value);
}

bool TGSCall::Value(size_t Index, TValue& Value) const {
  if (Index >= Args.size()) return false;
  if (Tbian* S = Gs_.FindSeries(Args[Index])) {
    Value.S = S->Data(Bars());
    return true;
  }
  Value.S = nullptr;
  return Gs_.OperandValue(Args[Index], Value.V);
}

bool TGSCall::Undefined(size_t Index) const {
  return Fail((Index < Args.size() ? Args[Index] : std::string()) + FormulaText("未定义!"));
}

bool TGSCall::Fail(const std::string& Error) const {
  Gs_.LastError = Error;
  return false;
}

void TGSCall::AddParam(int32_t Low, int32_t High, int32_t Default, int32_t Value) const {
  for (TGSParam& P : Gs_.ParamTable_) {
    if (!P.Name.empty()) continue;
    P = {Target_, Low, High, Default, Value};
    return;
  }
}
