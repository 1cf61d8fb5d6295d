/*
 * Runs a compiled formula program over a chart pane's bar series. Base series arrive through
 * AppendSeries and PutValue into a list that a child engine shares with its parent. Run executes
 * the statements in order, writing computed series into Vars_ (indexed by name), constants into
 * ConstTable_ and output entries into DrawList_. FindSeries resolves an operand name in a fixed
 * order: base series, computed series, one-letter aliases, a close fallback for high/low/open, and
 * last the date and time fields computed from the date or time series. The file also holds the
 * period, weekday and numeral text tables.
 */
#include "client/chart/UGS.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "Public/ToolsUtils.h"
#include "client/chart/UFormulaMessage.h"
#include "client/chart/UFormulaText.h"
#include "client/chart/UGSProgram.h"

using namespace formula;

namespace {

// Output entries without a color attribute take these in turn; AddOutputEntry wraps the index
// after the sixth.
const char* const DefaultColors[] = {"colorwhite", "coloryellow", "colormagenta",
                                     "colorgreen", "colorgray",   "colorblue"};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) {
  // Starting the year in March puts the leap day at the year's end, so Doy needs no leap test;
  // January and February count as months 10 and 11 of the previous year. Trace 1970-01-01: Y=1969,
  // Era=4, Yoe=369, Doy=306, Doe=135080, result 584388+135080-719468=0.
  Y -= M <= 2;
  // Rounds the 400-year era toward minus infinity for negative years.
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t Yoe = Y - Era * 400;
  const int64_t Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  return Era * 146097 + Doe - 719468;
}

// V packs a date as yyyymmdd: V/10000 is the year, V/100%100 the month, V%100 the day.
int64_t DaysOfDateValue(int64_t V) { return DaysFromCivil(V / 10000, V / 100 % 100, V % 100); }

enum class TDerived { None, DateToDay, Year, Month, Day, Week, Hour, Minute, FromOpen };

// The match is exact, so callers pass lower case; any name not in the table gives None.
TDerived DerivedKind(const std::string& Name) {
  static const std::pair<const char*, TDerived> Names[] = {
      {"datetoday", TDerived::DateToDay}, {"year", TDerived::Year},
      {"month", TDerived::Month},         {"day", TDerived::Day},
      {"week", TDerived::Week},           {"hour", TDerived::Hour},
      {"minute", TDerived::Minute},       {"fromopen", TDerived::FromOpen}};
  for (const auto& [N, Kind] : Names)
    if (Name == N) return Kind;
  return TDerived::None;
}

double DerivedValue(TDerived Kind, double Source) {
  // Dates and times come from the server: one no 64-bit whole number can hold is no value.
  if (!(std::fabs(Source) < 9.2e18)) return GSMissingValue;
  // A NaN source also fails the range test above, because the comparison is false; the cast
  // truncates toward zero.
  const int64_t V = int64_t(Source);
  switch (Kind) {
    // Counts days relative to the fixed civil date in the call, so that date gives 0 and the next
    // day 1.
    case TDerived::DateToDay: return double(DaysOfDateValue(V) - DaysFromCivil(1990, 12, 19));
    case TDerived::Year: return double(V / 10000);
    case TDerived::Month: return double(V / 100 % 100);
    case TDerived::Day: return double(V % 100);
    // Gives 1..7. Before 1970 days%7 can be negative, and adding 11 keeps the sum non-negative.
    // Trace 19700101: days 0, (0+11)%7=4, result 5.
    case TDerived::Week: return double(((DaysOfDateValue(V) % 7 + 11) % 7) + 1);
    // Time values pack hhmm, so V/100 is the hour and V%100 the minute.
    case TDerived::Hour: return double(V / 100);
    case TDerived::Minute: return double(V % 100);
    // Minutes of the day minus 570. Trace 1000: 0 + 10*60 - 570 = 30.
    case TDerived::FromOpen: return double(V % 100 + V / 100 * 60 - 570);
    case TDerived::None: break;
  }
  return 0;
}

// One-letter aliases only; any other name, including a longer one, gives empty, which FindSeries
// reads as no alias.
std::string ShortName(const std::string& Name) {
  if (Name.size() != 1) return {};
  switch (Name[0]) {
    case 'h': return "high";
    case 'l': return "low";
    case 'o': return "open";
    case 'c': return "close";
    case 'v': return "vol";
    default: return {};
  }
}

// Only digits, '-' and '.' are accepted, so exponents, '+', spaces and names fail before
// from_chars runs. from_chars must also consume the whole text, so "1-2" fails. Value stays 0 on
// failure.
bool ParseNumber(const std::string& Text, double& Value) {
  Value = 0;
  if (Text.empty()) return false;
  for (char Ch : Text)
    if (Ch != '-' && Ch != '.' && (Ch < '0' || Ch > '9')) return false;
  double V = 0;
  const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), V);
  if (Ec != std::errc() || End != Text.data() + Text.size()) return false;
  Value = V;
  return true;
}

// True when there is no ASCII capital, which lets FindSeries skip the lowered copy; other bytes,
// such as GBK text, pass.
bool IsAsciiLower(const std::string& S) {
  for (char Ch : S)
    if (Ch >= 'A' && Ch <= 'Z') return false;
  return true;
}

}  // namespace

// Only grows: a smaller or non-positive N leaves the vector as it is, and growth keeps old values.
// A call that grows invalidates earlier pointers.
double* Tbian::Data(int N) {
  if (N > 0 && Values.size() < size_t(N)) Values.resize(size_t(N), 0.0);
  return Values.data();
}

// A child takes the parent's Base_, so every engine in a chain reaches the root's OwnBase_, and a
// child's own OwnBase_ stays unused.
TGS::TGS(TGS* Parent) : Base_(Parent ? Parent->Base_ : &OwnBase_) {}

TGS::~TGS() = default;

void TGS::ShowMessage(const std::string& Text) const {
  if (OnMessage) OnMessage(Text);
}

// The first base series sets the bar count; other series may differ in length.
int TGS::BarCount() const { return Base_->empty() ? 0 : Base_->front()->Count; }

Tbian* TGS::FindIn(const TBianList& List, const std::string& LowerName) {
  for (const auto& S : List)
    if (S->Name == LowerName) return S.get();
  return nullptr;
}

Tbian* TGS::FindBase(const std::string& LowerName) const { return FindIn(*Base_, LowerName); }

// VarIndex_ points into Vars_; the pointers survive Vars_ growing because each series lives behind
// its own unique_ptr.
Tbian* TGS::FindVar(const std::string& LowerName) {
  const auto It = VarIndex_.find(LowerName);
  return It == VarIndex_.end() ? nullptr : It->second;
}

// A base series shadows a computed one of the same name, and "h" finds "high" only when no series
// is literally named "h".
Tbian* TGS::FindSeries(const std::string& Name) {
  const std::string L = IsAsciiLower(Name) ? Name : Lower(Name);
  if (Tbian* S = FindBase(L)) return S;
  if (Tbian* S = FindVar(L)) {
    // A derived series is refreshed when bars came in after it was built.
    return DerivedKind(L) == TDerived::None ? S : DerivedSeries(L);
  }
  const std::string Long = ShortName(L);
  if (!Long.empty()) {
    if (Tbian* S = FindBase(Long)) return S;
    if (Tbian* S = FindVar(Long)) return S;
  }
  const std::string& Full = Long.empty() ? L : Long;
  // A missing high, low or open reads as close, trying the base series first and then the computed
  // ones.
  if (Full == "high" || Full == "low" || Full == "open") {
    if (Tbian* S = FindBase("close")) return S;
    if (Tbian* S = FindVar("close")) return S;
  }
  // Gives null for any name that is not a date or time field, or when the needed date or time
  // series is absent.
  return DerivedSeries(L);
}

Tbian* TGS::DerivedSeries(const std::string& LowerName) {
  const TDerived Kind = DerivedKind(LowerName);
  if (Kind == TDerived::None) return nullptr;
  const bool FromTime =
      Kind == TDerived::Hour || Kind == TDerived::Minute || Kind == TDerived::FromOpen;
  Tbian* Source = FindBase(FromTime ? "time" : "date");
  if (!Source) return nullptr;
  Tbian* Existing = FindVar(LowerName);
  // The cached series is reused while the source has the same bar count; after bars arrive, the
  // same Tbian is rebuilt in place through TargetVar.
  if (Existing && Existing->Count == Source->Count) return Existing;
  Tbian& R = TargetVar(LowerName, Source->Count);
  const double* X = Source->Data(Source->Count);
  double* Out = R.Data(R.Count);
  for (int I = 0; I < R.Count; ++I) Out[I] = DerivedValue(Kind, X[I]);
  return &R;
}

// A new series is registered in VarIndex_. An existing one keeps its storage and only Count
// changes.
Tbian& TGS::TargetVar(const std::string& Name, int Count) {
  Tbian* S = FindVar(Name);
  if (!S) {
    Vars_.push_back(std::make_unique<Tbian>());
    S = Vars_.back().get();
    S->Name = Name;
    VarIndex_[Name] = S;
  }
  S->Count = Count;
  S->Data(Count);
  return *S;
}

// The length test rejects entries of another name length before any substring is made; an entry
// without '=' gives npos and never matches. The first matching entry wins.
bool TGS::FindConst(const std::string& Name, std::string& Value) const {
  for (const std::string& Entry : ConstTable_) {
    const size_t Eq = Entry.find('=');
    if (Eq == Name.size() && SameText(Entry.substr(0, Eq), Name)) {
      Value = Entry.substr(Eq + 1);
      return true;
    }
  }
  return false;
}

bool TGS::OperandValue(const std::string& Name, double& Value) {
  Value = 0;
  if (Tbian* S = FindSeries(Name)) {
    // A series operand reads as bar 0, the oldest value, or as 0 when the series is empty.
    Value = S->Count > 0 ? S->Data(1)[0] : 0.0;
    return true;
  }
  std::string Text;
  // A name with no constant is parsed itself, so "12" gives 12 and an unknown word gives false.
  if (!FindConst(Name, Text)) Text = Name;
  return ParseNumber(Text, Value);
}

// Unlike FindSeries, always lowers the name and creates an empty series when none exists, so the
// result is never null.
Tbian* TGS::BaseForAppend(const std::string& Name) {
  const std::string L = Lower(Name);
  if (Tbian* S = FindBase(L)) return S;
  Base_->push_back(std::make_unique<Tbian>());
  Base_->back()->Name = L;
  return Base_->back().get();
}

void TGS::AppendSeries(const std::string& Name, const double* Values, int Count) {
  if (Count < 0) return;
  const Tbian* Existing = FindBase(Lower(Name));
  // The sum is taken in 64 bits so a huge Count cannot overflow the test; the series is left
  // unchanged on error.
  if ((Existing ? Existing->Count : 0) + int64_t(Count) > Tbian::MaxCount) {
    LastError = FormulaText("数据长度大于 15000 溢出!");
    return;
  }
  Tbian* S = BaseForAppend(Name);
  double* Out = S->Data(S->Count + Count);
  // The copy is skipped for Count 0, but the series has still been created.
  if (Count > 0) std::memcpy(Out + S->Count, Values, sizeof(double) * size_t(Count));
  S->Count += Count;
}

void TGS::PutValue(const std::string& Name, bool Append, double Value) {
  Tbian* S = BaseForAppend(Name);
  // Append adds a bar; otherwise the last bar is overwritten. Trace: with Count 5 and Append
  // false, index 4 is written; an empty series gets its first bar either way.
  const bool Grows = Append || S->Count == 0;
  // Replacing the forming bar is still allowed on a full series: it does not grow it.
  if (Grows && S->Count >= Tbian::MaxCount) {
    LastError = FormulaText("数据长度大于 15000 溢出!");
    return;
  }
  if (Grows) ++S->Count;
  S->Data(S->Count)[S->Count - 1] = Value;
}

// Drops the program and everything it produced, but keeps the base series and ParamTable_.
// ClearData keeps the program instead.
void TGS::ClearProgram() {
  DrawList_.clear();
  Vars_.clear();
  VarIndex_.clear();
  ProgramLines_.clear();
  Program_.clear();
  ConstTable_.clear();
  TechName_.clear();
  TechTitle_.clear();
  DrawK_ = -1;
}

void TGS::ClearData() {
  Base_->clear();
  Vars_.clear();
  VarIndex_.clear();
  DrawList_.clear();
  TechName_.clear();
  TechTitle_.clear();
  DrawK_ = -1;
}

int TGS::Run() {
  // Returns without touching the previous results.
  if (Program_.empty() || BarCount() == 0) return -1;
  // Each run rebuilds its outputs and restarts the colour rotation, so a rerun gives the same
  // colours. Parameter slots are freed for INPUT to fill again.
  DrawList_.clear();
  ConstTable_.clear();
  for (TGSParam& P : ParamTable_) P.Name.clear();
  ColorIndex_ = 0;
  for (size_t I = 0; I < Program_.size(); ++I) {
    // Statements stop at the first failure; statements after it keep the series an earlier run
    // left in Vars_.
    if (!RunStatement(I)) {
      // The message counts lines from 1, while the return value is the 0-based statement index.
      ShowMessage(":\r\n" + FormulaText("第") + std::to_string(I + 1) +
                  FormulaText("行发现错误:") + ProgramLines_[I]);
      return int(I);
    }
  }
  return int(Program_.size());
}

bool TGS::RunStatement(size_t Index) {
  TStatement& S = Program_[Index];
  // The line is rewritten only once; clearing Unnamed stops later runs from prefixing the name
  // again.
  if (S.Unnamed) {
    ProgramLines_[Index] = "@TT_" + std::to_string(Index) + ":=" + ProgramLines_[Index];
    S.Unnamed = false;
  }
  switch (S.Kind) {
    case TStatement::Skip: return true;
    case TStatement::TechTitle: TechTitle_ = S.Expr; return true;
    case TStatement::DrawK: DrawK_ = S.Expr == "true" ? 1 : 0; return true;
    case TStatement::TechName: TechName_ = S.Expr; return true;
    default: break;
  }
  // The draw entry is added before computing, so a failing statement still leaves its entry in
  // DrawList_.
  if (S.Output) AddOutputEntry(S, S.Target);
  if (S.Kind == TStatement::Plain) return PlainOperand(S);
  if (S.Args.size() > TStatement::MaxArgs) {
    LastError = FormulaText("函数参数不能多于20个!");
    return false;
  }
  // A call whose function was not found at compile time succeeds without computing anything.
  return !S.Function || S.Function(TGSCall(*this, S));
}

void TGS::AddOutputEntry(const TStatement& S, const std::string& Name) {
  TGSDraw Entry = S.Line;
  Entry.Args = {Name};
  if (S.DefaultColor) {
    Entry.TakeColor(DefaultColors[ColorIndex_]);
    ColorIndex_ = (ColorIndex_ + 1) % 6;
  }
  DrawList_.push_back(std::move(Entry));
}

bool TGS::PlainOperand(const TStatement& S) {
  double Value = 0;
  // Without a target an operand is only drawn, and only when it resolves; an unknown name is not
  // an error.
  if (S.Target.empty()) {
    if (OperandValue(S.Expr, Value)) AddOutputEntry(S, S.Expr);
    return true;
  }
  if (Tbian* Source = FindSeries(S.Expr)) {
    const int Count = Source->Count;
    // TargetVar may grow Vars_, and Source stays valid because series live behind unique_ptr. For
    // X:=X the target is the source and nothing is copied.
    Tbian& R = TargetVar(S.Target, Count);
    if (&R != Source)
      std::memmove(R.Data(Count), Source->Data(Count), sizeof(double) * size_t(Count));
    return true;
  }
  // A constant defined from another constant holds its value, so that a chain of
  // constants resolves to a number.
  std::string Text;
  if (!FindConst(S.Expr, Text)) Text = S.Expr;
  // Stores the resolved text rather than the name. Text that is not a number defines nothing, and
  // the statement still succeeds.
  if (ParseNumber(Text, Value)) DefineConst(S.Target, Text);
  return true;
}

void TGS::DefineConst(const std::string& Name, const std::string& Value) {
  ConstTable_.push_back(Name + "=" + Value);
}

namespace {
const char* const PeriodNames[] = {"1分钟", "5分钟", "10分钟", "15分钟", "30分钟", "1小时",
                                   "4小时", "日线",  "周线",   "月线",   "分笔线"};
const char* const WeekdayNames[] = {"日", "一", "二", "三", "四", "五", "六"};
const char* const Numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
}  // namespace

std::string GSPeriodName(int Index) {
  // Valid indexes are 0..10; GSNoPeriod (11) falls outside and gives empty text.
  return Index >= 0 && Index < 11 ? FormulaText(PeriodNames[Index]) : std::string();
}

std::string GSWeekdayName(int Index) {
  return Index >= 0 && Index < 7 ? FormulaText(WeekdayNames[Index]) : std::string();
}

std::string GSNumeral(int Value) {
  // Value is 1-based: 1 reads Numerals[0].
  return Value >= 1 && Value <= 10 ? FormulaText(Numerals[Value - 1]) : std::string();
}
