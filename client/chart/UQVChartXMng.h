// The chart area: up to five tabs, each one product in one period shown as a bar chart or as
// the tick line, with the indicator library they share.
#pragma once

#include <QTabWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "client/chart/UChartPriceLines.h"
#include "client/transport/UEndpoint.h"

class QStackedLayout;
class TIndicators;
class TQVLiveChart;
class TSYSResources;
class TTickContainer;
class TfrmStockChart;
struct TTick;

class TQVChartTabSheet : public QWidget {
  Q_OBJECT

 public:
  explicit TQVChartTabSheet(QWidget* Parent = nullptr);

  TfrmStockChart* StockChart() const { return StockChart_; }
  TQVLiveChart* LiveChart() const { return LiveChart_; }
  // Brings the tick line (true) or the bar chart to the front.
  void ShowLive(bool Live);
  bool LiveShown() const;

  std::string Symbol;  // empty for an empty tab
  int32_t Period = 0;  // the period the tab was opened with

 private:
  QStackedLayout* Stack_;
  TfrmStockChart* StockChart_;
  TQVLiveChart* LiveChart_;
};

class TQVChartXMng : public QTabWidget {
  Q_OBJECT

 public:
  static constexpr int MaxTabs = 5;

  // ProgramDir holds the library and the indicator layout file.
  explicit TQVChartXMng(const std::string& ProgramDir, QWidget* Parent = nullptr);
  ~TQVChartXMng() override;

  void Initialize();
  void OpenChart(const std::string& Name, const std::string& Symbol, int32_t Period, int32_t Digits,
                 const std::string& DSymbol);
  TfrmStockChart* ActiveChart() const;
  TQVChartTabSheet* Sheet(int Index) const;
  void SetPeriod(int32_t Period);
  void ShowOptions();
  void ApplyTick(const TTick& Tick);
  // Closes a tab with its charts and their connections, unless it is the last one.
  void CloseTab(int Index);

  TIndicators& Library() const { return *Library_; }

  // The chart-data server, set before Initialize.
  std::string Host;
  int32_t Port = 0;
  TFirewall Firewall;
  int32_t TimeZone = 8;
  TTickContainer* TickContainer = nullptr;
  TSYSResources* SYSResources = nullptr;

 signals:
  void OnChartActiveEvent(const QString& Symbol, const QString& ShowSymbol, int Perion);
  void OnSymbolShowKLineEvent(QObject* Sender, const QString& Symbol, double iOpen, double iHigh, double iLow,
                              double iClose, double dt);
  // A tab was opened, closed or chosen, or its period changed.
  void OnTabsChanged();
  // Relayed from every tab's chart: a trade level let go at Price, the order of a level being
  // dragged gone, a pending order asked for at a price of the chart's product.
  void OnPriceLineMoved(const TChartPriceLine& Line, double Price);
  void OnPriceLineLost(const TChartPriceLine& Line);
  void OnPendingOrderHere(const std::string& Symbol, int Side, bool StopEntry, double Price);

 private:
  TQVChartTabSheet* AddSheet();
  void Connect(TQVChartTabSheet& Sheet);
  void UpdateCloseButtons();
  void ActiveChanged();
  TEndpoint Endpoint() const;
  QString LiveCaption() const;

  std::string ProgramDir_;
  std::unique_ptr<TIndicators> Library_;
};
