// A compiled program of the formula engine as its own units see it: the statements, read
// from their text once, and the call a statement hands its function. Not for the views.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/chart/UFunclist.h"
#include "client/chart/UGS.h"
#include "client/chart/UGSDraw.h"

// A statement as it runs: target, attributes, the resolved function (a binary statement's
// is its operator) and its arguments; or a header line, or nothing to do.
struct TGS::TStatement {
  // A call with more arguments fails when it runs.
  static constexpr size_t MaxArgs = 20;
  enum TKind { Skip, TechTitle, DrawK, TechName, Call, Plain };
  TKind Kind = Skip;
  bool Output = false;
  // Named @tt_n when compiled; its program line shows the name from its first run on.
  bool Unnamed = false;
  std::string Target, Expr, Attrs;
  std::string Name;  // Call: the function or operator as written
  std::vector<std::string> Args;  // Call: the arguments, an operator's two operands
  TFormulaFunc Function = nullptr;  // Call: none for a name the table lacks or reserves
  // The draw-list entry of an output line, its attributes read; without a colour among
  // them it takes the next default colour.
  TGSDraw Line;
  bool DefaultColor = false;
};

// What a function of the library works with: its statement's arguments and target, and
// the engine's series and tables.
class TGSCall {
 public:
  // A value argument: a series read bar by bar, or one number for every bar.
  struct TValue {
    const double* S = nullptr;
    double V = 0;
    double operator[](int I) const { return S ? S[I] : V; }
  };

  TGSCall(TGS& Gs, const TGS::TStatement& S)
      : Name(S.Name), Args(S.Args), Gs_(Gs), Target_(S.Target) {}

  const std::string& Name;
  const std::vector<std::string>& Args;

  int Bars() const { return Gs_.BarCount(); }
  // Argument Index as a series, a number, or either; each fails when it is missing.
  Tbian* Series(size_t Index) const;
  bool Number(size_t Index, double& Value) const;
  bool Value(size_t Index, TValue& Value) const;
  // Reports argument Index as undefined; false.
  bool Undefined(size_t Index) const;
  // Reports Error; false.
  bool Fail(const std::string& Error) const;

  // The target as a series of Count bars, and its values.
  Tbian& Target(int Count) const { return Gs_.TargetVar(Target_, Count); }
  double* Result(int Count) const { return Target(Count).Data(Count); }
  // The target as a named constant.
  void DefineConst(const std::string& Value) const { Gs_.DefineConst(Target_, Value); }
  // A series the engine was fed, by its lower-case name.
  Tbian* BaseSeries(const std::string& LowerName) const { return Gs_.FindBase(LowerName); }
  void Draw(TGSDraw Entry) const { Gs_.DrawList_.push_back(std::move(Entry)); }
  // Declares the target a parameter in the first free slot; with none left it is not kept.
  void AddParam(int32_t Low, int32_t High, int32_t Default, int32_t Value) const;

 private:
  TGS& Gs_;
  const std::string& Target_;
};
