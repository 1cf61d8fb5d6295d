#include "client/chart/UFormulaMessage.h"

#include "Public/AnsiCodec.h"

TFormulaMessageHook& FormulaMessageHook() {
  static TFormulaMessageHook Hook;
  return Hook;
}

void ShowFormulaMessage(const std::string& Text) {
  if (FormulaMessageHook()) FormulaMessageHook()(Text);
}

std::string FormulaText(const char* Utf8) { return Utf8ToGbk(Utf8); }
