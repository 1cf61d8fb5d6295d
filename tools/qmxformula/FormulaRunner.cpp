/*
 * Turns CSV bar text into named price series, runs a formula program over them and writes what it
 * produced. ReadBarsCsv fills a TBarSet. RunProgram compiles the text, then FeedBars appends each
 * bar column as a series named date, time, open, high, low, close and, when present, vol. The
 * program runs once and WriteResults prints its line series as CSV followed by the draw list.
 * Engine messages and errors go to the error stream as UTF-8.
 */
#include "tools/qmxformula/FormulaRunner.h"

#include <cstdio>
#include <deque>
#include <istream>
#include <ostream>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/chart/UFormulaMessage.h"
#include "client/chart/UGS.h"

namespace {

// No quoting is understood: every comma splits, so "a,,b" gives three fields and an empty line
// gives one empty field.
std::vector<std::string> SplitCsv(const std::string& Line) {
  std::vector<std::string> Fields;
  size_t Start = 0;
  while (true) {
    const size_t At = Line.find(',', Start);
    Fields.push_back(Line.substr(Start, At == std::string::npos ? std::string::npos : At - Start));
    if (At == std::string::npos) return Fields;
    Start = At + 1;
  }
}

std::string FormatValue(double V) {
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%.10g", V);
  return Buf;
}

}  // namespace

bool ReadBarsCsv(std::istream& In, TBarSet& Set, std::string& Error) {
  std::deque<TBar> Bars;
  std::string Line;
  int LineNo = 0;
  int Width = 0;
  while (std::getline(In, Line)) {
    ++LineNo;
    // Blank lines are skipped but still counted, so error messages name the line as it stands in
    // the file.
    if (Line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::vector<std::string> F = SplitCsv(Line);
    double V[7] = {};
    bool Numeric = F.size() == 6 || F.size() == 7;
    for (size_t I = 0; Numeric && I < F.size(); ++I) Numeric = TryStrToFloat(F[I], V[I]);
    if (!Numeric) {
      if (LineNo == 1) continue;
      Error = "line " + std::to_string(LineNo) + ": expected date,time,open,high,low,close[,vol]";
      return false;
    }
    // The first data line fixes the width; in a 6-field file Vol stays 0 and HasVol ends false.
    if (Width == 0) Width = int(F.size());
    if (int(F.size()) != Width) {
      Error = "line " + std::to_string(LineNo) + ": " + std::to_string(F.size()) +
              " fields where earlier lines have " + std::to_string(Width);
      return false;
    }
    Bars.push_back({V[0], V[1], V[2], V[3], V[4], V[5], V[6]});
    // Trimming while reading keeps only the newest MaxCount bars: with MaxCount + 1 data lines the
    // first bar is dropped.
    if (Bars.size() > size_t(Tbian::MaxCount)) Bars.pop_front();
  }
  Set.Bars.assign(Bars.begin(), Bars.end());
  Set.HasVol = Width == 7;
  return true;
}

void FeedBars(TGS& Gs, const TBarSet& Set) {
  struct Column {
    const char* Name;
    double TBar::*Field;
  };
  static const Column Columns[] = {
      {"date", &TBar::Date}, {"time", &TBar::Time},   {"open", &TBar::Open}, {"high", &TBar::High},
      {"low", &TBar::Low},   {"close", &TBar::Close}, {"vol", &TBar::Vol}};
  for (const Column& C : Columns) {
    if (C.Field == &TBar::Vol && !Set.HasVol) continue;
    std::vector<double> Values;
    Values.reserve(Set.Bars.size());
    for (const TBar& B : Set.Bars) Values.push_back(B.*C.Field);
    Gs.AppendSeries(C.Name, Values.data(), int(Values.size()));
  }
}

void WriteResults(TGS& Gs, std::ostream& Out) {
  std::vector<std::pair<std::string, Tbian*>> Lines;
  for (const TGSDraw& Entry : Gs.DrawList()) {
    // Only SyLine entries whose first argument names an existing series become columns; other
    // entries appear only under [draw].
    if (Entry.Kind != TGSDraw::SyLine) continue;
    const std::string& Name = Entry.Args[0];
    if (Tbian* S = Gs.FindSeries(Name)) Lines.emplace_back(Name, S);
  }
  Tbian* Date = Gs.FindSeries("date");
  Tbian* Time = Gs.FindSeries("time");
  Out << "date,time";
  for (const auto& L : Lines) Out << ',' << L.first;
  Out << '\n';
  // A series shorter than BarCount leaves empty cells instead of cutting the row short.
  for (int I = 0; I < Gs.BarCount(); ++I) {
    Out << (Date && I < Date->Count ? FormatValue(Date->Values[size_t(I)]) : "") << ','
        << (Time && I < Time->Count ? FormatValue(Time->Values[size_t(I)]) : "");
    for (const auto& L : Lines)
      Out << ',' << (I < L.second->Count ? FormatValue(L.second->Values[size_t(I)]) : "");
    Out << '\n';
  }
  Out << "[draw]\n";
  for (const TGSDraw& Entry : Gs.DrawList()) Out << GbkToUtf8(Entry.Text()) << '\n';
}

TRunResult RunProgram(const std::string& Text, const TBarSet& Set, std::ostream& Out,
                      std::ostream& Err) {
  std::string Shown;
  TGS Gs;
  Gs.OnMessage = [&](const std::string& Message) {
    Err << GbkToUtf8(Message) << '\n';
    // Shown keeps the last message so that LastError is not printed a second time after OnMessage
    // has reported it.
    Shown = Message;
  };
  // Compiled before the bars come in, so that the one run below tells how it went.
  const bool Compiled = Gs.CompileText(Text);
  TRunResult Result = TRunResult::Ok;
  if (!Compiled) {
    if (Gs.LastError != Shown) Err << GbkToUtf8(Gs.LastError) << '\n';
    Result = TRunResult::CompileError;
  } else {
    FeedBars(Gs, Set);
    const int Done = Gs.Run();
    // A Done inside the program's line range is taken as a run that stopped early; the results are
    // still written after the error.
    if (Done >= 0 && Done < int(Gs.ProgramLines().size())) {
      if (!Gs.LastError.empty()) Err << GbkToUtf8(Gs.LastError) << '\n';
      Result = TRunResult::RunError;
    }
    WriteResults(Gs, Out);
  }
  return Result;
}
