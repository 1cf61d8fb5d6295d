// The bar chart of one chart tab: the chart view fed from a bar store of its own, one product
// in one period, the indicators compiled again whenever the bars arrive.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "client/chart/UChartBars.h"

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

  TGP* Chart_;
  TChartDataContainer* Store_;
  THistoryRequest Request_{};
  bool LibrarySet_ = false;
};
