// The shipped indicator library: every indicator loads, compiles and runs on a fixture of
// daily bars, and one value of each matches a computation written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "Public/AnsiCodec.h"
#include "client/chart/UIndicators.h"
#include "tests/chart/GSTestUtil.h"
#include "tools/qmxformula/FormulaRunner.h"

namespace {

using Series = std::vector<double>;

// Prefixes the source-tree root that the build passes in as QMX_CHART_SOURCE_DIR, so the data
// files are found whatever the working directory is.
std::string SourcePath(const std::string& Relative) {
  return std::string(QMX_CHART_SOURCE_DIR) + "/" + Relative;
}

// The CSV is read once, on first call, into a function-local static; every later call returns the
// same set. A read failure is only an EXPECT, so the caller still gets whatever was read, and the
// 120-bar assert in the run test catches a short fixture.
const TBarSet& FixtureBars() {
  static const TBarSet Set = [] {
    TBarSet S;
    std::ifstream In(SourcePath("tests/chart/data/eurusd_d1.csv"));
    std::string Error;
    EXPECT_TRUE(ReadBarsCsv(In, S, Error)) << Error;
    return S;
  }();
  return Set;
}

// Copies one field, chosen by member pointer, from each fixture bar in bar order. For example,
// Column(&TBar::Close) gives the close series.
Series Column(double TBar::*Field) {
  Series R;
  for (const TBar& B : FixtureBars().Bars) R.push_back(B.*Field);
  return R;
}

// Mean of X[From..To].
double Mean(const Series& X, size_t From, size_t To) {
  // Both ends are inclusive, so the divisor is To - From + 1. For example, Mean(X, Last - 19,
  // Last) averages 20 values.
  double S = 0;
  for (size_t I = From; I <= To; ++I) S += X[I];
  return S / double(To - From + 1);
}

double Highest(const Series& X, size_t From, size_t To) {
  // The +1 turns the inclusive To into the half-open end that max_element takes; Lowest below does
  // the same.
  return *std::max_element(X.begin() + long(From), X.begin() + long(To) + 1);
}

double Lowest(const Series& X, size_t From, size_t To) {
  return *std::min_element(X.begin() + long(From), X.begin() + long(To) + 1);
}

// The engine's EMA: the period grows with the bar number until it reaches N.
Series Ema(const Series& X, int N) {
  // P is min(I + 1, N + 1), so the new value weighs 2/P. At bar 1, P = 2 and R[1] = X[1] exactly.
  // From bar N on, P = N + 1, the usual 2/(N+1); with N = 12 that is 2/13.
  Series R(X.size());
  for (size_t I = 0; I < X.size(); ++I) {
    const double P = std::min<double>(double(I) + 1, N + 1);
    R[I] = I == 0 ? X[0] : (2 * X[I] + (P - 2) * R[I - 1]) / P;
  }
  return R;
}

// The engine's SMA, whose first value is X[0]/N.
Series Sma(const Series& X, int N, int M) {
  // Each step keeps (N - M)/N of the previous value and adds M/N of the new one. With N = 3 and M
  // = 1 that is two thirds old and one third new.
  Series R(X.size());
  for (size_t I = 0; I < X.size(); ++I)
    R[I] = I == 0 ? X[0] / N : (M * X[I] + (N - M) * R[I - 1]) / N;
  return R;
}

// Columns of the shared fixture plus helpers that the hand computations share. Every expected
// value is taken at Last only.
struct TFixture {
  Series O = Column(&TBar::Open), H = Column(&TBar::High), L = Column(&TBar::Low),
         C = Column(&TBar::Close);
  // Declared after the four columns, so C is already filled when this initialiser runs.
  size_t Last = C.size() - 1;
  // Close of the previous bar (the first bar's own close at bar 0), as REF(CLOSE,1).
  double PrevClose(size_t I) const { return C[I == 0 ? 0 : I - 1]; }
  double TrueRange(size_t I) const {
    // The largest of the bar's own range and its distances from the previous close.
    return std::max({H[I] - L[I], std::fabs(PrevClose(I) - H[I]), std::fabs(PrevClose(I) - L[I])});
  }
};

// One checked output per indicator: the library name, the output series the engine must hold, and
// its value computed independently.
struct Case {
  const char* Indicator;
  const char* Output;
  std::function<double(const TFixture&)> Expected;  // at the last bar
};

const std::vector<Case>& Cases() {
  // Windows count back from Last, so the fixture must be long enough. MASS reaches furthest, to
  // Last - 32, and the windows that read I - 1 start no later than Last - 25.
  static const std::vector<Case> List = {
      {"MA", "ma3", [](const TFixture& F) { return Mean(F.C, F.Last - 19, F.Last); }},
      {"BOLL", "ub",
       [](const TFixture& F) {
         const double M = Mean(F.C, F.Last - 19, F.Last);
         double SS = 0;
         for (size_t I = F.Last - 19; I <= F.Last; ++I) SS += (F.C[I] - M) * (F.C[I] - M);
         // Sample standard deviation of 20 closes (divided by 19), with the upper band two
         // deviations above the mean.
         return M + 2 * std::sqrt(SS / 19);
       }},
      {"ENE", "lower", [](const TFixture& F) { return 0.91 * Mean(F.C, F.Last - 9, F.Last); }},
      {"EXPMA", "exp2", [](const TFixture& F) { return Ema(F.C, 50)[F.Last]; }},
      {"BBI", "bbi",
       [](const TFixture& F) {
         // The average of the 3-, 6-, 12- and 24-bar means of the close.
         return (Mean(F.C, F.Last - 2, F.Last) + Mean(F.C, F.Last - 5, F.Last) +
                 Mean(F.C, F.Last - 11, F.Last) + Mean(F.C, F.Last - 23, F.Last)) / 4;
       }},
      {"MACD", "macd",
       [](const TFixture& F) {
         Series Dif(F.C.size());
         const Series A = Ema(F.C, 12), B = Ema(F.C, 26);
         for (size_t I = 0; I < Dif.size(); ++I) Dif[I] = A[I] - B[I];
         // DIF is EMA12 minus EMA26, its signal is the 9-period EMA of DIF, and the output is
         // twice their difference.
         return (Dif[F.Last] - Ema(Dif, 9)[F.Last]) * 2;
       }},
      {"DMI", "pdi",
       [](const TFixture& F) {
         double Up = 0, Range = 0;
         for (size_t I = F.Last - 13; I <= F.Last; ++I) {
           // Up move is the rise of the high and down move the fall of the low. Only an up move
           // that is positive and larger than the down move counts.
           const double Hd = F.H[I] - F.H[I - 1], Ld = F.L[I - 1] - F.L[I];
           Up += Hd > 0 && Hd > Ld ? Hd : 0;
           Range += F.TrueRange(I);
         }
         // Summed up moves over the summed true ranges of the same 14 bars, as a percentage.
         return Up * 100 / Range;
       }},
      {"TRIX", "trix",
       [](const TFixture& F) {
         const Series T = Ema(Ema(Ema(F.C, 12), 12), 12);
         // Percent change of the triple-smoothed close from the previous bar.
         return (T[F.Last] - T[F.Last - 1]) / T[F.Last - 1] * 100;
       }},
      {"DMA", "ddd",
       [](const TFixture& F) { return Mean(F.C, F.Last - 9, F.Last) - Mean(F.C, F.Last - 49, F.Last); }},
      {"KDJ", "k",
       [](const TFixture& F) {
         Series Rsv(F.C.size());
         for (size_t I = 0; I < Rsv.size(); ++I) {
           // The 9-bar window is clamped at bar 0, so the first eight windows are shorter.
           const size_t From = I < 8 ? 0 : I - 8;
           const double Hh = Highest(F.H, From, I), Ll = Lowest(F.L, From, I);
           // A flat window would divide by zero; RSV is 0 there.
           Rsv[I] = Hh == Ll ? 0 : (F.C[I] - Ll) / (Hh - Ll) * 100;
         }
         // K is the RSV smoothed by Sma with N = 3 and M = 1.
         return Sma(Rsv, 3, 1)[F.Last];
       }},
      {"W&R", "wr1",
       [](const TFixture& F) {
         const double Hh = Highest(F.H, F.Last - 9, F.Last), Ll = Lowest(F.L, F.Last - 9, F.Last);
         // Distance of the last close below the 10-bar high, as a percentage of the 10-bar range.
         return 100 * (Hh - F.C[F.Last]) / (Hh - Ll);
       }},
      {"RSI", "rsi1",
       [](const TFixture& F) {
         Series Up(F.C.size()), Move(F.C.size());
         for (size_t I = 0; I < Up.size(); ++I) {
           // At bar 0 PrevClose is the bar's own close, so both series start at 0.
           Up[I] = std::max(F.C[I] - F.PrevClose(I), 0.0);
           Move[I] = std::fabs(F.C[I] - F.PrevClose(I));
         }
         // The smoothed rises over the smoothed absolute changes, both with N = 6 and M = 1.
         return Sma(Up, 6, 1)[F.Last] / Sma(Move, 6, 1)[F.Last] * 100;
       }},
      {"CCI", "cci",
       [](const TFixture& F) {
         Series Typ(F.C.size());
         for (size_t I = 0; I < Typ.size(); ++I) Typ[I] = (F.H[I] + F.L[I] + F.C[I]) / 3;
         const double M = Mean(Typ, F.Last - 13, F.Last);
         double Dev = 0;
         for (size_t I = F.Last - 13; I <= F.Last; ++I) Dev += std::fabs(Typ[I] - M);
         // Mean absolute deviation of the typical price over 14 bars, scaled by the constant
         // 0.015.
         return (Typ[F.Last] - M) / (0.015 * Dev / 14);
       }},
      {"BIAS", "bias2",
       [](const TFixture& F) {
         const double M = Mean(F.C, F.Last - 11, F.Last);
         // Percentage distance of the last close from its 12-bar mean.
         return (F.C[F.Last] - M) / M * 100;
       }},
      {"ROC", "roc",
       [](const TFixture& F) { return 100 * (F.C[F.Last] - F.C[F.Last - 12]) / F.C[F.Last - 12]; }},
      {"MTM", "mtm", [](const TFixture& F) { return F.C[F.Last] - F.C[F.Last - 12]; }},
      {"CR", "cr",
       [](const TFixture& F) {
         double Up = 0, Down = 0;
         for (size_t I = F.Last - 25; I <= F.Last; ++I) {
           // Each bar's high and low are measured against the previous bar's midpoint, over 26
           // bars.
           const double Mid = (F.H[I - 1] + F.L[I - 1]) / 2;
           Up += std::max(0.0, F.H[I] - Mid);
           Down += std::max(0.0, Mid - F.L[I]);
         }
         return Up / Down * 100;
       }},
      {"PSY", "psy",
       [](const TFixture& F) {
         int Ups = 0;
         // The comparison adds 1 or 0, so Ups counts rising closes among 12 bars.
         for (size_t I = F.Last - 11; I <= F.Last; ++I) Ups += F.C[I] > F.C[I - 1];
         return Ups / 12.0 * 100;
       }},
      {"BRAR", "ar",
       [](const TFixture& F) {
         double Up = 0, Down = 0;
         for (size_t I = F.Last - 25; I <= F.Last; ++I) {
           // The high's distance above the open against the low's distance below it, over 26 bars.
           Up += F.H[I] - F.O[I];
           Down += F.O[I] - F.L[I];
         }
         return Up / Down * 100;
       }},
      {"OBV", "obv",
       [](const TFixture& F) {
         double S = 0;
         for (size_t I = 1; I <= F.Last; ++I)
           S += F.C[I] > F.C[I - 1] ? F.H[I] - F.L[I] : F.C[I] < F.C[I - 1] ? F.L[I] - F.H[I] : 0;
         return S;
       }},
      {"MASS", "mass",
       [](const TFixture& F) {
         Series Hl(F.C.size()), Ma(F.C.size());
         for (size_t I = 0; I < Hl.size(); ++I) Hl[I] = F.H[I] - F.L[I];
         // Ma holds the 9-bar mean range from bar 8 on, and the earlier entries stay 0. The sum
         // then adds 25 ratios of that mean to its own 9-bar mean, reaching back to Last - 32.
         for (size_t I = 8; I < Hl.size(); ++I) Ma[I] = Mean(Hl, I - 8, I);
         double S = 0;
         for (size_t I = F.Last - 24; I <= F.Last; ++I) S += Ma[I] / Mean(Ma, I - 8, I);
         return S;
       }},
      {"ATR", "atr",
       [](const TFixture& F) {
         double S = 0;
         // A plain 14-bar mean of the true range.
         for (size_t I = F.Last - 13; I <= F.Last; ++I) S += F.TrueRange(I);
         return S / 14;
       }},
      {"ASI", "asi",
       [](const TFixture& F) {
         double Sum = 0;
         for (size_t I = F.Last - 25; I <= F.Last; ++I) {
           const double Lc = F.C[I - 1], Aa = std::fabs(F.H[I] - Lc), Bb = std::fabs(F.L[I] - Lc),
                        Cc = std::fabs(F.H[I] - F.L[I - 1]), Dd = std::fabs(Lc - F.O[I - 1]);
           // R depends on which of Aa, Bb and Cc is largest.
           const double R = Aa > Bb && Aa > Cc   ? Aa + Bb / 2 + Dd / 4
                            : Bb > Cc && Bb > Aa ? Bb + Aa / 2 + Dd / 4
                                                 : Cc + Dd / 4;
           const double X = F.C[I] - Lc + (F.C[I] - F.O[I]) / 2 + Lc - F.O[I - 1];
           // Each bar adds 16 * X / R scaled by the larger of Aa and Bb; the result is the 26-bar
           // sum.
           Sum += 16 * X / R * std::max(Aa, Bb);
         }
         return Sum;
       }},
      {"DPO", "dpo",
       [](const TFixture& F) { return F.C[F.Last] - Mean(F.C, F.Last - 11 - 19, F.Last - 11); }},
  };
  return List;
}

TEST(ChartInd, ShippedLibraryHoldsTheMenuIndicators) {
  TIndicators Lib;
  // Loads the library shipped in data/Chart.ind; the run and price-pane tests below load it the
  // same way.
  ASSERT_TRUE(Lib.LoadFromFile(SourcePath("data/Chart.ind")));
  for (const char* Name : {"MA", "BOLL", "DMI", "KDJ", "W&R", "BIAS", "MACD", "CCI", "CR", "RSI",
                           "ROC", "PSY"})
    EXPECT_NE(Lib.Find(Name), nullptr) << Name;
  // Group names are passed through Gbk before comparison; each indicator's GroupName must equal
  // one of these five.
  const std::vector<std::string> Groups = {Gbk("趋向类指标"), Gbk("反趋向类指标"), Gbk("能量类指标"),
                                           Gbk("压力支撑指标"), Gbk("其他指标")};
  for (int I = 0; I < Lib.Count(); ++I) {
    const TIndicator& Ind = *Lib.Items(I);
    EXPECT_NE(std::find(Groups.begin(), Groups.end(), Ind.GroupName), Groups.end()) << Ind.SName;
    EXPECT_FALSE(Ind.STitle.empty()) << Ind.SName;
    // With a start position of 0, rfind can only match at position 0, so this checks that Remark
    // begins with "*".
    EXPECT_EQ(Ind.Remark.rfind("*", 0), 0u) << Ind.SName;
    EXPECT_GT(Ind.Parameters.Count(), 0) << Ind.SName;
  }
  // MainWin marks price-pane indicators. The join test below takes the indicators that have it.
  EXPECT_TRUE(Lib.Find("MA")->MainWin);
  EXPECT_TRUE(Lib.Find("BOLL")->MainWin);
  EXPECT_FALSE(Lib.Find("MACD")->MainWin);
  EXPECT_FALSE(Lib.Find("KDJ")->MainWin);
}

TEST(ChartInd, EveryIndicatorRunsAndMatchesAHandComputation) {
  TIndicators Lib;
  ASSERT_TRUE(Lib.LoadFromFile(SourcePath("data/Chart.ind")));
  const TFixture F;
  // The hand computations index back up to 32 bars from Last. This also catches a fixture that
  // failed to read.
  ASSERT_EQ(F.C.size(), 120u);
  for (int I = 0; I < Lib.Count(); ++I) {
    const TIndicator& Ind = *Lib.Items(I);
    // A fresh engine for each indicator, so no series is left over from an earlier one.
    TGS Gs;
    TMessageCapture Capture(Gs);
    FeedBars(Gs, FixtureBars());
    ASSERT_TRUE(Gs.CompileText(Ind.GetProgramText())) << Ind.SName << ": " << Gs.LastError;
    // The run is counted as complete when Run returns the number of program lines.
    EXPECT_EQ(Gs.Run(), int(Gs.ProgramLines().size())) << Ind.SName;
    EXPECT_TRUE(Capture.Messages.empty()) << Ind.SName;

    const auto C = std::find_if(Cases().begin(), Cases().end(),
                                [&](const Case& X) { return Ind.SName == X.Indicator; });
    // Every indicator in the library needs an entry in Cases, so adding one to Chart.ind means
    // adding its hand computation here.
    ASSERT_NE(C, Cases().end()) << Ind.SName << " has no value checked";
    const Tbian* S = Gs.FindSeries(C->Output);
    ASSERT_NE(S, nullptr) << C->Indicator << " " << C->Output;
    const double Expected = C->Expected(F);
    // The tolerance is relative above magnitude 1 and 1e-9 absolute below it. For example, an
    // expected 150 allows 1.5e-7.
    EXPECT_NEAR(S->Values[F.Last], Expected, 1e-9 * std::max(1.0, std::fabs(Expected)))
        << C->Indicator << " " << C->Output;
  }
}

// The chart joins the program forms of every price-pane indicator into one program, so
// their names must not collide: each line comes out as it does on its own.
TEST(ChartInd, PricePaneIndicatorsRunTogether) {
  TIndicators Lib;
  ASSERT_TRUE(Lib.LoadFromFile(SourcePath("data/Chart.ind")));
  std::string Joined;
  std::vector<const TIndicator*> Main;
  for (int I = 0; I < Lib.Count(); ++I) {
    if (!Lib.Items(I)->MainWin) continue;
    Main.push_back(Lib.Items(I));
    // Program texts are joined with CRLF line breaks, one indicator after another.
    Joined += Lib.Items(I)->GetProgramText() + "\r\n";
  }
  // With fewer than two price-pane indicators there would be no names that could collide.
  ASSERT_GE(Main.size(), 2u);
  TGS Together;
  TMessageCapture Capture(Together);
  FeedBars(Together, FixtureBars());
  ASSERT_TRUE(Together.CompileText(Joined)) << Together.LastError;
  EXPECT_TRUE(Capture.Messages.empty());
  // Counts the draw entries of each indicator compiled alone. Their total must equal the joined
  // program's count.
  size_t Lines = 0;
  for (const TIndicator* Ind : Main) {
    TGS Alone;
    FeedBars(Alone, FixtureBars());
    ASSERT_TRUE(Alone.CompileText(Ind->GetProgramText()));
    for (const TGSDraw& Entry : Alone.DrawList()) {
      // The first draw argument names the drawn series, which is looked up in both engines.
      const std::string& Name = Entry.Args[0];
      ++Lines;
      ASSERT_NE(Together.FindSeries(Name), nullptr) << Name;
      // The values must be exactly equal, not merely close: sharing a program must not change any
      // line.
      EXPECT_EQ(SeriesValues(Together, Name), SeriesValues(Alone, Name)) << Ind->SName << " " << Name;
    }
  }
  // Equal totals mean no line was dropped or drawn twice in the joined program.
  EXPECT_EQ(Together.DrawList().size(), Lines);
}

}  // namespace
