// The bar-chart view of a chart tab: a stack of panes, each computed and painted by a formula
// engine of its own (pane 1 shows the prices), with zoom, panning, crosshair, keyboard, mouse
// wheel, drawing tools, an indicator context menu, and the account's trade levels over the bars.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/chart/UChartShapes.h"
#include "client/chart/UGSPaint.h"

class QMenu;
class TIndicator;
class TIndicators;
class TSYSResources;

class TGP : public QWidget {
  Q_OBJECT

 public:
  static constexpr int EngineCount = 10;
  static constexpr int ScaleWidth = 55;
  static constexpr int RightGap = 50;  // empty room right of the newest bar
  static constexpr int TabStrip = 18;
  enum TWeiStyle { wsNone = 0, wsGS1 = 4, wsKSize = 15, wsTab = 20 };

  explicit TGP(QWidget* Parent = nullptr);
  ~TGP() override;

  TGS& Engine(int Index) const { return *Engines_[size_t(Index)]; }
  TGS& PriceEngine() const { return *Engines_[0]; }
  // How pane Index is shown, and where its last paint put things.
  const TGSDisplay& Display(int Index) const { return Displays_[size_t(Index)]; }

  // Feeding: the price engine's bars; Last runs the shown engines and repaints. A tick's value
  // (PutValue) leaves the run to the next paint: a chart out of view runs its indicators once it
  // is shown again, one in view once a frame rather than at every tick.
  void AppendSeries(const std::string& Name, const double* Values, int Count, bool Last);
  void PutValue(const std::string& Name, bool Append, double Value, bool Last);
  void ClearChart();

  // Indicators.
  void SetIndicatorLibrary(TIndicators* Library);
  void AddIndicator(const std::string& Name, bool Rebuild);
  void RebuildIndicators();
  // The object list dialog; rebuilds when names were removed.
  void EditIndicatorList();
  // Writes IndicatorNames one per line, replacing FileName.
  bool SaveTemplate(const std::string& FileName) const;
  std::vector<std::string> IndicatorNames;
  // Parameter values this chart runs an indicator with instead of the library's, by indicator
  // and parameter name: a restored chart keeps the values it showed when it was saved.
  std::map<std::string, std::map<std::string, std::string>> OwnValues;
  // The values the chart runs the library's indicator with.
  std::map<std::string, std::string> ValuesOf(const TIndicator& Indicator) const;

  // Commands.
  void ZoomIn();
  void ZoomOut();
  void StartDrawing(int Kind, uint32_t Color);
  void DeleteDrawings();
  // An object drawn on pane Pane (0 the price pane), as a finished drawing adds it.
  void AddObject(int Pane, const XXLine& Object);
  bool Drawing() const { return Drawing_; }

  // Trade levels: the lines over the price pane, replacing the ones before. A line being dragged
  // keeps its new price; when its order is gone the drag ends (OnPriceLineLost).
  void SetPriceLines(std::vector<TChartPriceLine> Lines);
  const std::vector<TChartPriceLine>& PriceLines() const { return Displays_[0].PriceLines; }
  // Whether stops and limits may be dragged, and whether the menu offers pending orders at the
  // price clicked; neither is offered until the owner allows it.
  void SetTradeGestures(bool MoveLevels, bool PlacePending);
  bool DraggingLine() const { return DragLine_ >= 0; }

  // Whether new bars move the view to the newest bar. While the trader keeps the view scrolled
  // back they do not either way, until End or a scroll that shows the newest bar again.
  bool AutoScroll() const { return AutoScroll_; }
  void SetAutoScroll(bool Value);
  bool Following() const { return Following_; }

  // Published properties.
  int LeftBar() const { return LeftBar_; }
  void SetLeftBar(int Value);
  int Scale() const { return Scale_; }
  void SetScale(int Value);
  int TechWindows() const { return TechWindows_; }
  void SetTechWindows(int Value);
  bool ShowCursor() const { return ShowCursor_; }
  void SetShowCursor(bool Value);
  void SetKStyle(int Style);
  // The bar period by its index in the period table (7 daily); sets Week and every Period.
  void SetZhouQi(int Index);
  std::string StkName, StkLabel = "000001", Week;
  int32_t Digits = 2;
  uint32_t LineColor = 128;
  bool ShowHint = true;
  int WeiStyle = wsNone;
  int ActivePane = 0;
  // The language table of the menu and dialogs; none keeps the built-in texts.
  TSYSResources* SYSResources = nullptr;

  // Layout: pane I's rectangle in the view, the visible bar count.
  QRect PaneRect(int Pane) const;
  int VisibleBars() const;
  // Paints every shown pane into the view's off-screen image and returns it.
  const QImage& Render();
  // The object picked for moving or deleting: engine and index, or -1.
  int SelectedEngine() const { return SelEngine_; }
  int SelectedObject() const { return SelObject_; }

 signals:
  void OnShowKLineEvent(double Open, double High, double Low, double Close, int Date, int Time);
  void ONGPDBClick(int WeiStyle);
  void OnGPDate(int Date, double Price);
  // A stop or limit line let go at Price; Line is the level as it was.
  void OnPriceLineMoved(const TChartPriceLine& Line, double Price);
  // The order of the line being dragged is gone, and the drag with it.
  void OnPriceLineLost(const TChartPriceLine& Line);
  // The menu's pending order at the price clicked: Side 0 sells, 1 buys; a stop or a limit entry.
  void OnPendingOrderHere(int Side, bool StopEntry, double Price);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;

 private:
  void DefaultSplit();
  void Geometry();
  int HitTest(QPoint P);
  void RunShown();
  void MoveCursorBar(int Step);
  void FinishDrawing(QPoint Release);
  bool PickObject(QPoint P);
  QMenu* BuildMenu(QPoint At);
  void AddOrderEntries(QMenu* Menu, QPoint At);
  void MenuAction(int Tag);
  // The scale of the price pane as its last paint left it, in view coordinates.
  TValueScale PriceScale() const;
  // The price at row Y of the price pane, kept within its plot and rounded to Digits.
  double PriceAt(int Y) const;
  // The trade level within reach of P on the price pane, or -1.
  int PriceLineAt(QPoint P) const;
  bool PressPriceLine(QPoint P);
  void DropPriceLine();
  void CancelLineDrag();
  // After a scroll by the trader: the view follows new bars when it shows the newest one.
  void HandScrolled();
  void PreviewDrawing(QPainter& P);
  std::string ProgramText(const TIndicator& Indicator) const;

  std::array<std::unique_ptr<TGS>, EngineCount> Engines_;
  std::array<TGSDisplay, EngineCount> Displays_;
  std::array<int, EngineCount> Heights_{};
  int TechWindows_ = 3;
  int LeftBar_ = 0, Scale_ = 5;
  int PrevScale_ = 5, PrevWidth_ = -1, PrevHeight_ = -1;
  bool ShowCursor_ = false;
  TIndicators* Library_ = nullptr;
  QPoint Press_{-1, -1}, Cursor_{-1, -1}, LastMove_{-1, -1};
  int ActiveEngine_ = -1;
  int Splitter_ = -1;
  bool Drawing_ = false;
  int DrawKind_ = 0;
  uint32_t DrawColor_ = 0;
  int DrawPoints_ = 0;
  std::array<QPoint, 3> Points_{};
  int DrawEngine_ = 0;
  uint32_t TextColor_ = 0xC0C0C0;
  std::string Text_;
  int TextSize_ = 0;
  int SelEngine_ = -1, SelObject_ = -1;
  bool MoveLevels_ = false, PlacePending_ = false;
  // The price line being dragged and its price before; a pressed line that cannot move.
  int DragLine_ = -1;
  double DragFrom_ = 0;
  bool HoldsFixedLine_ = false;
  bool AutoScroll_ = true, Following_ = true;
  int WheelRest_ = 0;  // wheel turn not yet a whole step
  QImage Image_;
  bool RunDue_ = false;  // the shown engines have not run over the last values put
};
