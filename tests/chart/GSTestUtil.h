// Small helpers shared by the formula engine tests.
#pragma once

#include <string>
#include <vector>

#include "Public/AnsiCodec.h"
#include "client/chart/UFormulaMessage.h"
#include "client/chart/UGS.h"

// Collects the message boxes of one engine (or function table); it must outlive their use.
struct TMessageCapture {
  std::vector<std::string> Messages;
  template <class TSource>
  explicit TMessageCapture(TSource& Source) {
    Source.OnMessage = [this](const std::string& Text) { Messages.push_back(Text); };
  }
};

inline std::string Gbk(const char* Utf8) { return Utf8ToGbk(Utf8); }

inline void Feed(TGS& Gs, const std::string& Name, const std::vector<double>& Values) {
  Gs.AppendSeries(Name, Values.data(), int(Values.size()));
}

// The draw list as text, an entry a line.
inline std::vector<std::string> DrawTexts(const TGS& Gs) {
  std::vector<std::string> Texts;
  for (const TGSDraw& Entry : Gs.DrawList()) Texts.push_back(Entry.Text());
  return Texts;
}

inline std::vector<double> SeriesValues(TGS& Gs, const std::string& Name) {
  Tbian* S = Gs.FindSeries(Name);
  if (!S) return {};
  return std::vector<double>(S->Values.begin(), S->Values.begin() + S->Count);
}
