/*
 * A chart widget built on a row of formula engines. Engine 0 holds the bars and the price pane's
 * program; the others are built with a pointer to it and each runs one separate-window indicator,
 * with one display per engine for its plot, drawn objects and, on the price pane, trade levels.
 * Data arrives through AppendSeries and PutValue, which run the shown engines or mark them due.
 * Render runs what is due, fits the split and the bar window, paints each pane into one cached
 * image and reports the bar in focus. The mouse and key handlers scroll, zoom, split panes, draw
 * and move objects and drag trade levels; the results leave through signals.
 */
#include "client/chart/UGP.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/chart/UAddStr.h"
#include "client/chart/UChartShapes.h"
#include "client/chart/UGS.h"
#include "client/chart/UGSPaint.h"
#include "client/chart/UIndicatorTexts.h"
#include "client/chart/UIndicators.h"
#include "client/chart/UfrmChartObjs.h"

namespace {

// These are looked up by name in the library when the menu is built; a name the library lacks is
// skipped.
const char* const CommonIndicators[] = {"BOLL", "DMI", "KDJ", "W&R", "BIAS", "MACD",
                                        "CCI",  "CR",  "MA",  "RSI", "ROC", "PSY"};

// The menu's commands by tag; the drawing tools' tags are their drawing kinds past ToolTag,
// the indicators' their library index past IndicatorTag.
enum TMenuTag {
  // MenuAction takes tags from IndicatorTag up to IndicatorTag + 1000 as indicators, and tags
  // between ToolTag and IndicatorTag as drawing tools.
  mtDeleteIndicators = 1, mtDeleteDrawings = 2, mtIndent = 4, mtZoomIn = 6, mtZoomOut = 7, mtCandles = 9,
  mtOhlc = 10, mtSaveTemplate = 21, ToolTag = 100, IndicatorTag = 8000
};

struct TTool {
  const char* Key;
  const char* Caption;
  int Kind;
};
// Kinds 2, 19, 20 and 10 are the shapes that DrawToolShape draws; 24 goes through the text dialog
// in FinishDrawing.
const TTool Tools[] = {{"TrendLine", "趋势线", 2},
                       {"SpeedLines", "阻速线", 19},
                       {"GannFan", "江恩角度线", 20},
                       {"GoldenSection", "黄金分割线", 10},
                       {"Text", "文字", 24}};

std::string Gbk(const QString& Text) { return Utf8ToGbk(Text.toStdString()); }

// How near a trade level the mouse must come to take it, in pixels.
constexpr int kLineReach = 4;
// A step of the mouse wheel scrolls this share of the bars in view.
constexpr int kWheelShare = 8;

// The pending orders the menu offers at a price: below the market a buy limit and a sell stop,
// at or above it a sell limit and a buy stop. The texts are the desk's words for the order types.
struct TOrderHere {
  int Side;
  bool StopEntry;
  const char* Key;
  const char* Caption;
};
// Side is 1 on the buy entries and 0 on the sell ones, and StopEntry marks the stop orders.
const TOrderHere kBelowMarket[] = {{1, false, "BuyEL", "买入限价"}, {0, true, "SellES", "卖出止损"}};
const TOrderHere kAboveMarket[] = {{0, false, "SellEL", "卖出限价"}, {1, true, "BuyES", "买入止损"}};

}  // namespace

TGP::TGP(QWidget* Parent) : QWidget(Parent) {
  // Engine 0 is built first because every other engine takes a pointer to it.
  Engines_[0] = std::make_unique<TGS>();
  for (int I = 1; I < EngineCount; ++I) Engines_[size_t(I)] = std::make_unique<TGS>(Engines_[0].get());
  for (TGSDisplay& D : Displays_) {
    D.SetMargins(true, false, false, true);
    D.Period = 7;
    D.ShowHighLow = false;
    D.Gradient = false;
  }
  Displays_[0].PricePane = true;
  // Only the lowest shown pane draws the bottom axis; SetTechWindows moves this flag along when
  // panes are added or removed.
  Displays_[size_t(TechWindows_ - 1)].ShowBottom = true;
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Render fills the whole image and paintEvent copies all of it, so Qt need not erase the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TGP::~TGP() {
  // The sharing engines go before the engine that owns the bars.
  for (int I = EngineCount - 1; I >= 0; --I) Engines_[size_t(I)].reset();
}

// --- feeding ----------------------------------------------------------------------------------

void TGP::RunShown() {
  // Only the shown engines run; SetTechWindows runs the others when it shows them.
  for (int I = 0; I < TechWindows_; ++I) Engines_[size_t(I)]->Run();
  RunDue_ = false;
}

void TGP::AppendSeries(const std::string& Name, const double* Values, int Count, bool Last) {
  PriceEngine().AppendSeries(Name, Values, Count);
  if (!Last) return;
  // On the first complete load the view starts one past the last bar, and Geometry pulls it back:
  // with 500 bars and 100 in view, 501 becomes 400, so the newest bars fill the view.
  if (LeftBar_ == 0) LeftBar_ = PriceEngine().BarCount() + 1;
  RunShown();
  update();
}

void TGP::PutValue(const std::string& Name, bool Append, double Value, bool Last) {
  PriceEngine().PutValue(Name, Append, Value);
  if (!Last) return;
  // Every completed update shows the newest bar, unless the view is meant to stay where it is.
  if (AutoScroll_ && Following_) LeftBar_ = PriceEngine().BarCount() + 1;
  // The run waits for the next Render, so several ticks between two paints cost only one run.
  RunDue_ = true;
  update();
}

void TGP::ClearChart() {
  // Data is cleared from the last engine to the first, as in the destructor.
  for (int I = EngineCount - 1; I >= 0; --I) Engines_[size_t(I)]->ClearData();
  StkName.clear();
  StkLabel.clear();
  Week.clear();
  LeftBar_ = 0;
  Following_ = true;
  ActivePane = 1;
  // With the scales made equal, the next Geometry does not shift LeftBar_ for a zoom made before
  // the clear.
  PrevScale_ = Scale_;
  update();
}

// --- indicators ---------------------------------------------------------------------------

void TGP::SetIndicatorLibrary(TIndicators* Library) {
  // Only the first library given is kept; later calls change nothing.
  if (!Library_) Library_ = Library;
}

void TGP::AddIndicator(const std::string& Name, bool Rebuild) {
  const std::string Upper = UpperCase(Name);
  // A name is added only when it is new and fewer than four panes are shown; otherwise the call
  // only rebuilds when asked.
  if (std::find(IndicatorNames.begin(), IndicatorNames.end(), Upper) == IndicatorNames.end() &&
      TechWindows_ < 4)
    IndicatorNames.push_back(Upper);
  if (Rebuild) RebuildIndicators();
}

std::map<std::string, std::string> TGP::ValuesOf(const TIndicator& Indicator) const {
  std::map<std::string, std::string> Values;
  for (int I = 0; I < Indicator.Parameters.Count(); ++I)
    Values[Indicator.Parameters.Items(I)->SName] = Indicator.Parameters.Items(I)->Value;
  // The library's defaults come first, then the chart's own values, but only for parameters the
  // library still has; overrides for removed parameters are ignored.
  const auto Own = OwnValues.find(UpperCase(Indicator.SName));
  if (Own == OwnValues.end()) return Values;
  for (const auto& [Name, Value] : Own->second)
    if (Values.count(Name)) Values[Name] = Value;
  return Values;
}

// The library's program, with the chart's own values where it has them.
std::string TGP::ProgramText(const TIndicator& Indicator) const {
  // With no own values, the library's text is used unchanged.
  if (!OwnValues.count(UpperCase(Indicator.SName))) return Indicator.GetProgramText();
  TIndicator Own;
  Own.Assign(Indicator);
  const std::map<std::string, std::string> Values = ValuesOf(Indicator);
  // at() cannot throw here: Values was built from the same parameter names that the copy holds.
  for (int I = 0; I < Own.Parameters.Count(); ++I) Own.Parameters.Items(I)->Value = Values.at(Own.Parameters.Items(I)->SName);
  return Own.GetProgramText();
}

void TGP::RebuildIndicators() {
  if (!Library_) return;
  int Separate = 0;
  for (const std::string& Name : IndicatorNames)
    if (const TIndicator* Ind = Library_->Find(Name); Ind && !Ind->MainWin) ++Separate;
  // Ten engines hold the price pane and nine more; further indicators wait for room.
  SetTechWindows(std::min(EngineCount, 1 + Separate));
  // The price-pane indicators are joined into one program, CRLF after each, and compiled into
  // engine 0 together.
  std::string Shared;
  int Pane = 1;
  for (const std::string& Name : IndicatorNames) {
    const TIndicator* Ind = Library_->Find(Name);
    if (!Ind) continue;
    if (Ind->MainWin) {
      Shared += ProgramText(*Ind) + "\r\n";
    } else if (Pane < EngineCount) {
      Engines_[size_t(Pane++)]->CompileText(ProgramText(*Ind));
    }
  }
  // The price program is cleared even when no price-pane indicator is left, so a removed one stops
  // drawing.
  PriceEngine().ClearProgram();
  if (!Shared.empty()) PriceEngine().CompileText(Shared);
  if (isVisible()) update();
}

void TGP::EditIndicatorList() {
  if (TfrmChartObjs::Execute(IndicatorNames, Library_, this, SYSResources)) RebuildIndicators();
}

bool TGP::SaveTemplate(const std::string& FileName) const {
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  for (const std::string& Name : IndicatorNames) Out << Name << "\r\n";
  // Each name goes on its own CRLF line; the result is false when the file could not be opened or
  // written.
  return bool(Out);
}

// --- properties and commands -----------------------------------------------------------------

void TGP::SetLeftBar(int Value) {
  LeftBar_ = std::max(0, Value);
  update();
}

void TGP::SetScale(int Value) {
  // A scale of 1 or less is ignored, but the widget is repainted anyway.
  if (Value > 1) Scale_ = Value;
  update();
}

void TGP::SetTechWindows(int Value) {
  // Values out of range, or equal to the current count, change nothing.
  if (Value < 1 || Value > EngineCount || Value == TechWindows_) return;
  Displays_[size_t(TechWindows_ - 1)].ShowBottom = false;
  // Panes shown for the first time run now, because RunShown skipped them while they were hidden.
  for (int I = TechWindows_; I < Value; ++I) Engines_[size_t(I)]->Run();
  TechWindows_ = Value;
  Displays_[size_t(TechWindows_ - 1)].ShowBottom = true;
  // The active pane is kept within the panes still shown.
  ActivePane = std::min(ActivePane, TechWindows_);
  DefaultSplit();
  update();
}

void TGP::SetShowCursor(bool Value) {
  ShowCursor_ = Value;
  // The point {-1,-1} means no cursor, which Render and the panes read.
  if (!Value) Cursor_ = {-1, -1};
  for (TGSDisplay& D : Displays_) D.Crosshair = Value;
  update();
}

void TGP::SetKStyle(int Style) {
  for (TGSDisplay& D : Displays_) D.BarStyle = Style;
  update();
}

void TGP::SetZhouQi(int Index) {
  // The price pane's title names the period in the language picked.
  const std::string Key = "Period" + std::to_string(Index);
  const std::string Name = GSPeriodName(Index);
  // A period with no name leaves the title empty; otherwise the caption under "Period<n>" is used,
  // and the built-in name, converted to UTF-8, is its default.
  Week = Name.empty() ? Name : Gbk(ChartCaption(SYSResources, "TGP", Key.c_str(), GbkToUtf8(Name).c_str()));
  for (TGSDisplay& D : Displays_) D.Period = uint8_t(Index);
  update();
}

void TGP::ZoomIn() {
  // Scale_ is pixels per bar. It doubles only while six of the current width fit: at a width of
  // 600 it stops at 128, since 128 * 6 is not below 600.
  if (Scale_ * 6 < width()) Scale_ *= 2;
  update();
}

void TGP::ZoomOut() {
  // Halving stops at 1 pixel per bar.
  if (Scale_ >= 2) Scale_ = std::max(1, Scale_ / 2);
  update();
}

void TGP::StartDrawing(int Kind, uint32_t Color) {
  Drawing_ = true;
  DrawKind_ = Kind;
  // A colour of 0 means the chart's line colour.
  DrawColor_ = Color ? Color : LineColor;
  DrawPoints_ = 0;
  Points_ = {};
}

void TGP::DeleteDrawings() {
  for (TGSDisplay& D : Displays_) D.Objects.clear();
  SelEngine_ = SelObject_ = -1;
  update();
}

void TGP::AddObject(int Pane, const XXLine& Object) {
  // A pane outside the engines' range is ignored.
  if (Pane < 0 || Pane >= EngineCount) return;
  Displays_[size_t(Pane)].Objects.push_back(Object);
  update();
}

// --- trade levels and scrolling ------------------------------------------------------------------

void TGP::SetPriceLines(std::vector<TChartPriceLine> Lines) {
  std::vector<TChartPriceLine>& Shown = Displays_[0].PriceLines;
  // During a drag, the new list is matched to the dragged level by SameLevel and not by index,
  // because the dealer's list may arrive in a different order.
  if (DragLine_ >= 0) {
    TChartPriceLine Dragged = Shown[size_t(DragLine_)];
    const auto Same = std::find_if(Lines.begin(), Lines.end(),
                                   [&](const TChartPriceLine& L) { return L.SameLevel(Dragged); });
    // If the dragged level has gone, the drag ends, the new list is shown and the lost line is
    // reported at the price it had before the drag.
    if (Same == Lines.end()) {
      DragLine_ = -1;
      Shown = std::move(Lines);
      update();
      Dragged.Price = DragFrom_;
      emit OnPriceLineLost(Dragged);
      return;
    }
    // The level as the dealer has it now is where the line goes back to.
    DragFrom_ = Same->Price;
    // The new copy keeps the price under the mouse, and DragLine_ follows it to its index in the
    // new list.
    Same->Price = Dragged.Price;
    DragLine_ = int(Same - Lines.begin());
  }
  // An unchanged list does not trigger a repaint.
  if (Lines == Shown) return;
  Shown = std::move(Lines);
  update();
}

void TGP::SetTradeGestures(bool MoveLevels, bool PlacePending) {
  // A running drag is put back before the gesture is switched off, so that no line is left where
  // it was moved.
  if (!MoveLevels) CancelLineDrag();
  MoveLevels_ = MoveLevels;
  PlacePending_ = PlacePending;
}

void TGP::SetAutoScroll(bool Value) {
  AutoScroll_ = Value;
  // Switched on, the view goes to the newest bar and follows from there.
  if (Value) {
    Following_ = true;
    // One past the last bar; Geometry pulls it back so the newest bars are in view.
    LeftBar_ = PriceEngine().BarCount() + 1;
  }
  update();
}

void TGP::HandScrolled() {
  Geometry();
  // The view follows only while it reaches the newest bar: with 500 bars, LeftBar_ 400 and 100 in
  // view, it follows.
  Following_ = LeftBar_ + VisibleBars() >= PriceEngine().BarCount();
}

TValueScale TGP::PriceScale() const {
  const TGSPlot& Plot = Displays_[0].Plot;
  // The plot's rows are relative to the pane, so the pane's top is added to get widget rows.
  const int Top = PaneRect(0).top();
  return {QRect(QPoint(Plot.Left, Plot.Top + Top), QPoint(Plot.Right, Plot.Bottom + Top)), Plot.HighValue,
          Plot.LowValue};
}

double TGP::PriceAt(int Y) const {
  const TValueScale Scale = PriceScale();
  const double Value = Scale.Value(std::clamp(Y, Scale.Plot.top(), Scale.Plot.bottom()));
  const double Unit = std::pow(10.0, std::clamp(Digits, 0, 8));
  // The price is kept within the plot and rounded to Digits decimals: with 2 digits, 1.23456
  // becomes 1.23.
  return std::round(Value * Unit) / Unit;
}

int TGP::PriceLineAt(QPoint Pt) const {
  const TValueScale Scale = PriceScale();
  // With no bars, or outside the price plot, no line is taken.
  if (PriceEngine().BarCount() == 0 || !Scale.Plot.contains(Pt)) return -1;
  const std::vector<TChartPriceLine>& Lines = Displays_[0].PriceLines;
  // Nearest starts one past the reach, so only lines within kLineReach pixels can be found.
  int Found = -1, Nearest = kLineReach + 1;
  for (int I = 0; I < int(Lines.size()); ++I) {
    const TChartPriceLine& L = Lines[size_t(I)];
    if (!(L.Price >= Scale.Low && L.Price <= Scale.High)) continue;
    const int Distance = std::abs(Scale.Y(L.Price) - Pt.y());
    // Of lines drawn on one row, the one that can move is the one taken.
    const bool Preferred = Distance == Nearest && Found >= 0 && L.Movable() && !Lines[size_t(Found)].Movable();
    if (Distance < Nearest || Preferred) {
      Found = I;
      Nearest = Distance;
    }
  }
  return Found;
}

// A stop or limit starts a drag; an entry price, which cannot be moved, says so where it is held.
bool TGP::PressPriceLine(QPoint Pt) {
  const int Line = MoveLevels_ ? PriceLineAt(Pt) : -1;
  if (Line < 0) return false;
  const TChartPriceLine& L = Displays_[0].PriceLines[size_t(Line)];
  // An open price is not taken: the press goes on to select the pane as usual.
  if (L.Kind == TChartPriceLine::OpenPrice) return false;
  if (!L.Movable()) {
    // Returning true uses up the press, and HoldsFixedLine_ stops the mouse movement from
    // scrolling while the entry is held.
    HoldsFixedLine_ = true;
    const char* Default = "委托订单的委托价格不能移动：请删除该订单，再在新价位重新下单。";
    QToolTip::showText(mapToGlobal(Pt), ChartCaption(SYSResources, "TGP", "EntryFixed", Default), this);
    return true;
  }
  DragLine_ = Line;
  DragFrom_ = L.Price;
  setCursor(Qt::SizeVerCursor);
  return true;
}

void TGP::DropPriceLine() {
  TChartPriceLine& Line = Displays_[0].PriceLines[size_t(DragLine_)];
  const double Price = Line.Price;
  // The line goes back to its price before the drag and stays there until the dealer's new list
  // arrives; the signal carries the old line and the dropped price, and only when the price
  // changed.
  Line.Price = DragFrom_;
  const TChartPriceLine Before = Line;
  DragLine_ = -1;
  update();
  if (Price != DragFrom_) emit OnPriceLineMoved(Before, Price);
}

void TGP::CancelLineDrag() {
  if (DragLine_ < 0) return;
  // The dragged line goes back to where it started, and nothing is emitted.
  Displays_[0].PriceLines[size_t(DragLine_)].Price = DragFrom_;
  DragLine_ = -1;
  update();
}

// --- layout ------------------------------------------------------------------------------

void TGP::DefaultSplit() {
  const int Available = height();
  const int U = Available / (TechWindows_ + 1);
  int Sum = 0;
  // The price pane gets two shares and every other pane one: at a height of 400 with 3 panes, the
  // heights are 200, 100 and 100.
  for (int I = 0; I < TechWindows_; ++I) Sum += Heights_[size_t(I)] = I == 0 ? 2 * U : U;
  // What integer division leaves over goes to the last pane: at a height of 401 the last pane gets
  // 101.
  if (Sum < Available) Heights_[size_t(TechWindows_ - 1)] += Available - Sum;
  PrevHeight_ = Available;
}

QRect TGP::PaneRect(int Pane) const {
  int Top = 0;
  for (int I = 0; I < Pane; ++I) Top += Heights_[size_t(I)];
  // Panes are stacked from the top, each as wide as the widget.
  return QRect(0, Top, width(), Heights_[size_t(Pane)]);
}

int TGP::VisibleBars() const { return std::max(0, (width() - ScaleWidth - RightGap) / Scale_); }

void TGP::Geometry() {
  const int W = width();
  int Visible = (W - ScaleWidth - RightGap) / Scale_;
  // When fewer than four bars fit, the bars are made half as wide, and Visible is counted again
  // without the right gap.
  if (Visible < 4) {
    Scale_ = std::max(1, Scale_ / 2);
    Visible = (W - ScaleWidth) / Scale_;
  }
  // Zooming and resizing keep the right edge of the view in place.
  if (PrevWidth_ >= 0 && W != PrevWidth_)
    LeftBar_ += (PrevWidth_ - ScaleWidth) / std::max(1, PrevScale_) - Visible;
  else if (Scale_ != PrevScale_)
    LeftBar_ += (W - ScaleWidth) / std::max(1, PrevScale_) - Visible;
  PrevWidth_ = W;
  PrevScale_ = Scale_;
  const int Bars = PriceEngine().BarCount();
  // The view is not left running past the newest bar, nor starting before bar 0.
  if (Bars < LeftBar_ + Visible) LeftBar_ = std::max(0, Bars - Visible);
  LeftBar_ = std::max(0, LeftBar_);
}

void TGP::resizeEvent(QResizeEvent*) {
  const int A = height();
  // Without an earlier height to scale from, the default split is used.
  if (PrevHeight_ <= 0 || A <= 0) return DefaultSplit();
  int Sum = 0;
  for (int I = 0; I < TechWindows_; ++I)
    Sum += Heights_[size_t(I)] = int(int64_t(Heights_[size_t(I)]) * A / PrevHeight_);
  // A rounding rest smaller than one share goes to the last pane; a larger one falls back to the
  // default split.
  if (A - Sum < A / (TechWindows_ + 1))
    Heights_[size_t(TechWindows_ - 1)] += A - Sum;
  else
    DefaultSplit();
  PrevHeight_ = A;
}

// --- painting ---------------------------------------------------------------------------------

const QImage& TGP::Render() {
  if (RunDue_) RunShown();
  if (PrevHeight_ < 0) DefaultSplit();
  Geometry();
  // The image is reused as long as the widget keeps its size.
  if (Image_.size() != size()) Image_ = QImage(size(), QImage::Format_RGB32);
  Image_.fill(Qt::black);
  // A y of -2 marks the keyboard cursor, whose x is a bar index; a mouse cursor left of the widget
  // or over the price scale is dropped.
  if (Cursor_.y() != -2 && (Cursor_.x() < 0 || Cursor_.x() > width() - ScaleWidth)) Cursor_ = {-1, -1};
  TGSDisplay& PriceView = Displays_[0];
  PriceView.StkName = StkName;
  PriceView.StkLabel = StkLabel;
  PriceView.Week = Week;
  PriceView.TitleBack = hasFocus();
  for (int I = 0; I < TechWindows_; ++I) {
    const QRect R = PaneRect(I);
    if (R.height() <= 0) continue;
    // A pane is painted in place, through an image over the picture's rows, which are black
    // already: clearing a pane of its own and copying it in cost more than painting it. One
    // that reaches past the picture (a split not yet fitted to a new size) still gets its own.
    const bool InPlace = Image_.rect().contains(R);
    // This image shares Image_'s memory from the pane's first row on, with the full row stride, so
    // painting into it paints straight into the picture; the pane spans the full width from x 0.
    QImage Pane = InPlace ? QImage(Image_.scanLine(R.top()), R.width(), R.height(), Image_.bytesPerLine(),
                                   Image_.format())
                          : QImage(R.size(), QImage::Format_RGB32);
    if (!InPlace) Pane.fill(Qt::black);
    TGS& E = *Engines_[size_t(I)];
    TGSDisplay& D = Displays_[size_t(I)];
    D.Digits = Digits;
    // The keyboard cursor is passed on as -2 with its bar; a mouse row below the pane's top is
    // passed relative to the pane, anything else as -1.
    if (Cursor_.y() == -2)
      PaintPane(E, D, Pane, LeftBar_, -2, Cursor_.x(), Scale_);
    else if (Cursor_.y() > R.top())
      PaintPane(E, D, Pane, LeftBar_, Cursor_.y() - R.top(), Cursor_.x(), Scale_);
    else
      PaintPane(E, D, Pane, LeftBar_, -1, Cursor_.x(), Scale_);
    if (!InPlace) QPainter(&Image_).drawImage(R.topLeft(), Pane);
  }
  if (Drawing_ && DrawPoints_ > 0) {
    QPainter P(&Image_);
    PreviewDrawing(P);
  }

  TGS& Price = PriceEngine();
  const TGSPlot& Plot = PriceView.Plot;
  // The bar shown is the one under the cursor, or else the last bar in view, but never past the
  // last bar.
  const int Bar = Plot.CursorBar >= 0 ? Plot.CursorBar : std::min(Price.BarCount() - 1, LeftBar_ + VisibleBars() - 1);
  Tbian *Date = Price.FindSeries("date"), *Time = Price.FindSeries("time");
  if (Bar >= 0 && Date && Time && Bar < Date->Count && Bar < Time->Count) {
    auto At = [&](const char* Name) {
      Tbian* S = Price.FindSeries(Name);
      // A missing series, or one shorter than the bar, gives 0.
      return S && Bar < S->Count ? S->Values[size_t(Bar)] : 0.0;
    };
    // This signal is emitted on every render, not only when the bar changes.
    emit OnShowKLineEvent(At("open"), At("high"), At("low"), At("close"), int(Date->Values[size_t(Bar)]),
                          int(Time->Values[size_t(Bar)]));
  }
  return Image_;
}

void TGP::paintEvent(QPaintEvent*) {
  // A widget narrower than 10 pixels is not painted.
  if (width() < 10) return;
  QPainter(this).drawImage(0, 0, Render());
}

void TGP::PreviewDrawing(QPainter& P) {
  const TGSPlot& Plot = Displays_[size_t(DrawEngine_)].Plot;
  const QRect Pane = PaneRect(DrawEngine_);
  // The preview uses the plot of the pane where the drawing started, moved down by that pane's
  // top.
  TValueScale Scale{QRect(QPoint(Plot.Left, Plot.Top + Pane.top()), QPoint(Plot.Right, Plot.Bottom + Pane.top())),
                    Plot.HighValue, Plot.LowValue};
  P.setPen(QPen(SysColor(DrawColor_), 1));
  // The shape runs from the first point to the live cursor.
  DrawToolShape(P, DrawKind_, Points_[0], Cursor_, Scale, Digits);
}

// --- mouse ---------------------------------------------------------------------------------

int TGP::HitTest(QPoint Pt) {
  WeiStyle = wsNone;
  ActiveEngine_ = -1;
  const int Right = width() - ScaleWidth;
  if (TechWindows_ == 1) {
    // With a single pane, the bottom strip right of ScaleWidth is the tab strip and everything
    // else is the price pane.
    WeiStyle = Pt.y() >= height() - TabStrip && Pt.x() >= ScaleWidth ? wsTab : wsGS1;
    ActiveEngine_ = WeiStyle == wsGS1 ? 0 : -1;
  } else if (Pt.y() >= height() - TabStrip) {
    WeiStyle = wsTab;
  } else {
    for (int I = 0; I < TechWindows_; ++I) {
      const QRect R = PaneRect(I);
      // Only rows strictly inside the pane, and left of the price scale, select it.
      if (Pt.y() > R.top() && Pt.y() < R.bottom() && Pt.x() < Right) {
        WeiStyle = wsGS1 + I;
        ActiveEngine_ = I;
        break;
      }
      // Within one pixel of a lower pane's top edge is the splitter above that pane; the loop
      // stops at the first pane that contains the point.
      if (I > 0 && std::abs(Pt.y() - R.top()) <= 1 && Pt.x() >= ScaleWidth && Pt.x() < Right) {
        WeiStyle = wsKSize;
        Splitter_ = I;
      }
    }
  }
  setCursor(WeiStyle == wsKSize ? Qt::SplitVCursor : Qt::ArrowCursor);
  return WeiStyle;
}

bool TGP::PickObject(QPoint Pt) {
  SelEngine_ = SelObject_ = -1;
  if (ActiveEngine_ < 0) return false;
  const TGSDisplay& E = Displays_[size_t(ActiveEngine_)];
  const int Top = PaneRect(ActiveEngine_).top();
  const TValueScale Scale{QRect(QPoint(E.Plot.Left, E.Plot.Top), QPoint(E.Plot.Right, E.Plot.Bottom)),
                          E.Plot.HighValue, E.Plot.LowValue};
  // Objects are tested from the newest one back, so where objects overlap the last one drawn is
  // picked.
  for (int I = int(E.Objects.size()) - 1; I >= 0; --I) {
    const XXLine& O = E.Objects[size_t(I)];
    for (int K = 0; K < 2; ++K) {
      // X is the centre of the object's bar in view.
      const int X = E.Plot.Left + (O.Bars[size_t(K)] - LeftBar_) * Scale_ + Scale_ / 2;
      const int Y = Scale.Y(O.Values[size_t(K)]) + Top;
      // An object is taken within 5 pixels of either of its two end points.
      if (std::abs(X - Pt.x()) <= 5 && std::abs(Y - Pt.y()) <= 5) {
        SelEngine_ = ActiveEngine_;
        SelObject_ = I;
        return true;
      }
    }
  }
  return false;
}

void TGP::mousePressEvent(QMouseEvent* Event) {
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  const QPoint Pt = Event->position().toPoint();
  // Press_ marks a press in progress until the release sets it back to -1.
  Press_ = LastMove_ = Pt;
  HitTest(Pt);
  if (Drawing_ && Event->button() == Qt::LeftButton) {
    // A drawing starts only with a first press in the price pane; any other press is ignored.
    if (WeiStyle == wsGS1 && DrawPoints_ == 0) {
      Points_[0] = Cursor_ = Pt;
      DrawPoints_ = 1;
      DrawEngine_ = 0;
    }
    // While drawing, every left press is used up here.
    return;
  }
  // A trade level under the mouse comes before selecting a pane or an object.
  if (Event->button() == Qt::LeftButton && PressPriceLine(Pt)) return;
  if (WeiStyle >= wsGS1 && WeiStyle < wsGS1 + EngineCount) {
    // ActivePane counts from 1.
    ActivePane = WeiStyle - wsGS1 + 1;
    if (Event->button() == Qt::LeftButton) PickObject(Pt);
    update();
  }
}

void TGP::mouseMoveEvent(QMouseEvent* Event) {
  // Without focus, moves are ignored entirely.
  if (!hasFocus()) return;
  const QPoint Pt = Event->position().toPoint();
  Cursor_ = Pt;
  if (Drawing_) {
    // While drawing, the preview follows the cursor.
    update();
    return;
  }
  if (Event->buttons() == Qt::NoButton) {
    // Hovering hit-tests only when no press is in progress.
    if (Press_.x() < 0) HitTest(Pt);
    const int Line = MoveLevels_ ? PriceLineAt(Pt) : -1;
    if (Line >= 0 && Displays_[0].PriceLines[size_t(Line)].Movable()) setCursor(Qt::SizeVerCursor);
    // repaint rather than update, so that the crosshair keeps up with the mouse.
    if (ShowCursor_) repaint();
    return;
  }
  if (DragLine_ >= 0) {
    // The dragged line follows the mouse at the rounded price within the plot.
    Displays_[0].PriceLines[size_t(DragLine_)].Price = PriceAt(Pt.y());
    update();
    return;
  }
  // While an entry line is held, the movement does nothing.
  if (HoldsFixedLine_) return;
  if (WeiStyle == wsKSize && Splitter_ > 0) {
    const int Dy = Pt.y() - LastMove_.y();
    int& Upper = Heights_[size_t(Splitter_ - 1)];
    int& Lower = Heights_[size_t(Splitter_)];
    // Both panes next to the splitter must stay taller than 20 pixels.
    if (Upper + Dy > 20 && Lower - Dy > 20) {
      Upper += Dy;
      Lower -= Dy;
    }
  } else if (SelObject_ >= 0) {
    // Dragging a picked object moves both its points by whole bars and by value.
    XXLine& O = Displays_[size_t(SelEngine_)].Objects[size_t(SelObject_)];
    const TGSPlot& Plot = Displays_[size_t(SelEngine_)].Plot;
    const int Height = std::max(1, Plot.Bottom - Plot.Top);
    // Horizontal moves count in whole bars.
    const int Bars = (Pt.x() - LastMove_.x()) / Scale_;
    const double Dv = -(Pt.y() - LastMove_.y()) * double(Plot.HighValue - Plot.LowValue) / Height;
    for (size_t K = 0; K < 2; ++K) {
      O.Bars[K] += Bars;
      O.Values[K] += Dv;
    }
    // Under one bar, only the y is consumed, so small moves add up: at 8 pixels per bar, 5 then 4
    // pixels make one bar.
    if (Bars == 0) {
      LastMove_.setY(Pt.y());
      update();
      return;
    }
  } else {
    Geometry();
    // Scrolling moves one bar per pixel dragged, whatever the bar width; dragging right goes back
    // in time.
    LeftBar_ = std::max(0, LeftBar_ + (LastMove_.x() - Pt.x()));
    HandScrolled();
  }
  LastMove_ = Pt;
  update();
}

void TGP::mouseReleaseEvent(QMouseEvent* Event) {
  Press_ = {-1, -1};
  HoldsFixedLine_ = false;
  // A release ends a level drag before anything else.
  if (DragLine_ >= 0) return DropPriceLine();
  if (!Drawing_) return;
  const QPoint Pt = Event->position().toPoint();
  Cursor_ = Pt;
  // With a recorded press, the release becomes the second point.
  Points_[size_t(std::min(DrawPoints_, 2))] = Pt;
  ++DrawPoints_;
  repaint();
  FinishDrawing(Pt);
}

void TGP::FinishDrawing(QPoint Release) {
  Drawing_ = false;
  // Without two points, the drawing keeps only the release point, and the second point is set to
  // the origin.
  if (DrawPoints_ < 2) Points_[0] = Release, Points_[1] = {};
  if (DrawKind_ == XXLine::TextLabel) {
    TAddStr Dialog(this, SYSResources);
    // A cancelled dialog keeps the previous text, size and colour.
    if (Dialog.exec() == 1) {
      const QColor C = Dialog.Color;
      // The colour is packed as 0x00BBGGRR, the order SysColor reads.
      TextColor_ = uint32_t(C.red() | C.green() << 8 | C.blue() << 16);
      Text_ = Gbk(Dialog.Memo->toPlainText());
      TextSize_ = Dialog.SizeEdit->value();
    }
  }
  TGSDisplay& E = Displays_[size_t(std::max(0, DrawEngine_))];
  const QRect Pane = PaneRect(DrawEngine_);
  const TGSPlot& Plot = E.Plot;
  const int Height = Plot.Bottom - Plot.Top;
  XXLine Line;
  Line.Type = DrawKind_;
  Line.Color = DrawKind_ == XXLine::TextLabel ? TextColor_ : DrawColor_;
  Line.Text = DrawKind_ == XXLine::TextLabel ? Text_ : std::string();
  Line.FontSize = DrawKind_ == XXLine::TextLabel ? TextSize_ : 0;
  for (size_t K = 0; K < 2; ++K) {
    // Pixels become a bar and a value by undoing the pane's layout, in the same way as
    // TValueScale::Value, with the plot's bottom value when the plot has no height.
    Line.Bars[K] = (Points_[K].x() - Plot.Left) / Scale_ + LeftBar_;
    const int Y = Points_[K].y() - Pane.top();
    Line.Values[K] = Height > 0 ? Plot.HighValue - double(Y - Plot.Top) * (Plot.HighValue - Plot.LowValue) / Height
                                : Plot.LowValue;
  }
  E.Objects.push_back(Line);
  DrawPoints_ = 0;
  update();
}

void TGP::mouseDoubleClickEvent(QMouseEvent*) {
  // With hints on, a double-click in the price pane switches the crosshair.
  if (ShowHint && WeiStyle == wsGS1) SetShowCursor(!ShowCursor_);
  emit ONGPDBClick(WeiStyle);
}

void TGP::focusOutEvent(QFocusEvent*) {
  Cursor_ = Press_ = {-1, -1};
  // Losing focus puts a dragged line back and drops the cursor.
  CancelLineDrag();
  update();
}

// The wheel scrolls through the bars, back in time when turned away from the trader; with Ctrl
// it zooms, within the zoom commands' limits.
void TGP::wheelEvent(QWheelEvent* Event) {
  const QPoint Turn = Event->angleDelta();
  // Partial turns from fine-grained wheels add up: two turns of half a step make one step. With no
  // vertical turn, the horizontal one is used.
  WheelRest_ += Turn.y() != 0 ? Turn.y() : Turn.x();
  const int Steps = WheelRest_ / QWheelEvent::DefaultDeltasPerStep;
  WheelRest_ -= Steps * QWheelEvent::DefaultDeltasPerStep;
  Event->accept();
  if (Steps == 0) return;
  if (Event->modifiers() & Qt::ControlModifier) {
    // Each step turned away from the trader zooms in, each step turned towards them zooms out.
    for (int I = 0; I < std::abs(Steps); ++I) Steps > 0 ? ZoomIn() : ZoomOut();
    return;
  }
  Geometry();
  // Each step scrolls an eighth of the bars in view, at least one: with 96 in view, a step away
  // from the trader goes 12 bars back.
  SetLeftBar(LeftBar_ - Steps * std::max(1, VisibleBars() / kWheelShare));
  HandScrolled();
}

// --- keyboard ----------------------------------------------------------------------------

void TGP::MoveCursorBar(int Step) {
  const int Bars = PriceEngine().BarCount();
  if (Bars == 0) return;
  const TGSPlot& Plot = Displays_[0].Plot;
  // The cursor starts on its current bar, or else on the last bar when moving left or on the
  // leftmost bar in view when moving right.
  int Bar = ShowCursor_ && Plot.CursorBar >= 0 ? Plot.CursorBar : Step < 0 ? Bars - 1 : LeftBar_;
  Bar = std::min(Bar, Bars - 1);
  if (Step < 0) {
    if (Bar > 0) --Bar;
    // The view scrolls by one bar when the cursor moves out of it.
    if (Bar < LeftBar_) LeftBar_ = std::max(0, LeftBar_ - 1);
  } else {
    if (Bar < Bars - 1) ++Bar;
    if (ScaleWidth + Scale_ * (Bar - LeftBar_ + 1) > width()) ++LeftBar_;
  }
  // The y of -2 tells Render and the panes that x is a bar and not a pixel.
  Cursor_ = {Bar, -2};
  ActiveEngine_ = 0;
  SetShowCursor(true);
  Cursor_ = {Bar, -2};
}

void TGP::keyPressEvent(QKeyEvent* Event) {
  const int Key = Event->key();
  if (Event->modifiers() & Qt::AltModifier && Key >= Qt::Key_0 && Key <= Qt::Key_9) {
    // Alt+1..9 shows that many panes, and Alt+0 shows ten.
    SetTechWindows(Key == Qt::Key_0 ? 10 : Key - Qt::Key_0);
    return;
  }
  const int Page = std::max(1, VisibleBars());
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      TGS& Price = PriceEngine();
      const int Bar = Displays_[0].Plot.CursorBar;
      Tbian *Date = Price.FindSeries("date"), *Close = Price.FindSeries("close");
      // The bar's date goes out with the previous bar's close, so bar 0, which has no previous
      // bar, emits nothing.
      if (ShowCursor_ && Date && Close && Bar > 0 && Bar < Price.BarCount())
        emit OnGPDate(int(Date->Values[size_t(Bar)]), Close->Values[size_t(Bar - 1)]);
      return;
    }
    case Qt::Key_Up:
    case Qt::Key_Plus:
      return ZoomIn();
    case Qt::Key_Down:
    case Qt::Key_Minus:
      return ZoomOut();
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (!ShowHint) return;
      MoveCursorBar(Key == Qt::Key_Left ? -1 : 1);
      return HandScrolled();
    case Qt::Key_Home:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      Geometry();
      SetLeftBar(Key == Qt::Key_Home ? 0 : LeftBar_ + (Key == Qt::Key_PageUp ? -Page : Page));
      return HandScrolled();
    case Qt::Key_End:
      Following_ = true;
      // End follows again and jumps to the end; Geometry then brings the newest bars into view.
      return SetLeftBar(PriceEngine().BarCount());
    case Qt::Key_Escape:
      // Escape first cancels a running drag and nothing else.
      if (DragLine_ >= 0) return CancelLineDrag();
      Drawing_ = false;
      DrawPoints_ = 0;
      SelEngine_ = SelObject_ = -1;
      return SetShowCursor(false);
    case Qt::Key_Delete:
      if (SelObject_ >= 0) {
        auto& Objects = Displays_[size_t(SelEngine_)].Objects;
        Objects.erase(Objects.begin() + SelObject_);
        SelEngine_ = SelObject_ = -1;
        update();
      }
      return;
    default: QWidget::keyPressEvent(Event);
  }
}

// --- context menu -----------------------------------------------------------------------------

QMenu* TGP::BuildMenu(QPoint At) {
  auto* Menu = new QMenu(this);
  // A new menu is built on every right-click and deleted when it closes.
  Menu->setAttribute(Qt::WA_DeleteOnClose);
  Menu->setStyleSheet(
      "QMenu { background: white; border: 1px solid rgb(128,128,128); }"
      "QMenu::item { padding: 3px 20px 3px 23px; color: black; }"
      "QMenu::item:selected { background: rgb(198,211,239); border: 1px solid rgb(49,105,198); }"
      "QMenu::separator { height: 1px; background: rgb(212,208,200); margin-left: 20px; }");
  const auto Caption = [this](const char* Key, const char* Default) {
    return ChartCaption(SYSResources, "TGP", Key, Default);
  };
  auto AddText = [&](QMenu* To, const QString& Text, int Tag) {
    QAction* A = To->addAction(Text);
    // The tag is captured by value, so each action keeps its own command.
    connect(A, &QAction::triggered, this, [this, Tag] { MenuAction(Tag); });
    return A;
  };
  auto Add = [&](QMenu* To, const char* Key, const char* Default, int Tag) {
    QAction* A = AddText(To, Caption(Key, Default), Tag);
    // The key also names the action, so it can be found by name.
    A->setObjectName(Key);
    return A;
  };
  AddOrderEntries(Menu, At);
  Add(Menu, "DeleteIndicators", "删除指标", mtDeleteIndicators);
  Add(Menu, "DeleteDrawings", "删除画线", mtDeleteDrawings);
  Menu->addSeparator();
  Add(Menu, "Indent", "缩进", mtIndent);
  Menu->addSeparator();
  Add(Menu, "ZoomIn", "放大", mtZoomIn);
  Add(Menu, "ZoomOut", "缩小", mtZoomOut);
  Menu->addSeparator();
  QAction* Candles = Add(Menu, "Candles", "蜡烛图", mtCandles);
  QAction* Ohlc = Add(Menu, "OhlcBars", "美国线", mtOhlc);
  Candles->setCheckable(true);
  Ohlc->setCheckable(true);
  // The check marks are set only when the click was over a pane.
  if (ActiveEngine_ >= 0) {
    Candles->setChecked(Displays_[0].BarStyle == 0);
    Ohlc->setChecked(Displays_[0].BarStyle == 1);
  }
  Menu->addSeparator();
  QMenu* Draw = Menu->addMenu(Caption("Draw", "画线"));
  for (const TTool& T : Tools) Add(Draw, T.Key, T.Caption, ToolTag + T.Kind);
  Menu->addSeparator();
  QMenu* Common = Menu->addMenu(Caption("CommonIndicators", "常用指标"));
  // The library names its groups in Chinese whatever the language: the menus match on that name.
  const auto Groups = IndicatorGroups();
  std::vector<QMenu*> GroupMenus;
  for (const TIndicatorGroup& Group : Groups) GroupMenus.push_back(Menu->addMenu(Caption(Group.Key, Group.Name)));
  if (Library_) {
    auto IndicatorText = [&](int Index) {
      const TIndicator* Ind = Library_->Items(Index);
      return ChartText(Ind->SName) + " " + IndicatorTitle(SYSResources, *Ind);
    };
    for (const char* Name : CommonIndicators)
      if (const int Index = Library_->IndexOf(Name); Index >= 0)
        AddText(Common, IndicatorText(Index), IndicatorTag + Index);
    for (int I = 0; I < Library_->Count(); ++I)
      for (size_t G = 0; G < Groups.size(); ++G)
        if (SameText(Library_->Items(I)->GroupName, Utf8ToGbk(Groups[G].Name)))
          AddText(GroupMenus[G], IndicatorText(I), IndicatorTag + I);
  }
  Menu->addSeparator();
  Add(Menu, "SaveTemplate", "保存模板", mtSaveTemplate);
  return Menu;
}

// Over the price pane's bars, two pending orders at the price clicked, on the sides of the market
// (the newest close) where they are entries of their kind; then a separator.
void TGP::AddOrderEntries(QMenu* Menu, QPoint At) {
  Tbian* Close = PriceEngine().FindSeries("close");
  // The orders are offered only with pending orders allowed, over the price plot, and with at
  // least one close.
  if (!PlacePending_ || ActiveEngine_ != 0 || !Close || Close->Count == 0 || !PriceScale().Plot.contains(At)) return;
  const double Price = PriceAt(At.y());
  // At or above the newest close the entries are a sell limit and a buy stop: with a close of
  // 1.2000, a click at 1.2050 offers those two.
  const bool Above = Price >= Close->Values[size_t(Close->Count - 1)];
  const QString Format = ChartCaption(SYSResources, "TGP", "OrderHere", "%1 于 %2");
  const QString PriceText = QString::number(Price, 'f', std::clamp(Digits, 0, 8));
  for (const TOrderHere& Order : Above ? kAboveMarket : kBelowMarket) {
    // The order texts are looked up with an empty owner, apart from the chart's own captions.
    QAction* A = Menu->addAction(Format.arg(ChartCaption(SYSResources, "", Order.Key, Order.Caption), PriceText));
    A->setObjectName(Order.Key);
    connect(A, &QAction::triggered, this,
            [this, Order, Price] { emit OnPendingOrderHere(Order.Side, Order.StopEntry, Price); });
  }
  Menu->addSeparator();
}

void TGP::contextMenuEvent(QContextMenuEvent* Event) {
  HitTest(Event->pos());
  // The hit test runs first so that ActiveEngine_ matches the click for the menu and for
  // MenuAction.
  BuildMenu(Event->pos())->popup(Event->globalPos());
}

void TGP::MenuAction(int Tag) {
  const bool Active = ActiveEngine_ >= 0;
  // An indicator is added only when the menu was opened over a pane and the index is still in the
  // library.
  if (Tag >= IndicatorTag && Tag < IndicatorTag + 1000) {
    if (Active && Library_ && Tag - IndicatorTag < Library_->Count())
      AddIndicator(Library_->Items(Tag - IndicatorTag)->SName, true);
    return;
  }
  if (Tag == mtZoomIn) return ZoomIn();
  if (Tag == mtZoomOut) return ZoomOut();
  if (Tag == mtCandles || Tag == mtOhlc) {
    // The style becomes 0 or 1 on the price pane only, unlike SetKStyle, which sets every pane.
    Displays_[0].BarStyle = Tag == mtOhlc;
    update();
    return;
  }
  // The remaining commands need the menu to have been opened over a pane.
  if (!Active) return;
  if (Tag == mtDeleteIndicators) return EditIndicatorList();
  if (Tag == mtDeleteDrawings) return DeleteDrawings();
  if (Tag == mtSaveTemplate) {
    SaveTemplate(JoinPath({AppDir(), TIndicators::LayoutFile}));
    return;
  }
  // The tool's kind is the tag past ToolTag, and the drawing starts in light grey.
  if (Tag > ToolTag && Tag < IndicatorTag) StartDrawing(Tag - ToolTag, 0xC0C0C0);
}
