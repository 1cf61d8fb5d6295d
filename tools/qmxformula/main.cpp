// qmxformula: runs a formula program over bars from a CSV file.
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Public/AnsiCodec.h"
#include "client/chart/UIndicators.h"
#include "tools/qmxformula/FormulaRunner.h"

namespace {

const char* const Usage =
    "usage: qmxformula --bars FILE.csv (--program FILE | --indicator NAME | --all)\n"
    "                  [--library Chart.ind] [--set PARAM=VALUE]...\n"
    "  --program FILE    a program text (UTF-8 or GBK)\n"
    "  --indicator NAME  an indicator of the library, with its parameter lines\n"
    "  --all             every indicator of the library: one line each, errors included\n"
    "  --set P=V         the value of a parameter of --indicator\n"
    "bars: date,time,open,high,low,close[,vol] per line (yyyymmdd, hhnn)\n";

// Binary mode keeps the bytes unchanged, so AsGbk sees the text exactly as it is in the file.
bool ReadFile(const std::string& Name, std::string& Text) {
  std::ifstream In(Name, std::ios::binary);
  if (!In) return false;
  std::ostringstream S;
  S << In.rdbuf();
  Text = S.str();
  return true;
}

// Program files may be written in UTF-8; the engine works on GBK like the terminal.
std::string AsGbk(const std::string& Text) {
  // The converted text is used only when converting it back to UTF-8 reproduces the input exactly;
  // otherwise the text is passed on as read.
  const std::string Gbk = Utf8ToGbk(Text);
  return GbkToUtf8(Gbk) == Text ? Gbk : Text;
}

int RunAll(TIndicators& Lib, const TBarSet& Bars) {
  int Failures = 0;
  for (int I = 0; I < Lib.Count(); ++I) {
    const TIndicator& Ind = *Lib.Items(I);
    // Each indicator gets its own streams: its results are discarded and only its errors are
    // printed, indented under its name.
    std::ostringstream Out, Err;
    const TRunResult R = RunProgram(Ind.GetProgramText(), Bars, Out, Err);
    std::cout << GbkToUtf8(Ind.SName) << ": "
              << (R == TRunResult::Ok             ? "ok"
                  : R == TRunResult::CompileError ? "compile error"
                                                  : "run error");
    if (R != TRunResult::Ok) {
      ++Failures;
      std::cout << "\n  " << Err.str();
    }
    std::cout << '\n';
  }
  // The loop does not stop at a failure; any failure makes the whole --all run exit with 2.
  return Failures ? 2 : 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  std::string BarsFile, ProgramFile, IndicatorName, LibraryFile = "Chart.ind";
  std::vector<std::pair<std::string, std::string>> Settings;
  bool All = false;
  for (int I = 1; I < Argc; ++I) {
    const std::string Arg = Argv[I];
    // An option that needs a value but comes last falls through to the usage message.
    const bool HasValue = I + 1 < Argc;
    if (Arg == "--bars" && HasValue)
      BarsFile = Argv[++I];
    else if (Arg == "--program" && HasValue)
      ProgramFile = Argv[++I];
    else if (Arg == "--indicator" && HasValue)
      IndicatorName = Argv[++I];
    else if (Arg == "--library" && HasValue)
      LibraryFile = Argv[++I];
    else if (Arg == "--all")
      All = true;
    else if (Arg == "--set" && HasValue && std::strchr(Argv[I + 1], '=')) {
      const std::string S = Argv[++I];
      // Splits at the first '=', so "P=a=b" sets P to "a=b".
      Settings.emplace_back(S.substr(0, S.find('=')), S.substr(S.find('=') + 1));
    } else {
      std::cerr << Usage;
      return 64;
    }
  }
  // Each empty() and !All counts as 1, so a sum of 2 means exactly one of --program, --indicator
  // and --all was given: --program with --all gives 0+1+0 = 1 and is refused.
  if (BarsFile.empty() || (ProgramFile.empty() + IndicatorName.empty() + !All) != 2) {
    std::cerr << Usage;
    return 64;
  }

  std::ifstream BarsIn(BarsFile, std::ios::binary);
  TBarSet Bars;
  std::string Error;
  // Exit codes: 64 for usage errors, 65 for a malformed bars file, 66 for a file or entry that
  // cannot be opened or found.
  if (!BarsIn) {
    std::cerr << BarsFile << ": cannot open\n";
    return 66;
  }
  if (!ReadBarsCsv(BarsIn, Bars, Error)) {
    std::cerr << BarsFile << ": " << Error << '\n';
    return 65;
  }

  std::string Text;
  if (!ProgramFile.empty()) {
    if (!ReadFile(ProgramFile, Text)) {
      std::cerr << ProgramFile << ": cannot open\n";
      return 66;
    }
    Text = AsGbk(Text);
  } else {
    TIndicators Lib;
    if (!Lib.LoadFromFile(LibraryFile)) {
      std::cerr << LibraryFile << ": no indicator library\n";
      return 66;
    }
    if (All) return RunAll(Lib, Bars);
    // Library names are held in GBK, as their printing through GbkToUtf8 shows, so the UTF-8
    // argument is converted before the lookup.
    TIndicator* Ind = Lib.Find(Utf8ToGbk(IndicatorName));
    if (!Ind) {
      std::cerr << IndicatorName << ": not in " << LibraryFile << '\n';
      return 66;
    }
    // Settings are written into the indicator's parameters before GetProgramText is called; an
    // unknown parameter name stops with a usage error.
    for (const auto& [Name, Value] : Settings) {
      TIndPara* P = Ind->Parameters.Find(Name);
      if (!P) {
        std::cerr << Name << ": no such parameter of " << IndicatorName << '\n';
        return 64;
      }
      P->Value = Value;
    }
    Text = Ind->GetProgramText();
  }
  // The TRunResult value, 0, 1 or 2, becomes the exit code.
  return int(RunProgram(Text, Bars, std::cout, std::cerr));
}
