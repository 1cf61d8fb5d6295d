// Running compiled programs: targets, operators, plain operands, the draw list, the name
// lookups and the base series input.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "tests/chart/GSTestUtil.h"

namespace {

using Lines = std::vector<std::string>;
using Values = std::vector<double>;

// Run returns the number of program lines it ran (one here) when there are bars, and -1 when the
// engine has none, whether it never had bars or lost them through ClearData. ClearData leaves the
// compiled program in place.
TEST(GSRun, WithoutBarsReturnsMinusOneAndKeepsResults) {
  TGS Gs;
  Feed(Gs, "close", {1, 2});
  ASSERT_TRUE(Gs.CompileText("X:C*2"));
  EXPECT_EQ(Gs.Run(), 1);
  TGS Empty;
  ASSERT_TRUE(Empty.CompileText("X:C*2"));
  EXPECT_EQ(Empty.Run(), -1);
  Gs.ClearData();
  EXPECT_EQ(Gs.Run(), -1);
  EXPECT_EQ(Gs.ProgramLines(), Lines{"X:C*2"});
}

// Each case assigns one expression and checks X bar by bar. Comparisons give 1 or 0. With integer
// operands, | and & act bitwise: for "C|1" the bars give 4|1=5, 0|1=1 and -3|1=-3, and "C&-1"
// gives back C. At bar 1, "C/O" divides 0 by 0 and yields 0.
TEST(GSRun, OperatorsOverSeriesAndNumbers) {
  struct Case {
    const char* Program;
    Values Expected;
  };
  // close 4, 0, -3; open 2, 0, 2
  const Case Cases[] = {
      {"X:=C+O", {6, 0, -1}},
      {"X:=C-O", {2, 0, -5}},
      {"X:=C*2", {8, 0, -6}},
      {"X:=C/O", {2, 0, -1.5}},
      {"X:=C>O", {1, 0, 0}},
      {"X:=C>=O", {1, 1, 0}},
      {"X:=C<O", {0, 0, 1}},
      {"X:=C<=O", {0, 1, 1}},
      {"X:=C=O", {0, 1, 0}},
      {"X:=C|1", {5, 1, -3}},
      {"X:=C&O", {0, 0, 0}},
      {"X:=C&-1", {4, 0, -3}},
      {"X:=0-C", {-4, 0, 3}},
      {"X:=C*-1", {-4, 0, 3}},
  };
  // A fresh engine for each case keeps series from an earlier program out of the next one.
  for (const Case& C : Cases) {
    TGS Gs;
    Feed(Gs, "close", {4, 0, -3});
    Feed(Gs, "open", {2, 0, 2});
    ASSERT_TRUE(Gs.CompileText(C.Program));
    EXPECT_EQ(Gs.Run(), 1) << C.Program;
    EXPECT_EQ(SeriesValues(Gs, "x"), C.Expected) << C.Program;
  }
}

// Failed is the zero-based index of the statement that should fail. Run returns that index and
// posts exactly one message, which names the line as index+1 and ends with that line's text. In
// the -2 cases the run succeeds, so Run returns the line count and posts nothing.
TEST(GSRun, FailingStatementStopsTheRunWithItsLine) {
  struct Case {
    const char* Program;
    int Failed;  // -2: the run succeeds
  };
  const Case Cases[] = {
      {"X:=-5", 0},        {"X:=-C", 0},         {"Y:=1;\r\nX:=C--1", 1},
      {"X:=REF(C,-1)", -2}, {"X:=C&&C", 0},       {"X:=NOSUCH+1", 0},
      {"X:=FOO(C,5)", -2},  {"A:=(B)", -2},       {"T:=C^O", -2},
      {"X:=MA(C,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)", 0},
  };
  for (const Case& C : Cases) {
    TGS Gs;
    TMessageCapture Capture(Gs);
    Feed(Gs, "close", {1, 2});
    ASSERT_TRUE(Gs.CompileText(C.Program)) << C.Program;
    if (C.Failed == -2) {
      EXPECT_EQ(Gs.Run(), int(Gs.ProgramLines().size())) << C.Program;
      EXPECT_TRUE(Capture.Messages.empty()) << C.Program;
      continue;
    }
    // Clearing here drops anything CompileText posted, so only messages from Run are compared.
    Capture.Messages.clear();
    EXPECT_EQ(Gs.Run(), C.Failed) << C.Program;
    const std::string Expected = ":\r\n" + Gbk("第") + std::to_string(C.Failed + 1) +
                                 Gbk("行发现错误:") + Gs.ProgramLines()[size_t(C.Failed)];
    EXPECT_EQ(Capture.Messages, Lines{Expected}) << C.Program;
  }
}

// Statements that use ^ or the unknown FOO, or that assign a bare parenthesised group, run without
// an error message but leave no series behind.
TEST(GSRun, UnsupportedOperatorAndNamelessGroupProduceNothing) {
  TGS Gs;
  Feed(Gs, "close", {1, 2});
  ASSERT_TRUE(Gs.CompileText("T:=C^2;\r\nA:=(C);\r\nX:=FOO(C,5)"));
  EXPECT_EQ(Gs.FindSeries("t"), nullptr);
  EXPECT_EQ(Gs.FindSeries("a"), nullptr);
  EXPECT_EQ(Gs.FindSeries("x"), nullptr);
}

// Output lines without a colour take default colours in turn: white, yellow, magenta, green, gray,
// blue, then white again for the seventh. A constant (50) and a bare C each get a "syline" entry.
// A bare comparison and an unknown name get no entry. An explicit colour or line style replaces
// the default in the text. STICKLINE and DRAWTEXT entries refer to their condition as "l_0_0", and
// names appear in lower case.
TEST(GSRun, DrawListAndDefaultColours) {
  struct Case {
    const char* Program;
    Lines Draw;
  };
  const Case Cases[] = {
      {"X:5", {"syline=x::colorwhite"}},
      {"X:5;50;C", {"syline=x::colorwhite", "syline=50::coloryellow", "syline=c::colormagenta"}},
      {"C>O", {}},
      {"A:C;B:C;D:C;E:C;F:C;G:C;H:C",
       {"syline=a::colorwhite", "syline=b::coloryellow", "syline=d::colormagenta",
        "syline=e::colorgreen", "syline=f::colorgray", "syline=g::colorblue",
        "syline=h::colorwhite"}},
      {"A:C,COLORRED;B:C,LINETHICK2", {"syline=a::colorred", "syline=b::colorwhite,linethick2"}},
      {"X:C,COLORSTICK", {"syline=x::colorstick"}},
      {"STICKLINE(C>O,O,C,3,0),COLORRED", {"stickline=l_0_0,o,c,3,0"}},
      {"DRAWTEXT(C>O,H,'Buy')", {"drawtext=l_0_0,h,'buy'"}},
      {"NOSUCH", {}},
  };
  for (const Case& C : Cases) {
    TGS Gs;
    // With close 1,2 and open 2,1, C>O is false on bar 0 and true on bar 1.
    Feed(Gs, "close", {1, 2});
    Feed(Gs, "open", {2, 1});
    ASSERT_TRUE(Gs.CompileText(C.Program)) << C.Program;
    EXPECT_EQ(DrawTexts(Gs), C.Draw) << C.Program;
  }
}

// Colours are written as 0x00BBGGRR, so COLORRED is 0x0000FF. In the second case X is the second
// output line and takes the second default colour, yellow. LINETHICK0 still gives width 1.
// COLORSTICK and VOLSTICK, used as a style or as a function, set FromZero. Up and Down are set
// only from the colour arguments of VOLSTICK and PARTLINE, and NOCOLOR leaves Down empty.
TEST(GSRun, DrawListEntriesCarryTheirPensAndColours) {
  struct Case {
    const char* Program;  // the last entry is checked
    uint32_t Color;       // 0x00BBGGRR
    int Width;
    TGSPen::TStyle Style;
    bool FromZero;
    std::optional<uint32_t> Up, Down;
  };
  const Case Cases[] = {
      {"X:C,COLORRED,LINETHICK3,LINEDOT", 0x0000FF, 3, TGSPen::Dot, false, {}, {}},
      {"A:C;X:C,LINEDASHDOT", 0x00FFFF, 1, TGSPen::DashDot, false, {}, {}},
      {"X:C,COLOR00FF80,LINETHICK0,LINEDASHDOTDOT", 0x00FF80, 1, TGSPen::DashDotDot, false, {}, {}},
      {"X:C,COLORSTICK", 0xFFFFFF, 1, TGSPen::Solid, true, {}, {}},
      {"X:C,VOLSTICK", 0xFFFFFF, 1, TGSPen::Solid, true, {}, {}},
      {"VOLSTICK(C,O,C,COLORGREEN,COLORBLUE)", 0xFFFFFF, 1, TGSPen::Solid, true, 0x00FF00, 0xFF0000},
      {"STICKLINE(C>O,O,C,3,0)", 0xFFFFFF, 1, TGSPen::Solid, false, {}, {}},
      {"PARTLINE(C,COLORRED,NOCOLOR)", 0xFFFFFF, 1, TGSPen::Solid, false, 0x0000FF, {}},
      {"COLORSTICK(C)", 0xFFFFFF, 1, TGSPen::Solid, true, {}, {}},
  };
  for (const Case& C : Cases) {
    TGS Gs;
    Feed(Gs, "close", {1, 2});
    Feed(Gs, "open", {2, 1});
    ASSERT_TRUE(Gs.CompileText(C.Program)) << C.Program;
    ASSERT_FALSE(Gs.DrawList().empty()) << C.Program;
    const TGSDraw& E = Gs.DrawList().back();
    EXPECT_EQ(E.Pen.Color, C.Color) << C.Program;
    EXPECT_EQ(E.Pen.Width, C.Width) << C.Program;
    EXPECT_EQ(E.Pen.Style, C.Style) << C.Program;
    EXPECT_EQ(E.FromZero, C.FromZero) << C.Program;
    EXPECT_EQ(E.Up, C.Up) << C.Program;
    EXPECT_EQ(E.Down, C.Down) << C.Program;
  }
}

// A bare expression is rewritten into an assignment to the generated target @TT_1. The rewrite is
// kept in ProgramLines, so a second Run uses the same name and does not mint a new one. The series
// is found under the lower-case name.
TEST(GSRun, UnnamedComputationGetsAPermanentTarget) {
  TGS Gs;
  Feed(Gs, "close", {1, 3});
  Feed(Gs, "open", {2, 2});
  ASSERT_TRUE(Gs.CompileText("X:=1;\r\nC>O"));
  EXPECT_EQ(Gs.ProgramLines(), (Lines{"X:=1", "@TT_1:=C>O"}));
  EXPECT_EQ(SeriesValues(Gs, "@tt_1"), (Values{0, 1}));
  EXPECT_EQ(Gs.Run(), 2);
  EXPECT_EQ(Gs.ProgramLines()[1], "@TT_1:=C>O");
}

// TECHNAME, TECHTITLE and DRAWK set header properties, with text lowered. INPUT(1,100,20,2)
// registers parameter n with its current value 2, the fourth argument, and not the default 20.
// M:=N copies that value into the constant table. So MA(C,2) over 1,2,3,4 gives 1 on the first
// bar, which has only one value, and then 1.5, 2.5 and 3.5. The slot after the only parameter has
// an empty name.
TEST(GSRun, ConstantsParametersAndHeader) {
  TGS Gs;
  Feed(Gs, "close", {1, 2, 3, 4});
  ASSERT_TRUE(Gs.CompileText(
      "TECHNAME:=MA;TECHTITLE:=Moving;DRAWK:=TRUE;\r\nN:=INPUT(1,100,20,2);\r\nM:=N;\r\n"
      "K:=7;\r\nX:MA(C,M);"));
  EXPECT_EQ(Gs.TechName(), "ma");
  EXPECT_EQ(Gs.TechTitle(), "moving");
  EXPECT_EQ(Gs.DrawK(), 1);
  EXPECT_EQ(Gs.ConstTable(), (Lines{"n=2", "m=2", "k=7"}));
  EXPECT_EQ(Gs.ParamTable()[0].Name, "n");
  EXPECT_EQ((std::vector<int>{Gs.ParamTable()[0].Low, Gs.ParamTable()[0].High,
                              Gs.ParamTable()[0].Default, Gs.ParamTable()[0].Value}),
            (std::vector<int>{1, 100, 20, 2}));
  EXPECT_TRUE(Gs.ParamTable()[1].Name.empty());
  EXPECT_EQ(SeriesValues(Gs, "x"), (Values{1, 1.5, 2.5, 3.5}));
  // Recompiling replaces the header, so DRAWK:=FALSE gives 0. ClearProgram resets DrawK to -1 and
  // empties the name.
  ASSERT_TRUE(Gs.CompileText("DRAWK:=FALSE"));
  EXPECT_EQ(Gs.DrawK(), 0);
  Gs.ClearProgram();
  EXPECT_EQ(Gs.DrawK(), -1);
  EXPECT_TRUE(Gs.TechName().empty());
}

// OperandValue accepts plain decimals, constants, parameters and series names, ignoring case. A
// parameter yields its current value (4, not the default 3). A series yields its first bar (close
// gives 7). Exponent notation, a lone "-", a second decimal point and the empty string fail, and V
// is then set to 0; it starts at -99 so the overwrite shows.
TEST(GSRun, OperandValueLookups) {
  struct Case {
    const char* Name;
    bool Found;
    double Value;
  };
  TGS Gs;
  Feed(Gs, "close", {7, 8});
  ASSERT_TRUE(Gs.CompileText("K:=2.5;P:=INPUT(1,9,3,4)"));
  const Case Cases[] = {{"12", true, 12},  {"-1.5", true, -1.5}, {"k", true, 2.5},
                        {"P", true, 4},    {"c", true, 7},       {"close", true, 7},
                        {"zz", false, 0},  {"1e3", false, 0},    {"-", false, 0},
                        {"1.2.3", false, 0}, {"", false, 0}};
  for (const Case& C : Cases) {
    double V = -99;
    EXPECT_EQ(Gs.OperandValue(C.Name, V), C.Found) << C.Name;
    EXPECT_EQ(V, C.Value) << C.Name;
  }
}

// Only close is fed, yet "high" and "l" return close's values, while "vol" finds nothing. From the
// fed values, datetoday counts days from 19901219, so 19910101 gives 13. Hour and minute split
// HHMM. fromopen counts minutes from 9:30: 1415 gives 14*60+15-570=285, and 5 gives 5-570=-565.
TEST(GSRun, SeriesLookupShortNamesAndDerivedSeries) {
  struct Case {
    const char* Name;
    Values Expected;
  };
  TGS Gs;
  Feed(Gs, "date", {20120101, 19901219, 19910101});
  Feed(Gs, "time", {930, 1415, 5});
  Feed(Gs, "close", {5, 6, 7});
  const Case Cases[] = {
      {"C", {5, 6, 7}},           {"high", {5, 6, 7}},       {"l", {5, 6, 7}},
      {"week", {1, 4, 3}},        {"year", {2012, 1990, 1991}}, {"month", {1, 12, 1}},
      {"day", {1, 19, 1}},        {"datetoday", {7683, 0, 13}}, {"hour", {9, 14, 0}},
      {"minute", {30, 15, 5}},    {"fromopen", {0, 285, -565}},
  };
  for (const Case& C : Cases) EXPECT_EQ(SeriesValues(Gs, C.Name), C.Expected) << C.Name;
  EXPECT_EQ(Gs.FindSeries("vol"), nullptr);
  // A bar that comes in later is part of the derived series too.
  Gs.PutValue("date", true, 20120102);
  Gs.PutValue("close", true, 8);
  EXPECT_EQ(SeriesValues(Gs, "week"), (Values{1, 4, 3, 2}));
}

// Huge values, values beyond the whole-number range such as -1e19, and NaN all give GSMissingValue
// in every derived series, while the valid fourth bar still gets a real value.
TEST(GSRun, DerivedSeriesOfDatesBeyondAnyWholeNumberAreMissing) {
  TGS Gs;
  Feed(Gs, "date", {1e300, -1e19, std::nan(""), 20120101});
  Feed(Gs, "time", {1e300, -1e19, std::nan(""), 930});
  const Values Missing = {GSMissingValue, GSMissingValue, GSMissingValue};
  for (const char* Name : {"year", "week", "datetoday", "minute", "fromopen"}) {
    Values Got = SeriesValues(Gs, Name);
    ASSERT_EQ(Got.size(), 4u) << Name;
    EXPECT_EQ(Values(Got.begin(), Got.begin() + 3), Missing) << Name;
    EXPECT_NE(Got[3], GSMissingValue) << Name;
  }
}

TEST(GSRun, SecondRunReusesVariables) {
  TGS Gs;
  Feed(Gs, "close", {1, 1, 1, 1});
  ASSERT_TRUE(Gs.CompileText("X:=BACKSET(C,0)"));
  EXPECT_EQ(SeriesValues(Gs, "x"), (Values{1, 1, 1, 1}));
  // false overwrites the last bar and true appends one, so close becomes 1,1,1,0,1 before the
  // second Run.
  Gs.PutValue("close", false, 0);
  Gs.PutValue("close", true, 1);
  EXPECT_EQ(Gs.Run(), 1);
  // BACKSET writes only the bars it marks: bar 3 keeps the first run's value.
  EXPECT_EQ(SeriesValues(Gs, "x"), (Values{1, 1, 1, 1, 1}));
}

// AppendSeries fills close up to Tbian::MaxCount bars. One more bar, whether from AppendSeries or
// from PutValue with true, sets LastError to the overflow message and keeps the count. LastError
// stays set until cleared, so the test clears it between checks.
TEST(GSRun, BaseSeriesInputIsBounded) {
  TGS Gs;
  const std::vector<double> Many(Tbian::MaxCount, 1.0);
  Feed(Gs, "close", Many);
  EXPECT_EQ(Gs.BarCount(), Tbian::MaxCount);
  EXPECT_TRUE(Gs.LastError.empty());
  Feed(Gs, "close", {2});
  EXPECT_EQ(Gs.LastError, Gbk("数据长度大于 15000 溢出!"));
  Gs.LastError.clear();
  Gs.PutValue("close", true, 2);
  EXPECT_EQ(Gs.LastError, Gbk("数据长度大于 15000 溢出!"));
  EXPECT_EQ(Gs.BarCount(), Tbian::MaxCount);
  // The forming bar is still updated on a full series.
  Gs.PutValue("close", false, 3);
  EXPECT_EQ(Gs.FindSeries("close")->Values[Tbian::MaxCount - 1], 3);
  // Updating a series that has not been fed yet creates it with a single bar.
  Gs.PutValue("open", false, 4);
  EXPECT_EQ(SeriesValues(Gs, "open"), Values{4});
}

// A child built with a parent pointer computes from the parent's bars but keeps its own results,
// so X exists only in the child. Bars added to the parent show up on the child's next Run.
// Child.ClearData empties the parent's bars too, which shows the bars are shared rather than
// copied.
TEST(GSRun, ChildEngineSharesTheParentsBars) {
  TGS Parent;
  TGS Child(&Parent);
  Feed(Parent, "close", {1, 2, 3});
  ASSERT_TRUE(Child.CompileText("X:C*10"));
  EXPECT_EQ(SeriesValues(Child, "x"), (Values{10, 20, 30}));
  EXPECT_EQ(Parent.FindSeries("x"), nullptr);
  Parent.PutValue("close", true, 4);
  EXPECT_EQ(Child.Run(), 1);
  EXPECT_EQ(SeriesValues(Child, "x"), (Values{10, 20, 30, 40}));
  Child.ClearData();
  EXPECT_EQ(Parent.BarCount(), 0);
}

}  // namespace

namespace {

// Each table gives a name for valid indexes and an empty string outside them: GSNoPeriod and -1
// for periods, 7 for weekdays, 0 for numerals. The expected UTF-8 literals are converted with Gbk
// before comparison.
TEST(GSTables, NamesOfPeriodsWeekdaysAndNumerals) {
  struct Case {
    std::string Actual;
    const char* Expected;
  };
  const Case Cases[] = {
      {GSPeriodName(0), "1分钟"}, {GSPeriodName(7), "日线"},   {GSPeriodName(10), "分笔线"},
      {GSPeriodName(GSNoPeriod), ""}, {GSPeriodName(-1), ""}, {GSWeekdayName(0), "日"},
      {GSWeekdayName(6), "六"},   {GSWeekdayName(7), ""},      {GSNumeral(1), "一"},
      {GSNumeral(10), "十"},      {GSNumeral(0), ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.Actual, Gbk(C.Expected)) << C.Expected;
}

}  // namespace
