// The function table of a formula engine: the names a program may use, in registration
// order, each with the handler that computes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/chart/UFormulaMessage.h"

// A handler gets the target name, the function name and the argument texts, and tells
// whether the statement succeeded.
using TFormulaFunc = std::function<bool(const std::string& Target, const std::string& Name,
                                        const std::vector<std::string>& Args)>;

class TFunclist {
 public:
  static constexpr int MaxNames = 396;

  // Name is stored lower-case; an empty Handler reserves the name (a data name such as
  // close) so that it can never be called.
  void AddFunction(const std::string& Name, const std::string& Description, TFormulaFunc Handler);
  // nullptr for an empty, unknown or reserved name.
  const TFormulaFunc* FindFunction(const std::string& Name) const;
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
