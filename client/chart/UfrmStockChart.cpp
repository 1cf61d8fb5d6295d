/*
 * Shows one product in one period as a bar chart. OpenChart asks the form's own bar store for
 * history. When the store reports the bars loaded, Loaded clears the view and copies the bars into
 * six series, with their times moved to the shown clock. It then applies the last known quote,
 * rebuilds the indicators and places any objects waiting to be restored. Later ticks go to the
 * store, whose bar events append to or update the series. Drawn objects are kept by time, which
 * BarTime and BarAt convert to and from bar indices.
 */
#include "client/chart/UfrmStockChart.h"

#include <QDate>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "Public/ToolsUtils.h"
#include "client/chart/UChartDataContainer.h"
#include "client/chart/UGP.h"
#include "client/chart/UGS.h"
#include "client/model/UTickContainer.h"

namespace {

struct TPeriodRow {
  int32_t Minutes;
  const char* Caption;
  int ZhouQi;  // -1: none of its own
};

constexpr int kMin30 = 4;
constexpr int kFenBi = 10;
constexpr int kLoadBars = 1501;
constexpr uint32_t kSilver = 0xC0C0C0;

// The last row, zero minutes with no caption, is the tick line's period. The two-hour row has no
// index of its own and falls back to the thirty-minute one.
const TPeriodRow kPeriods[] = {
    {1, "M1", 0},    {5, "M5", 1},    {10, "M10", 2},   {15, "M15", 3},       {30, "M30", kMin30},
    {60, "H1", 5},   {120, "H2", -1}, {240, "H4", 6},   {1440, "D1", 7},      {10080, "W1", 8},
    {43200, "MN", 9}, {0, "", kFenBi},
};

const TPeriodRow* FindPeriod(int32_t Period) {
  for (const TPeriodRow& Row : kPeriods)
    if (Row.Minutes == Period) return &Row;
  return nullptr;
}

constexpr int64_t kDaySeconds = 86400;

// Seconds since 1970 of a bar's "date" (yyyymmdd) and "time" (hhnn) values; 0 for no date.
int64_t BarSeconds(double Date, double Time) {
  // Date 0 makes an invalid QDate and returns 0. For a valid day, time 1430 adds 14 * 3600 + 30 *
  // 60 = 52200 seconds.
  const int D = int(Date), T = int(Time);
  const QDate Day(D / 10000, D / 100 % 100, D % 100);
  if (!Day.isValid()) return 0;
  return QDate(1970, 1, 1).daysTo(Day) * kDaySeconds + (T / 100) * 3600 + (T % 100) * 60;
}

// The day count since 1899-12-30 plus the fraction of the day, as the bar hint prints it.
double BarDateTime(int Date, int Time) {
  if (Date <= 0) return 0;
  const QDate D(Date / 10000, Date / 100 % 100, Date % 100);
  const double Days = double(QDate(1899, 12, 30).daysTo(D));
  // Time 1430 gives (14 * 60 + 30) / 1440 = 870 / 1440, about 0.604 of a day added to the day
  // count.
  return Days + (Time / 100 * 60 + Time % 100) / 1440.0;
}

}  // namespace

std::string PeriodCaption(int32_t Period) {
  const TPeriodRow* Row = FindPeriod(Period);
  return Row ? Row->Caption : "";
}

int PeriodZhouQi(int32_t Period) {
  const TPeriodRow* Row = FindPeriod(Period);
  // Unknown periods and the two-hour one both give the thirty-minute index, 4.
  return Row && Row->ZhouQi >= 0 ? Row->ZhouQi : kMin30;
}

TfrmStockChart::TfrmStockChart(QWidget* Parent)
    : QWidget(Parent), Chart_(new TGP(this)), Store_(new TChartDataContainer(this)) {
  setObjectName("frmStockChart");
  Chart_->setObjectName("Chart");
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(Chart_);
  connect(Store_, &TChartDataContainer::OnLoaded, this, &TfrmStockChart::Loaded);
  connect(Store_, &TChartDataContainer::OnBarTick, this, &TfrmStockChart::BarTick);
  connect(Chart_, &TGP::OnShowKLineEvent, this, [this](double O, double H, double L, double C, int Date, int Time) {
    emit OnSymbolShowKLineEvent(this, QString::fromStdString(Symbol), O, H, L, C, BarDateTime(Date, Time));
  });
}

TfrmStockChart::~TfrmStockChart() = default;

void TfrmStockChart::OpenChart(const std::string& Name, const std::string& Sym, int32_t NewPeriod,
                               int32_t NewDigits, const std::string& DSym) {
  // Cleared until the new history arrives, so that TimedObjects does not read bars of the previous
  // product or period.
  BarsLoaded = false;
  DisplayName = Name;
  Symbol = Sym;
  DSymbol = DSym;
  Period = NewPeriod;
  Digits = NewDigits;
  Request_ = MakeHistoryRequest(DSymbol, Period, Digits, TimeZone);
  Store_->SetRequest(Request_);
  Store_->Symbol = Symbol;
  Store_->RequestHistory();
}

void TfrmStockChart::SetPeriod(int32_t NewPeriod) {
  if (NewPeriod != Period) OpenChart(DisplayName, Symbol, NewPeriod, Digits, DSymbol);
}

void TfrmStockChart::ApplyTick(const TTick& Tick) { Store_->ApplyTick(Tick); }

std::string TfrmStockChart::TabCaption() const { return DisplayName + "," + PeriodCaption(Period); }

// Bars are built on the machine's clock, as every quote is stamped with it; the chart shows them
// by the dealer's, the one clock of the desk.
int64_t TfrmStockChart::ShownTime(int64_t Time) const {
  // With TimeZone 8 on a machine whose zone is 0 hours, a bar stamped T is shown at T + 28800.
  return Time + int64_t(TimeZone - LocalZoneHours()) * 3600;
}

void TfrmStockChart::Loaded() {
  Chart_->ClearChart();
  Chart_->DeleteDrawings();
  Chart_->SetZhouQi(PeriodZhouQi(Period));
  Chart_->Digits = Digits;
  // The view takes at most kLoadBars bars, counted from the store's index 0.
  const int Count = std::min(Store_->Count(), kLoadBars);
  std::vector<double> Columns[6];
  for (auto& Column : Columns) Column.reserve(size_t(Count));
  for (int I = 0; I < Count; ++I) {
    const TChartData& B = *Store_->GetBar(I);
    const int64_t Shown = ShownTime(B.Time);
    const double Values[6] = {BarDateValue(uint32_t(Shown)), BarTimeValue(uint32_t(Shown)),
                              B.Open, B.High, B.Low, B.Close};
    for (int K = 0; K < 6; ++K) Columns[K].push_back(Values[K]);
  }
  const char* const Names[6] = {"date", "time", "open", "high", "low", "close"};
  for (int K = 0; K < 6; ++K) Chart_->AppendSeries(Names[K], Columns[K].data(), Count, K == 5);
  Chart_->StkName = DisplayName;
  Chart_->StkLabel = Symbol;
  BarsLoaded = true;
  TTick Last{};
  // The last quote held is fed through the store, so the newest bar reflects it before the
  // indicators are rebuilt.
  if (Quotes && Quotes->GetLastTick(Symbol, Last)) ApplyTick(Last);
  Chart_->RebuildIndicators();
  // Objects waiting from RestoreObjects are placed only once the price engine has bars to map
  // their times onto.
  if (!Restored_.empty() && Chart_->PriceEngine().BarCount() > 0) PlaceRestored();
}

void TfrmStockChart::BarTick(const TTick&, bool IsNew, const TChartData& B) {
  if (IsNew) {
    // A new bar first gets its date, time and open appended. High, low and close then append or
    // update according to IsNew, and only the close write, the last of them, passes true as its
    // final argument.
    Chart_->PutValue("date", true, BarDateValue(uint32_t(ShownTime(B.Time))), false);
    Chart_->PutValue("time", true, BarTimeValue(uint32_t(ShownTime(B.Time))), false);
    Chart_->PutValue("open", true, B.Open, false);
  }
  Chart_->PutValue("high", IsNew, B.High, false);
  Chart_->PutValue("low", IsNew, B.Low, false);
  Chart_->PutValue("close", IsNew, B.Close, true);
}

void TfrmStockChart::ZoomIn() { Chart_->ZoomIn(); }
void TfrmStockChart::ZoomOut() { Chart_->ZoomOut(); }
void TfrmStockChart::AddIndicator(const std::string& Name) { Chart_->AddIndicator(Name, false); }
void TfrmStockChart::RebuildIndicators() { Chart_->RebuildIndicators(); }
void TfrmStockChart::StartDrawing(int Kind) { Chart_->StartDrawing(Kind, kSilver); }
void TfrmStockChart::SetShowCursor(bool Value) { Chart_->SetShowCursor(Value); }
void TfrmStockChart::EditIndicatorList() { Chart_->EditIndicatorList(); }
void TfrmStockChart::SetKStyle(int Style) { Chart_->SetKStyle(Style); }

void TfrmStockChart::SetIndicatorLibrary(TIndicators* Library) {
  // The view keeps the first library it is given.
  if (LibrarySet_) return;
  Chart_->SetIndicatorLibrary(Library);
  LibrarySet_ = true;
}

// A bar beyond either end is as many periods away as it lies bars away.
int64_t TfrmStockChart::BarTime(int Bar) const {
  TGS& Price = Chart_->PriceEngine();
  const Tbian* Dates = Price.FindSeries("date");
  const Tbian* Times = Price.FindSeries("time");
  if (!Dates || !Times) return 0;
  const int Count = std::min({Dates->Count, Times->Count, Price.BarCount()});
  if (Count == 0) return 0;
  const int Held = std::clamp(Bar, 0, Count - 1);
  // A bar past either end is clamped to the nearest held bar and shifted by whole periods. With
  // Period 5, bar Count + 1 gets the last bar's time plus 2 * 5 * 60 = 600 seconds.
  return BarSeconds(Dates->Values[size_t(Held)], Times->Values[size_t(Held)]) + int64_t(Bar - Held) * Period * 60;
}

int TfrmStockChart::BarAt(int64_t Time) const {
  const int Count = Chart_->PriceEngine().BarCount();
  // A period of 0 still steps by 60 seconds, so the divisions below never divide by zero.
  const int64_t Step = std::max<int64_t>(Period, 1) * 60;
  if (Count == 0) return 0;
  // Beyond the bars at most as far again as they reach.
  if (Time < BarTime(0)) return -int(std::min<int64_t>((BarTime(0) - Time) / Step, Count));
  if (Time >= BarTime(Count - 1)) return Count - 1 + int(std::min<int64_t>((Time - BarTime(Count - 1)) / Step, Count));
  // The last bar that began at or before Time.
  int Low = 0, High = Count - 1;
  while (Low < High) {
    // Rounding the middle up lets Low = Mid always advance. With Low = 3 and High = 4, a
    // rounded-down Mid of 3 would loop forever.
    const int Mid = (Low + High + 1) / 2;
    if (BarTime(Mid) <= Time)
      Low = Mid;
    else
      High = Mid - 1;
  }
  return Low;
}

std::vector<TTimedObject> TfrmStockChart::TimedObjects() const {
  // While restored objects are waiting, or before the first load, the waiting list is returned as
  // it stands, so a save in between loses none of them.
  if (!Restored_.empty() || !BarsLoaded) return Restored_;
  std::vector<TTimedObject> Objects;
  for (int Pane = 0; Pane < TGP::EngineCount; ++Pane)
    for (const XXLine& Line : Chart_->Display(Pane).Objects)
      Objects.push_back({Pane, Line, {BarTime(Line.Bars[0]), BarTime(Line.Bars[1])}});
  return Objects;
}

void TfrmStockChart::RestoreObjects(std::vector<TTimedObject> Objects) {
  Restored_ = std::move(Objects);
  if (BarsLoaded && Chart_->PriceEngine().BarCount() > 0) PlaceRestored();
}

void TfrmStockChart::PlaceRestored() {
  for (TTimedObject& O : Restored_) {
    // Both points are mapped back to bars of the current load. Clearing the list afterwards keeps
    // a later load from adding the objects again.
    for (size_t K = 0; K < 2; ++K) O.Line.Bars[K] = BarAt(O.Times[K]);
    Chart_->AddObject(O.Pane, O.Line);
  }
  Restored_.clear();
}
