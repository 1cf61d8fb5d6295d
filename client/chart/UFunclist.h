// The function table of the formula engine: the names a program may use, in registration
// order, each with the function that computes it; and the operators of its statements.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "client/chart/UFormulaMessage.h"

class TGSCall;

// A function gets its call (the statement's target and arguments, and the engine) and tells
// whether the statement succeeded.
using TFormulaFunc = bool (*)(const TGSCall& Call);

class TFunclist {
 public:
  static constexpr int MaxNames = 396;

  // Name is stored lower-case; a null Handler reserves the name (a data name such as
  // close) so that it can never be called.
  void AddFunction(const std::string& Name, const std::string& Description, TFormulaFunc Handler);
  // nullptr for an empty, unknown or reserved name.
  TFormulaFunc FindFunction(const std::string& Name) const;
  // Does nothing when List is null.
  void GetFunctionNames(std::vector<std::string>* List) const;

  int Count() const { return int(Names_.size()); }

  // Shows the message about a name registered twice.
  TFormulaMessageHook OnMessage;

 private:
  int IndexOf(const std::string& LowerName) const;

  std::vector<std::string> Names_;
  std::vector<std::string> Descriptions_;
  std::vector<TFormulaFunc> Handlers_;
};

// The engine's table, registered once: the reserved data names, then the function library.
const TFunclist& GSFunctions();

// An operator of a binary statement and the function that computes it.
struct TGSOperator {
  const char* Symbol;
  TFormulaFunc Function;
};
// In the order a statement is searched for them: the first one found is the statement's.
std::span<const TGSOperator> GSOperators();
