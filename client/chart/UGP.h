// The bar-chart view of a chart tab: a stack of panes, each computed and painted by a formula
// engine of its own (pane 1 shows the prices), with zoom, panning, crosshair, keyboard,
// drawing tools and an indicator context menu.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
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
  QMenu* BuildMenu();
  void MenuAction(int Tag);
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
  QImage Image_;
  bool RunDue_ = false;  // the shown engines have not run over the last values put
};
