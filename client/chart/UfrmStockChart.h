// The bar chart of one chart tab: the chart view fed from a bar store of its own, one product
// in one period, the indicators compiled again whenever the bars arrive.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/chart/UChartBars.h"
#include "client/chart/UGSPaint.h"

class TChartDataContainer;
class TGP;
class TIndicators;
class TTickContainer;
struct TChartData;
struct TTick;

// The caption text of a period in minutes ("M30"); empty for a period without one.
std::string PeriodCaption(int32_t Period);
// The chart view's period index of a period in minutes; 30 minutes for an unknown one.
int PeriodZhouQi(int32_t Period);

// An object drawn on a pane with its two points by time, in seconds of the clock the bars are
// shown by: the bars a chart holds shift with every load, their times do not.
struct TTimedObject {
  int Pane = 0;
  XXLine Line;  // its bars are not used
  std::array<int64_t, 2> Times{};
};

class TfrmStockChart : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmStockChart(QWidget* Parent = nullptr);
  ~TfrmStockChart() override;

  void OpenChart(const std::string& Name, const std::string& Symbol, int32_t Period, int32_t Digits,
                 const std::string& DSymbol);
  void SetPeriod(int32_t Period);
  void ApplyTick(const TTick& Tick);
  // "<DisplayName>,<period caption>".
  std::string TabCaption() const;

  void ZoomIn();
  void ZoomOut();
  void AddIndicator(const std::string& Name);
  void SetIndicatorLibrary(TIndicators* Library);
  void RebuildIndicators();
  void StartDrawing(int Kind);
  void SetShowCursor(bool Value);
  void EditIndicatorList();
  void SetKStyle(int Style);

  // The drawn objects; the restored ones until the bars have come to place them on.
  std::vector<TTimedObject> TimedObjects() const;
  // Objects to draw on the bars of the next load (at once when they are here): a point between
  // two bars goes to the earlier one, a point beyond the bars as many periods further.
  void RestoreObjects(std::vector<TTimedObject> Objects);

  TGP* Chart() const { return Chart_; }
  TChartDataContainer* Store() const { return Store_; }

  int32_t TimeZone = 8;
  bool BarsLoaded = false;
  std::string DisplayName, Symbol, DSymbol;
  int32_t Digits = 2;
  int32_t Period = 0;
  // Copied from the manager when a chart is opened.
  const TTickContainer* Quotes = nullptr;

 signals:
  void OnSymbolShowKLineEvent(QObject* Sender, const QString& Symbol, double iOpen, double iHigh, double iLow,
                              double iClose, double dt);

 private:
  int64_t ShownTime(int64_t Time) const;
  void Loaded();
  void BarTick(const TTick& Tick, bool IsNew, const TChartData& Bar);
  int64_t BarTime(int Bar) const;
  int BarAt(int64_t Time) const;
  void PlaceRestored();

  TGP* Chart_;
  TChartDataContainer* Store_;
  THistoryRequest Request_{};
  bool LibrarySet_ = false;
  std::vector<TTimedObject> Restored_;
};
