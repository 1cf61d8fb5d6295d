// The formula runner behind qmxformula: reading bars and reporting results and errors.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/qmxformula/FormulaRunner.h"

namespace {

// Each case gives CSV text, the expected success, the bar count, whether a volume column was seen,
// and the prefix of the error message.
TEST(FormulaRunner, ReadsBarsWithOrWithoutHeaderAndVolume) {
  struct Case {
    const char* Csv;
    bool Ok;
    size_t Bars;
    bool HasVol;
    const char* Error;
  };
  const Case Cases[] = {
      {"date,time,open,high,low,close\n20120104,930,1,2,0.5,1.5\n", true, 1, false, ""},
      {"20120104,930,1,2,0.5,1.5,100\r\n\r\n20120105,930,1,2,0.5,1.5,200\r\n", true, 2, true, ""},
      {"20120104,930,1,2,0.5,1.5\n20120105,930,1,2,x,1.5\n", false, 0, false, "line 2"},
      {"20120104,930,1,2,0.5,1.5\n20120105,930,1,2,0.5,1.5,9\n", false, 0, false, "line 2"},
  };
  for (const Case& C : Cases) {
    std::istringstream In(C.Csv);
    TBarSet Set;
    std::string Error;
    EXPECT_EQ(ReadBarsCsv(In, Set, Error), C.Ok) << C.Csv;
    if (!C.Ok) {
      EXPECT_EQ(Error.rfind(C.Error, 0), 0u) << Error;
      continue;
    }
    EXPECT_EQ(Set.Bars.size(), C.Bars) << C.Csv;
    EXPECT_EQ(Set.HasVol, C.HasVol) << C.Csv;
    EXPECT_EQ(Set.Bars.back().Close, 1.5);
  }
}

TEST(FormulaRunner, KeepsTheNewestBarsTheEngineCanHold) {
  std::ostringstream Csv;
  // The close equals the row index, so the kept rows can be identified.
  for (int I = 0; I < 20005; ++I) Csv << "20120104," << I << ",1,1,1," << I << "\n";
  std::istringstream In(Csv.str());
  TBarSet Set;
  std::string Error;
  ASSERT_TRUE(ReadBarsCsv(In, Set, Error));
  // Of 20005 rows only the newest 19999 are kept, so the first kept close is 20005 - 19999 = 6.
  ASSERT_EQ(Set.Bars.size(), 19999u);
  EXPECT_EQ(Set.Bars.front().Close, 6);
  EXPECT_EQ(Set.Bars.back().Close, 20004);
}

TEST(FormulaRunner, PrintsOutputsAndReportsErrors) {
  TBarSet Set;
  // Closes 2 and 4 make X = C * M give 4 and 8 in the first case.
  Set.Bars = {{20120104, 930, 1, 2, 0.5, 2, 0}, {20120105, 930, 2, 3, 1, 4, 0}};
  struct Case {
    const char* Program;
    TRunResult Result;
    const char* Out;
    const char* Err;
  };
  // Only named outputs (X:) become columns, while M:= stays hidden. The draw section lists each
  // line, with an unnamed constant under its value. Compile errors write nothing to Out, and a run
  // error still prints the dates.
  const Case Cases[] = {
      {"M:=2;\r\nX:C*M;\r\n50,COLORRED", TRunResult::Ok,
       "date,time,x\n20120104,930,4\n20120105,930,8\n[draw]\nsyline=x::colorwhite\n"
       "syline=50::colorred\n",
       ""},
      {"X:=1;\r\nY:=FOO(C+1)", TRunResult::CompileError, "",
       "第2行 函数:FOO 尚不支持!\n"},
      {"X:=(C", TRunResult::CompileError, "", "第 1 行:括号不配匹\n"},
      {"X:MA(C,ZZ)", TRunResult::RunError,
       "date,time\n20120104,930\n20120105,930\n[draw]\nsyline=x::colorwhite\n",
       ":\r\n第1行发现错误:X:MA(C,ZZ)\nzz未定义!\n"},
  };
  for (const Case& C : Cases) {
    std::ostringstream Out, Err;
    EXPECT_EQ(RunProgram(C.Program, Set, Out, Err), C.Result) << C.Program;
    EXPECT_EQ(Out.str(), C.Out) << C.Program;
    EXPECT_EQ(Err.str(), C.Err) << C.Program;
  }
}

}  // namespace
