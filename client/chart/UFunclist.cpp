/*
 * Keeps lower-cased function names in registration order, with their descriptions and handlers in
 * parallel vectors that share one index; lookups scan the names linearly.
 */
#include "client/chart/UFunclist.h"

#include "Public/ToolsUtils.h"

void TFunclist::AddFunction(const std::string& Name, const std::string& Description,
                            TFormulaFunc Handler) {
  const std::string Lower = LowerCase(Name);
  // A duplicate is reported and left out, so the first registration stands.
  if (IndexOf(Lower) >= 0) {
    if (OnMessage) OnMessage(FormulaText("函数表已存在:") + Name);
    return;
  }
  // Once the table is full, further names are dropped without a message.
  if (Count() >= MaxNames) return;
  Names_.push_back(Lower);
  Descriptions_.push_back(Description);
  Handlers_.push_back(Handler);
}

TFormulaFunc TFunclist::FindFunction(const std::string& Name) const {
  if (Name.empty()) return nullptr;
  const int Index = IndexOf(LowerCase(Name));
  // A reserved name stores a null handler, so it is returned as nullptr too.
  return Index < 0 ? nullptr : Handlers_[size_t(Index)];
}

void TFunclist::GetFunctionNames(std::vector<std::string>* List) const {
  if (List) *List = Names_;
}

int TFunclist::IndexOf(const std::string& LowerName) const {
  for (size_t I = 0; I < Names_.size(); ++I)
    if (Names_[I] == LowerName) return int(I);
  return -1;
}
