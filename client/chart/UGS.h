// The formula engine of one chart pane: the bar series it is fed, the compiled program,
// and what a run of that program produces (computed series, constants, parameters and the
// draw list the painter reads).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/chart/UFormulaMessage.h"
#include "client/chart/UGSDraw.h"

// One named series, bar 0 the oldest. Values beyond Count keep what an earlier, longer use
// left there (a run over fewer bars leaves them in place), and read as 0 when never written.
struct Tbian {
  static constexpr int MaxCount = 19999;

  std::string Name;
  int Count = 0;
  std::vector<double> Values;

  // Values as an array of at least N entries (zero-filled growth).
  double* Data(int N);
};

// A parameter declared with INPUT; a slot with an empty name is free.
struct TGSParam {
  std::string Name;
  int32_t Low = 0, High = 0, Default = 0, Value = 0;
};

// The value that marks a bar without a value; the painter skips it. Arithmetic faults of
// the functions (a zero divisor, the logarithm of a negative number...) yield it.
constexpr double GSMissingValue = -10000000.0;

class TGS {
 public:
  static constexpr int ParamSlots = 51;

  // With a parent the engine shares the parent's base series, which must outlive it.
  explicit TGS(TGS* Parent = nullptr);
  ~TGS();
  TGS(const TGS&) = delete;
  TGS& operator=(const TGS&) = delete;

  // Compiles Text (lines separated by CR LF); when it gives at least one statement, the
  // new program replaces the old one and runs at once.
  bool CompileText(const std::string& Text);
  // Compiles the text of a program file.
  bool CompileFile(const std::string& FileName);
  // -1 without program or bars, the index of the failed statement, or the statement count.
  int Run();
  void ClearProgram();
  void ClearData();

  void AppendSeries(const std::string& Name, const double* Values, int Count);
  void PutValue(const std::string& Name, bool Append, double Value);
  int BarCount() const;

  Tbian* FindSeries(const std::string& Name);
  bool OperandValue(const std::string& Name, double& Value);

  // The text of ConstTable's entry for Name (case-insensitive); false when there is none.
  bool FindConst(const std::string& Name, std::string& Value) const;

  // Shows Text (GBK bytes) as a message box; the chart view connects it.
  void ShowMessage(const std::string& Text) const;

  TFormulaMessageHook OnMessage;
  std::string LastError;

  // The compiled program, a statement a line. An unnamed computation is named @TT_n when it
  // is compiled; its line shows the name from the statement's first run on.
  const std::vector<std::string>& ProgramLines() const { return ProgramLines_; }

  // What the last run produced.
  const std::vector<TGSDraw>& DrawList() const { return DrawList_; }
  const std::vector<std::string>& ConstTable() const { return ConstTable_; }  // "name=value"
  const std::array<TGSParam, ParamSlots>& ParamTable() const { return ParamTable_; }
  const std::string& TechName() const { return TechName_; }
  const std::string& TechTitle() const { return TechTitle_; }
  // DRAWK: -1 when the program does not say, else 1 for TRUE and 0 for anything else.
  int32_t DrawK() const { return DrawK_; }

 private:
  // The function library's calls work on the engine through it.
  friend class TGSCall;
  using TBianList = std::vector<std::unique_ptr<Tbian>>;
  struct TCompiler;
  struct TStatement;

  static Tbian* FindIn(const TBianList& List, const std::string& LowerName);
  Tbian* FindBase(const std::string& LowerName) const;
  Tbian* FindVar(const std::string& LowerName);
  Tbian* DerivedSeries(const std::string& LowerName);
  Tbian& TargetVar(const std::string& Name, int Count);
  Tbian* BaseForAppend(const std::string& Name);
  void DefineConst(const std::string& Name, const std::string& Value);

  bool RunStatement(size_t Index);
  void AddOutputEntry(const TStatement& S, const std::string& Name);
  bool PlainOperand(const TStatement& S);

  TBianList OwnBase_;
  TBianList* Base_;  // OwnBase_, or the parent's list
  TBianList Vars_;
  std::unordered_map<std::string, Tbian*> VarIndex_;
  std::vector<std::string> ProgramLines_;
  std::vector<TStatement> Program_;  // ProgramLines_ compiled
  std::vector<TGSDraw> DrawList_;
  std::vector<std::string> ConstTable_;
  std::array<TGSParam, ParamSlots> ParamTable_;
  std::string TechName_, TechTitle_;
  int32_t DrawK_ = -1;
  int ColorIndex_ = 0;
};

// The period index of a pane that has none; GSPeriodName gives no text for it.
constexpr int GSNoPeriod = 11;

// Texts of the chart's period, weekday and numeral tables, as GBK bytes; empty outside
// their ranges (period 0..10, weekday 0 = Sunday..6, numeral 1..10).
std::string GSPeriodName(int Index);
std::string GSWeekdayName(int Index);
std::string GSNumeral(int Value);
