// The compiler: program text to the flat statement list, and its error messages.
#include <gtest/gtest.h>

#include <fstream>

#include "client/chart/UFunclist.h"
#include "tests/chart/GSTestUtil.h"

namespace {

using Lines = std::vector<std::string>;

// Each case compiles into a fresh TGS. The upper-cased output splits every nested subexpression
// into its own temporary statement. In the first case the temporaries are named @_4_n because the
// statement is on the fifth text line, after the comment and blank lines. Other rules shown: only
// redundant outer brackets of a binary expression are dropped, so (B) stays. A repeated MA(C,5)
// reuses one temporary, even across statements. Drawing calls get L_ temporaries. An empty
// statement (;;) ends compilation, so Z:=3 is lost.
TEST(GSCompiler, CompilesToFlatStatements) {
  struct Case {
    const char* Text;
    Lines Expected;
  };
  const Case Cases[] = {
      {"* comment\r\n\r\n# other\r\n\r\nUPPER:MID+2*STD(CLOSE,26),COLORRED;",
       {"@_4_0:=STD(CLOSE,26)", "@_4_1:=2*@_4_0", "UPPER:MID+@_4_1,COLORRED"}},
      {"A:=(B+C)", {"A:=B+C"}},
      {"A:=(B)", {"A:=(B)"}},
      {"A:=B*C*D", {"@_0_0:=B*C", "A:=@_0_0*D"}},
      {"X:=FOO(C,5)", {"X:=FOO(C,5)"}},
      {"X:=MA(C,5)+MA(C,5);", {"@_0_0:=MA(C,5)", "X:=@_0_0+@_0_0"}},
      {"A:=MA(C,5)+1;\r\nB:=MA(C,5)*2", {"@_0_0:=MA(C,5)", "A:=@_0_0+1", "B:=@_0_0*2"}},
      {"X:=C*-1", {"X:=C*-1"}},
      {"X:=REF(C,-1)", {"X:=REF(C,-1)"}},
      {"X:=IF(C>O,-1,1)", {"@_0_0:=C>O", "X:=IF(@_0_0,-1,1)"}},
      {"ma5:ma(close,5),colorred;", {"MA5:MA(CLOSE,5),COLORRED"}},
      {"MA5:MA(CLOSE,5),COLORRED;", {"MA5:MA(CLOSE,5),COLORRED"}},
      {"M A 5 := 1", {"MA5:=1"}},
      {"DRAWTEXT(C>O,H,'A,b')", {"L_0_0:=C>O", "DRAWTEXT(L_0_0,H,'A,b')"}},
      {"STICKLINE(C>O,O,C,3,0);", {"L_0_0:=C>O", "STICKLINE(L_0_0,O,C,3,0)"}},
      {"X:=A>B&C<D|E>F", {"@_0_0:=C<D", "@_0_1:=A>B", "@_0_2:=E>F", "@_0_3:=@_0_0|@_0_2",
                          "X:=@_0_1&@_0_3"}},
      {"X:=A>B and C<D", {"@_0_0:=C<D", "@_0_1:=A>B", "X:=@_0_1&@_0_0"}},
      {"X:=(A>B) AND (C<D)", {"@_0_0:=A>B", "@_0_1:=C<D", "X:=@_0_0&@_0_1"}},
      {"X:=A>B or C<D", {"@_0_0:=C<D", "@_0_1:=A>B", "X:=@_0_1|@_0_0"}},
      {"X:=BAND+HAND", {"X:=BAND+HAND"}},
      {"X:=A&&B", {"@_0_0:=A&", "X:=@_0_0&B"}},
      {"X:=C>=O*2", {"@_0_0:=O*2", "X:=C>=@_0_0"}},
      {"X=MA(C,5)", {"X=MA(C,5)"}},
      {"X=C+O*2", {"@_0_0:=O*2", "X=C+@_0_0"}},
      {"X:=MA(C+O,5)", {"@_0_0:=C+O", "X:=MA(@_0_0,5)"}},
      {"X:=1;Y:=2;;Z:=3", {"X:=1", "Y:=2"}},
      {"X:C,COLORSTICK", {"X:C,COLORSTICK"}},
      {"{note}", {"{NOTE}"}},
      {"X:=LOG10(C)", {"@_0_0:=C", "X:=LOG10@_0_0"}},
  };
  for (const Case& C : Cases) {
    TGS Gs;
    // LastError is streamed so that a failing case shows the compiler's own reason next to the
    // text.
    EXPECT_TRUE(Gs.CompileText(C.Text)) << C.Text << ": " << Gs.LastError;
    EXPECT_EQ(Gs.ProgramLines(), C.Expected) << C.Text;
  }
}

TEST(GSCompiler, ReportsErrorsWithTheirLine) {
  struct Case {
    const char* Text;
    const char* Error;
    bool Shown;
  };
  const Case Cases[] = {
      {"", "程序长度不能为空!", true},
      {"X:=MA(C,5", "第 1 行:括号不配匹", false},
      {"\r\nX:=FOO(C+1,5)", "第2行 函数:FOO 尚不支持!", true},
      {"X:=C(1)+1", "第1行 函数:C 尚不支持!", true},
      {"A:=1;\r\n* c\r\nX:=A+B-", "第 3 行:运算符不配匹!", false},
  };
  for (const Case& C : Cases) {
    TGS Gs;
    TMessageCapture Capture(Gs);
    // A valid program is compiled first so that the last check can prove a failed compilation
    // leaves it in place.
    ASSERT_TRUE(Gs.CompileText("OLD:=1"));
    EXPECT_FALSE(Gs.CompileText(C.Text)) << C.Text;
    EXPECT_EQ(Gs.LastError, Gbk(C.Error)) << C.Text;
    EXPECT_EQ(Capture.Messages, C.Shown ? Lines{Gbk(C.Error)} : Lines{}) << C.Text;
    EXPECT_EQ(Gs.ProgramLines(), Lines{"OLD:=1"}) << "a failed compilation keeps the program";
  }
}

TEST(GSCompiler, CompilesProgramFiles) {
  const std::string Path = testing::TempDir() + "/program.fml";
  // Binary mode keeps the \r\n pair exactly as the compiler reads it from text.
  std::ofstream(Path, std::ios::binary) << "X:C+1;\r\n";
  TGS Gs;
  TMessageCapture Capture(Gs);
  EXPECT_TRUE(Gs.CompileFile(Path));
  EXPECT_EQ(Gs.ProgramLines(), Lines{"X:C+1"});
  const std::string Missing = testing::TempDir() + "/missing.fml";
  // A missing file returns false, shows one message containing the full path, and keeps the
  // previously compiled program.
  EXPECT_FALSE(Gs.CompileFile(Missing));
  EXPECT_EQ(Capture.Messages, Lines{Gbk("公式文件: ") + Missing + Gbk(" 不存在!")});
  EXPECT_EQ(Gs.ProgramLines(), Lines{"X:C+1"});
}

// One text line of 101 statements still compiles, but only the first 100 are kept, so the last
// statement is A99.
TEST(GSCompiler, TakesAtMostHundredStatementsFromALine) {
  std::string Line;
  for (int I = 0; I < 101; ++I) Line += "A" + std::to_string(I) + ":=1;";
  TGS Gs;
  ASSERT_TRUE(Gs.CompileText(Line));
  ASSERT_EQ(Gs.ProgramLines().size(), 100u);
  EXPECT_EQ(Gs.ProgramLines().back(), "A99:=1");
}

// Text holding nothing but comments compiles successfully and keeps the old program. X is still
// evaluated as close+1 on the fed bars, giving 2, 3 and 4.
TEST(GSCompiler, CommentOnlyProgramKeepsThePreviousOne) {
  TGS Gs;
  Feed(Gs, "close", {1, 2, 3});
  ASSERT_TRUE(Gs.CompileText("X:C+1;"));
  ASSERT_TRUE(Gs.CompileText("* nothing here\r\n# nor here"));
  EXPECT_EQ(Gs.ProgramLines(), Lines{"X:C+1"});
  EXPECT_EQ(SeriesValues(Gs, "x"), (std::vector<double>{2, 3, 4}));
}

TEST(GSCompiler, KeepsGbkTextIntact) {
  // The second byte of a GBK character may look like a lower-case letter.
  const std::string Title = Gbk("乤指标");  // 乤 is 0x81 0x61
  TGS Gs;
  ASSERT_TRUE(Gs.CompileText("TECHTITLE:=" + Title + ";DRAWTEXT(C>O,H,'" + Title + "')"));
  EXPECT_EQ(Gs.ProgramLines().front(), "TECHTITLE:=" + Title);
  EXPECT_EQ(Gs.ProgramLines().back(), "DRAWTEXT(L_0_1,H,'" + Title + "')");
}

// Lookups ignore case. A second registration of the same name shows a message and keeps the first
// function. A name registered with a null function is reserved: FindFunction returns nullptr for
// it, just as for an empty or unknown name.
TEST(Funclist, RegistersNamesOnceAndReservesDataNames) {
  TFunclist List;
  TMessageCapture Capture(List);
  const TFormulaFunc First = [](const TGSCall&) { return true; };
  const TFormulaFunc Second = [](const TGSCall&) { return false; };
  List.AddFunction("Close", "", nullptr);
  List.AddFunction("MA", "", First);
  List.AddFunction("Ma", "", Second);
  EXPECT_EQ(Capture.Messages, Lines{Gbk("函数表已存在:") + "Ma"});
  EXPECT_EQ(List.FindFunction("close"), nullptr);
  EXPECT_EQ(List.FindFunction(""), nullptr);
  EXPECT_EQ(List.FindFunction("nosuch"), nullptr);
  EXPECT_EQ(List.FindFunction("mA"), First);
  // The loop tries to add names up to one past MaxNames, so the final one, f396, is expected to be
  // dropped.
  for (int I = List.Count(); I < TFunclist::MaxNames + 1; ++I)
    List.AddFunction("f" + std::to_string(I), "", First);
  EXPECT_EQ(List.Count(), TFunclist::MaxNames);
  EXPECT_EQ(List.FindFunction("f396"), nullptr);
  Lines Names;
  List.GetFunctionNames(&Names);
  EXPECT_EQ(Names.front(), "close");
  // A null output list must be accepted without fault.
  List.GetFunctionNames(nullptr);
}

TEST(Funclist, EngineRegistersTheWholeTableInOrder) {
  const Lines Expected = {
      "drawk", "techname", "techtitle", "indexa", "indexadv", "indexdec", "indexc", "indexh",
      "indexl", "indexo", "indexv", "capital", "totalcapital", "advance", "decline", "h", "l",
      "o", "c", "v", "high", "low", "open", "close", "vol", "amount", "year", "month", "day",
      "week", "hour", "minute", "fromopen", "barslastcount", "rgb", "exist", "downnday",
      "upnday", "nday", "every", "const", "refdate", "finance", "dynainfo", "ema", "wma", "xma",
      "expma", "hhv", "llv", "ma", "sma", "dma", "ref", "if", "var", "varp", "std", "stdp",
      "devsq", "avedev", "max", "min", "sum", "pow", "mod", "cross", "sin", "abs", "cos", "sqrt",
      "log", "tan", "exp", "reverse", "acos", "sgn", "ln", "not", "atan", "asin", "ployline",
      "stickline", "drawkline", "drawicon", "drawtext", "partline", "colorstick", "volstick",
      "twr", "btx", "backset", "barscount", "barslast", "barssince", "count", "hhvbars",
      "llvbars", "filter", "sumbars", "range", "ceiling", "floor", "intpart", "between", "last",
      "input", "forecast", "slope", "winner", "cost", "peak", "trough"};
  Lines Names;
  GSFunctions().GetFunctionNames(&Names);
  EXPECT_EQ(Names, Expected);
  // The first 33 names in the table, drawk through fromopen, are reserved data names with no
  // function. Every later name has one.
  for (size_t I = 0; I < Names.size(); ++I)
    EXPECT_EQ(GSFunctions().FindFunction(Names[I]) != nullptr, I >= 33) << Names[I];
}

}  // namespace
