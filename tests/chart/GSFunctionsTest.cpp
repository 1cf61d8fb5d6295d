// The function library: each function's window rules, first values and odd corners.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/chart/GSTestUtil.h"

namespace {

using Lines = std::vector<std::string>;
using Values = std::vector<double>;

// Miss is the value a function writes where it has no result.
constexpr double Miss = GSMissingValue;

void ExpectSeries(const Values& Actual, const Values& Expected, const std::string& What) {
  // Size is asserted first so that the loop below never indexes past the shorter vector.
  ASSERT_EQ(Actual.size(), Expected.size()) << What;
  for (size_t I = 0; I < Expected.size(); ++I)
    EXPECT_NEAR(Actual[I], Expected[I], 1e-9) << What << " bar " << I;
}

// Examples taken from the cases: MA averages whatever bars exist before its window fills, so bar 1
// gives (1+2)/2=1.5. REF(C,1) repeats bar 0's own value, while REF(C,-1) writes 0 on the last bar.
// SUM and COUNT with 0 accumulate from the first bar. FILTER(C,2) silences the two bars after each
// signal, giving 1,0,0,1,0,0. SIN and COS take degrees. MOD(5.9,3) gives 2, and MOD by 0, EXP(1e6)
// or POW of a negative base to 0.5 each give Miss.
TEST(GSFunctions, ComputeEveryBar) {
  struct Case {
    const char* Program;
    Values Close;
    Values Open;
    Values Expected;  // of the variable x
  };
  const Values Ones6 = {1, 1, 1, 1, 1, 1};
  const Case Cases[] = {
      {"X:=MA(C,5)", {1, 2, 3, 4, 5, 6}, {}, {1, 1.5, 2, 2.5, 3, 4}},
      {"X:=MA(C,0)", {1, 2}, {}, {Miss, Miss}},
      {"X:=EMA(C,3)", {1, 2, 3, 4}, {}, {1, 2, 8.0 / 3, 10.0 / 3}},
      {"X:=EXPMA(C,3)", {1, 2, 3, 4}, {}, {1, 2, 8.0 / 3, 10.0 / 3}},
      {"X:=SMA(C,3,1)", {3, 3}, {}, {1, 5.0 / 3}},
      {"X:=DMA(C,0.5)", {2, 4, 6}, {}, {2, 3, 4.5}},
      {"X:=WMA(C,3)", {1, 2, 3, 4}, {}, {1, 5.0 / 3, 7.0 / 3, 10.0 / 3}},
      {"X:=FORECAST(C,3)", {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
      {"X:=XMA(C,3)", {1, 2, 3, 4, 5}, {}, {1.5, 2, 3, 4, 4.5}},
      {"X:=SLOPE(C,2)", {1, 2, 3, 4}, {}, {1, 3, 3, 5}},
      {"X:=SLOPE(C,2000000000)", {1, 2, 3, 4}, {}, {1, 3, 2.4, 20.0 / 6}},
      {"X:=SLOPE(C,1)", {1, 2}, {}, {1, Miss}},
      {"X:=SUM(C,2)", {1, 2, 3, 4}, {}, {1, 3, 5, 7}},
      {"X:=SUM(C,0)", {1, 2, 3, 4}, {}, {1, 3, 6, 10}},
      {"X:=SUMBARS(C,100)", {60, 60, 60}, {}, {0, 1, 1}},
      {"X:=REF(C,1)", {5, 6, 7}, {}, {5, 5, 6}},
      {"X:=REF(C,-1)", {5, 6, 7}, {}, {6, 7, 0}},
      {"X:=HHV(C,2)", {1, 5, 2, 3, 1, 0}, {}, {1, 5, 5, 5, 3, 3}},
      {"X:=LLV(C,2)", {1, 5, 2, 3, 1, 0}, {}, {1, 1, 1, 2, 1, 0}},
      {"X:=HHV(C,2)", {-2e6, -3e6}, {}, {-1e6, -1e6}},
      {"X:=LLV(C,2)", {2e6, 3e6}, {}, {1e6, 1e6}},
      {"X:=HHVBARS(C,5)",
       {1, 2, 3, 4, 5, 6, 7, 20, 8, 9, 10, 11, 12, 13},
       {},
       {0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 13}},
      {"X:=LLVBARS(C,2)", {3, 1, 2, 5, 4}, {}, {0, 1, 1, 1, 2}},
      {"X:=STD(C,3)", {1, 2, 4, 8}, {}, {std::sqrt(2), std::sqrt(2), std::sqrt(2), std::sqrt(8)}},
      {"X:=STDP(C,3)", {1, 2, 4, 8}, {}, {1, 1, 1, 2}},
      {"X:=VAR(C,3)", {1, 2, 4, 8}, {}, {2, 2, 2, 8}},
      {"X:=VARP(C,3)", {1, 2, 4, 8}, {}, {1, 1, 1, 4}},
      {"X:=DEVSQ(C,3)", {1, 2, 4, 8}, {}, {2, 2, 2, 8}},
      {"X:=AVEDEV(C,3)", {1, 2, 4, 8}, {}, {2, 2, 2, 4}},
      {"X:=STD(C,2)", {1, 2, 4}, {}, {Miss, Miss, Miss}},
      {"X:=STD(C,9)", {1, 2, 4}, {}, {0, 0, 0}},
      {"X:=CROSS(C,O)", {1, 1, 3, 0, 2}, {2, 1, 2, 1, 1}, {0, 0, 0, 0, 1}},
      {"X:=COUNT(C>O,3)", {2, 1, 3, 4, 0}, {1, 1, 1, 1, 1}, {1, 1, 2, 2, 2}},
      {"X:=COUNT(C>O,0)", {2, 1, 3, 4, 0}, {1, 1, 1, 1, 1}, {1, 1, 2, 3, 3}},
      {"X:=FILTER(C,2)", Ones6, {}, {1, 0, 0, 1, 0, 0}},
      {"X:=BACKSET(C,1)", {0, 0, 1, 0, 1}, {}, {0, 1, 1, 1, 1}},
      {"X:=BARSLAST(C>O)", {1, 2, 1, 1, 3, 1}, Ones6, {0, 0, 1, 2, 3, 1}},
      {"X:=BARSSINCE(C>O)", {1, 2, 1, 1, 3, 1}, Ones6, {0, 0, 1, 1, 1, 1}},
      {"X:=BARSLASTCOUNT(C>O)", {1, 2, 2, 1}, {1, 1, 1, 1}, {0, 1, 2, 0}},
      {"X:=BARSCOUNT(C)", {9, 9, 9}, {}, {1, 2, 3}},
      {"X:=EXIST(C,2)", {1, 0, 0, 1}, {}, {1, 1, 0, 1}},
      {"X:=EVERY(C,2)", {1, 1, 1, 0, 1, 1}, {}, {0, 0, 0, 0, 0, 1}},
      {"X:=LAST(C,3,1)", {1, 1, 1, 1, 0, 1, 1}, {}, {0, 0, 0, 0, 0, 0, 1}},
      {"X:=LAST(C,1,3)", {1, 1}, {}, {0, 0}},
      {"X:=UPNDAY(C,2)", {1, 2, 3, 2, 3, 4}, {}, {0, 0, 1, 0, 0, 1}},
      {"X:=DOWNNDAY(C,1)", {1, 2, 3, 2, 3, 4}, {}, {0, 0, 0, 1, 0, 0}},
      {"X:=NDAY(C,O,2)", {2, 2, 0, 2, 2}, {1, 1, 1, 1, 1}, {0, 1, 0, 0, 1}},
      {"X:=IF(C>O,C,O)", {1, 3}, {2, 2}, {2, 3}},
      {"X:=BETWEEN(C,O,5)", {3, 1, 5}, {1, 2, 1}, {1, 0, 0}},
      {"X:=MAX(C,O)", {1, 3}, {2, 2}, {2, 3}},
      {"X:=MIN(C,2)", {1, 3}, {}, {1, 2}},
      {"X:=POW(C,2)", {3, -2}, {}, {9, 4}},
      {"X:=POW(C,0.5)", {-4}, {}, {Miss}},
      {"X:=MOD(C,3)", {7, -7, 5.9}, {}, {1, -1, 2}},
      {"X:=MOD(C,0)", {7}, {}, {Miss}},
      {"X:=LN(C)", {100, 1000}, {}, {2, 3}},
      {"X:=LOG(C)", {100, 0}, {}, {2, Miss}},
      {"X:=SIN(C)", {90, 30}, {}, {1, 0.5}},
      {"X:=COS(C)", {0, 60}, {}, {1, 0.5}},
      {"X:=TAN(C)", {45}, {}, {1}},
      {"X:=ASIN(C)", {0, 90}, {}, {0, Miss}},
      {"X:=ATAN(C)", {0}, {}, {0}},
      {"X:=SQRT(C)", {4, -1}, {}, {2, Miss}},
      {"X:=EXP(C)", {0, 1e6}, {}, {1, Miss}},
      {"X:=ABS(C)", {-2, 3}, {}, {2, 3}},
      {"X:=REVERSE(C)", {-2, 3}, {}, {2, -3}},
      {"X:=SGN(C)", {-3, 0, 2}, {}, {-1, 0, 1}},
      {"X:=NOT(C)", {0, 2}, {}, {1, 0}},
      {"X:=CEILING(C)", {1.2, -1.2}, {}, {2, -1}},
      {"X:=FLOOR(C)", {1.2, -1.2}, {}, {1, -2}},
      {"X:=INTPART(C)", {1.7, -1.7}, {}, {1, -1}},
  };
  for (const Case& C : Cases) {
    TGS Gs;
    TMessageCapture Capture(Gs);
    Feed(Gs, "close", C.Close);
    // Open is fed only where a case compares against it, such as CROSS, COUNT and IF.
    if (!C.Open.empty()) Feed(Gs, "open", C.Open);
    ASSERT_TRUE(Gs.CompileText(C.Program)) << C.Program;
    // A correct run must show no message at all. LastError is printed to explain any message that
    // does appear.
    EXPECT_TRUE(Capture.Messages.empty()) << C.Program << ": " << Gs.LastError;
    ExpectSeries(SeriesValues(Gs, "x"), C.Expected, C.Program);
  }
}

// The spread of each window summed on its own, as the definitions read: STD, STDP, VAR, VARP
// and DEVSQ of the N-1 values that end at each bar.
Values DirectSpread(const std::string& Function, const Values& X, int N) {
  // The window actually used is M=N-1 values. For N=3, M=2, so bar 2 uses bars 1 and 2.
  const int Count = int(X.size()), M = N - 1;
  // N of 1 or less leaves no window, so every bar is Miss.
  if (M <= 0) return Values(X.size(), Miss);
  Values R(X.size());
  for (int I = M; I < Count; ++I) {
    double Sum = 0, SS = 0;
    for (int K = I - M + 1; K <= I; ++K) Sum += X[size_t(K)];
    // Deviations are taken from the finished window mean. This two-pass form keeps its precision
    // on high levels such as the index-points data.
    for (int K = I - M + 1; K <= I; ++K) SS += (X[size_t(K)] - Sum / M) * (X[size_t(K)] - Sum / M);
    // STD and VAR divide by M-1. With N=2, M=1, this gives 0/0, which is not finite and becomes
    // Miss below.
    const double V = Function == "STD"    ? std::sqrt(SS / (M - 1))
                     : Function == "STDP" ? std::sqrt(SS / M)
                     : Function == "VAR"  ? SS / (M - 1)
                     : Function == "VARP" ? SS / M
                                          : SS;
    R[size_t(I)] = std::isfinite(V) ? V : Miss;
  }
  // Bars before the first full window copy that window's value; with N=3 on 1,2,4,8, bars 0 and 1
  // take bar 2's result. This needs M < Count, which the caller keeps by skipping N larger than
  // the data.
  std::fill(R.begin(), R.begin() + M, R[size_t(M)]);
  return R;
}

TEST(GSFunctions, SpreadsAgreeWithSummingEachWindow) {
  // A fixed seed makes the random walks identical on every run.
  std::mt19937 Gen(3);
  std::normal_distribution<double> Step(0, 0.004);
  const auto Shape = [&](double Level, double Noise, int Count, int SpikeAt) {
    Values X;
    double P = Level;
    for (int I = 0; I < Count; ++I) {
      P += Noise * Step(Gen);
      // A SpikeAt of -1 means no spike. Otherwise one bar jumps to 10000 times the level, so any
      // residue it leaves in the running sums after it leaves the window would show.
      X.push_back(I == SpikeAt ? Level * 1e4 : P);
    }
    return X;
  };
  struct Case {
    const char* Data;
    Values Close;
  };
  const Case Cases[] = {
      {"walk", Shape(1.3, 1, 3000, -1)},
      {"flat", Shape(1.2345, 0, 400, -1)},
      {"spike in flat", Shape(1.3, 0, 400, 137)},
      {"spike in a walk", Shape(1.3, 1, 400, 137)},
      {"index points", Shape(2e4, 2e3, 3000, -1)},
  };
  for (const Case& C : Cases)
    for (int N : {1, 2, 3, 21, 101, 1001}) {
      if (N > int(C.Close.size())) continue;
      for (const std::string Function : {"STD", "STDP", "VAR", "VARP", "DEVSQ"}) {
        const std::string Program = "X:=" + Function + "(C," + std::to_string(N) + ")";
        TGS Gs;
        Feed(Gs, "close", C.Close);
        ASSERT_TRUE(Gs.CompileText(Program)) << Program;
        const Values Actual = SeriesValues(Gs, "x"), Expected = DirectSpread(Function, C.Close, N);
        ASSERT_EQ(Actual.size(), Expected.size());
        // The bound is relative to the expected value. Where that value is 0, as on flat data, the
        // result must be exactly 0; Miss must equal Miss exactly.
        for (size_t I = 0; I < Expected.size(); ++I)
          ASSERT_LE(std::fabs(Actual[I] - Expected[I]), 1e-9 * std::fabs(Expected[I]))
              << Program << " on " << C.Data << ", bar " << I << ": " << Actual[I] << " for "
              << Expected[I];
      }
    }
}

// A call whose result is constant is listed in ConstTable as name=value, and x gets no series. RGB
// writes blue first and caps 300 at FF. REFDATE's date is the fed date minus 19000000: 1120105
// matches 20120105, bar 1, whose close is 2. A date not in the data defines nothing.
TEST(GSFunctions, DefineNamedConstants) {
  struct Case {
    const char* Program;
    Values Date;
    const char* Const;  // nullptr: none defined
  };
  const Case Cases[] = {
      {"X:=CONST(C)", {}, "x=3.142"},
      {"X:=RGB(255,0,0)", {}, "x=COLOR0000FF"},
      {"X:=RGB(1,2,300)", {}, "x=COLORFF0201"},
      {"X:=REFDATE(C,1120105)", {20120104, 20120105, 20120106}, "x=2.000"},
      {"X:=REFDATE(C,1120109)", {20120104, 20120105, 20120106}, nullptr},
      {"X:=INPUT(1,100,20,7)", {}, "x=7"},
  };
  for (const Case& C : Cases) {
    TGS Gs;
    // The last close, 3.14159, is what CONST reports with three decimals.
    Feed(Gs, "close", {1, 2, 3.14159});
    if (!C.Date.empty()) Feed(Gs, "date", C.Date);
    ASSERT_TRUE(Gs.CompileText(C.Program)) << C.Program;
    EXPECT_EQ(Gs.ConstTable(), C.Const ? Lines{C.Const} : Lines{}) << C.Program;
    EXPECT_EQ(Gs.FindSeries("x"), nullptr) << C.Program;
  }
}

// Each program compiles, and the failure arises only when it runs. Where Error is null the message
// is shown while LastError stays empty.
TEST(GSFunctions, FailuresExplainThemselves) {
  struct Case {
    const char* Program;
    const char* Error;  // LastError after the run; nullptr: left as it was
  };
  const Case Cases[] = {
      {"X:=EXIST(C,0)", "EXIST(X,N) N不能小于1!"},
      {"X:=WINNER(C)", "尚不支持: winner函数 !"},
      {"X:=PEAK(C,1,1)", "尚不支持: peak函数 !"},
      {"X:=MA(C,ZZ)", "zz未定义!"},
      {"X:=MA(ZZ,5)", "zz未定义!"},
      {"X:=SMA(C,ZZ,1)", "zz没有定义!"},
      {"X:=SMA(C,3,YY)", "yy没有定义!"},
      {"X:=NDAY(C,ZZ,2)", "zz未定义!"},
      {"X:=REFDATE(C,1120105)", "没有Date原始数据,不能使用:REFDATE!"},
      {"X:=INPUT(1,100,20,1.5)", "1.5 不是整数!"},
      {"X:=MAX(C)", nullptr},
      {"X:=SMA(ZZ,3,1)", nullptr},
      {"X:=DYNAINFO(3)", nullptr},
      {"X:=FINANCE(7)", nullptr},
  };
  for (const Case& C : Cases) {
    TGS Gs;
    TMessageCapture Capture(Gs);
    Feed(Gs, "close", {1, 2});
    ASSERT_TRUE(Gs.CompileText(C.Program)) << C.Program;
    EXPECT_EQ(Gs.LastError, C.Error ? Gbk(C.Error) : "") << C.Program;
    // Each case, including those leaving LastError empty, must show exactly one message.
    EXPECT_EQ(Capture.Messages.size(), 1u) << C.Program;
  }
}

TEST(GSFunctions, DrawingCallsRecordTheirArguments) {
  TGS Gs;
  Feed(Gs, "close", {1, 2});
  // The recorded drawings are in lower case. RANGE records nothing, and the semicolon inside the
  // quoted BTX text does not split the statement.
  ASSERT_TRUE(Gs.CompileText("PLOYLINE(1,C);\r\nRANGE(C,1,2);\r\nBTX(C,'a;b');"));
  EXPECT_EQ(DrawTexts(Gs), (Lines{"ployline=1,c", "btx=c,'a;b'"}));
}

// One INPUT more than ParamSlots is compiled. The first ParamSlots fill the parameter table,
// ending at p50, and the extra one is written to ConstTable as p51=51.
TEST(GSFunctions, InputFillsTheFreeParameterSlots) {
  std::string Program;
  for (int I = 0; I < TGS::ParamSlots + 1; ++I)
    Program += "P" + std::to_string(I) + ":=INPUT(1,9,2," + std::to_string(I) + ");";
  TGS Gs;
  Feed(Gs, "close", {1});
  ASSERT_TRUE(Gs.CompileText(Program));
  EXPECT_EQ(Gs.ParamTable().back().Name, "p50");
  EXPECT_EQ(Gs.ParamTable().back().Value, 50);
  EXPECT_EQ(Gs.ConstTable().back(), "p51=51");
}

}  // namespace
