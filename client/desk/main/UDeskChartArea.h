// The main window's chart area: the band with the bar hint and the Sell/Buy buttons of the
// active chart's product, the chart tabs, the chart tool and period actions that act on the
// active chart, and the account's trade levels on every chart, with the orders the trader asks
// for there.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TAppDM;
class TCustBillItem;
class TProductItem;
class TQVChartTabSheet;
class TQVChartXMng;
class TfrmStockChart;
struct TChartPriceLine;
struct TTick;
struct TWorkspace;

class TDeskChartArea : public QWidget {
  Q_OBJECT

 public:
  explicit TDeskChartArea(TAppDM& DM, QWidget* Parent = nullptr);

  // The chart tabs' server and settings, and the tabs the trader left open; after the window's
  // captions are localized.
  void Initialize();
  // The tabs restored nothing: the first product's chart, so that the area is never empty.
  void OpenFirstChart();
  void OpenSymbolChart(const std::string& Symbol);
  void ApplyTick(const TTick& Tick);
  void SetTradingEnabled(bool Enabled);
  // The tabs as the workspace keeps them.
  void SaveWorkspace(TWorkspace& Workspace) const;
  // Opens the workspace's tabs in their order, each with what it kept, and makes its active one
  // active; a product the account no longer has is skipped and added to Missing.
  void RestoreCharts(const TWorkspace& Workspace, QStringList& Missing);
  // A control of the band, before the Sell and Buy buttons.
  void AddToTradeButtons(QWidget* Widget);
  // The account's positions or pending orders changed: every chart's trade levels anew.
  void ReloadTradeLevels();
  // Whether the charts let the trader drag stops and limits, and offer pending orders at a
  // price: as the actions that modify orders and place pending ones allow.
  void SetTradeGestures(bool MoveLevels, bool PlacePending);

  TQVChartXMng* ChartMng() const { return ChartMng_; }
  // The active chart's product, the one the Sell and Buy buttons trade.
  const std::string& ChartSymbol() const { return ChartSymbol_; }
  const QList<QAction*>& ToolActions() const { return Tools_; }
  const QList<QAction*>& PeriodActions() const { return Periods_; }

 signals:
  void OnSellClick();
  void OnBuyClick();

 private:
  QWidget* CreateBand();
  void CreateToolActions();
  void CreatePeriodActions();
  QAction* NewAction(const char* Name, const char* Caption, int Tag);
  void OnActiveChart(void (TfrmStockChart::*Command)(), QAction* Action);
  void ChartSymbolChanged(const std::string& Symbol);
  void CheckChartPeriod();
  void ShowBarHint(QObject* Sender, double Open, double High, double Low, double Close, double Time);
  void SetTradeButtons(double Bid, double Ask);
  void CreateOptionActions();
  // Each chart's trade levels, its gestures and the options, as the area holds them now.
  void RefreshCharts();
  void RefreshChart(TQVChartTabSheet& Sheet);
  std::vector<TChartPriceLine> TradeLevels(const std::string& Symbol) const;
  // What the line of an order's own price says after its ticket: a position's side, lots and
  // floating profit; a pending order's type and lots.
  QString OrderText(const TCustBillItem& Bill, const TProductItem& Product, bool Pending) const;
  void LevelMoved(const TChartPriceLine& Line, double Price);
  void LevelGone(const std::string& Ticket);

  TAppDM& DM_;
  QHBoxLayout* Band_;
  QLabel* lblChartKHint_;
  QPushButton* btnSell_;
  QPushButton* btnBuy_;
  TQVChartXMng* ChartMng_;
  QList<QAction*> Tools_;
  QList<QAction*> Periods_;
  // The chart options, for every chart.
  QAction* actTradeLevels_;
  QAction* actAutoScroll_;
  bool MoveLevels_ = false;
  bool PlacePending_ = false;
  // The product the buttons trade, kept by key: a push may replace its record.
  std::string ChartSymbol_;
  int ChartDigits_ = 4;
  QString SellText_;
  QString BuyText_;
  QString BarHintText_;
  std::array<QString, 4> EntryTypeTexts_;
  QString StopLevelText_;
  QString LimitLevelText_;
  QString LevelGoneText_;
};
