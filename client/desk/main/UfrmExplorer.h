// The terminal's main window: quote board, chart area and account tabs, the window's actions,
// menus and tool bands, the account status line, and the fan-out of every quote to the views.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "client/desk/base/UTradeType.h"

class QAction;
class QActionGroup;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QToolBar;
class QWidget;
class TAppDM;
class TDeskJournal;
class TQVColGrid;
class TQVRateGrid;
class TQVRatePanel;
class TQVOrderGridS;
class TQVPendOrderGridS;
class TQVHistOrderGrid;
class TQVAccountInfoGrid;
class TQVRSSNewsGrid;
class TfrmBroadcastDlg;
class TQVChartXMng;
class TTickUpdateObserver;
struct TObjGame;
struct TTick;

class TfrmExplorer : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmExplorer(TAppDM& DM, QWidget* Parent = nullptr);
  ~TfrmExplorer() override;

  // The first idle tick: observers, the quote stream and the server's pushes.
  void Timer_IdleTimer();
  void RefreshStatus();
  TQVChartXMng* ChartMng() const { return ChartMng_; }

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void CreateActions();
  void CreateChartActions();
  void CreateMenus();
  void CreateToolBars();
  QWidget* CreateQuoteArea();
  QWidget* CreateChartArea();
  QTabWidget* CreateAccountTabs();
  QWidget* CreateHistoryPage();
  void CreateStatusLine();
  void CreateGrids();
  void CreateCharts();
  void BindPopup(TQVColGrid* Grid, QMenu* Popup);
  void BindTrading();
  void ApplyTradeRules();
  void ReadExternalPrograms();

  void RefreshTitle();
  // The trading session's state (TClientTrading::TLinkState) and the quote link's, in the
  // status line; trading waits while the session is not current.
  void TradeLinkChanged(int State);
  void QuoteLinkChanged(bool Up);
  void RefreshLinks();
  bool SessionCurrent() const;
  void SuspendTrading(bool Suspend);
  void AccountRefreshClick();
  void ServerExit();
  void ShowNotice(const QString& Line);
  void DoTickUpdate(TTickUpdateObserver* Sender, const TTick& Tick);
  void SetTradeButtons(double Bid, double Ask, int Digits);
  void OpenSymbolChart(const std::string& Symbol);
  void ChartSymbolChanged(const std::string& Symbol);
  void CheckChartPeriod();
  void ShowBarHint(QObject* Sender, const QString& Symbol, double Open, double High, double Low, double Close,
                   double Time);
  void SymbolTrade(const std::string& Symbol, TTradeType TradeType);
  std::string PositionTicket() const;
  void StopLimitDelClick();
  void cmbProListTypeChange(int Index);
  void btnHistSearchClick();
  void RunGame(int Index);
  void CloseAllClick();
  QString GlobalText(const char* Key, const char* Default) const;

  TAppDM& DM_;
  std::unique_ptr<TTickUpdateObserver> Observer_;
  bool ObserverAdded_ = false;
  std::vector<TObjGame> Games_;
  // The keys the trade actions act on, kept rather than records that a push may replace.
  std::string SelectedSymbol_;
  std::string SelectedBillId_;
  std::string ChartSymbol_;
  int ChartDigits_ = 4;
  QString SellText_;
  QString BuyText_;

  QTimer* Timer_Idle;
  QSplitter* UpperSplitter_;
  QStackedWidget* QuoteStack_;
  QPushButton* btnSell;
  QPushButton* btnBuy;
  QLabel* lblChartKHint;
  TQVChartXMng* ChartMng_ = nullptr;
  QDateEdit* dtHistStartDate;
  QTimeEdit* dtHistStartTime;
  QDateEdit* dtHistEndDate;
  QTimeEdit* dtHistEndTime;
  QLabel* lblCustInfo;
  QLabel* lblTradeLink_;
  QLabel* lblQuoteLink_;
  QLabel* Notice_ = nullptr;
  QTimer* NoticeTimer_ = nullptr;
  TDeskJournal* Journal_ = nullptr;
  bool QuoteUp_ = false;
  QString LastQuoteTime_;
  QStringList StatusTexts_;
  // The trade actions that were enabled when the session stopped being current.
  std::vector<QAction*> Suspended_;
  QWidget* GridHosts_[6] = {};

  TQVRateGrid* RateGrid_ = nullptr;
  TQVRatePanel* RatePanel_ = nullptr;
  TQVOrderGridS* BillGrid_ = nullptr;
  TQVPendOrderGridS* PendGrid_ = nullptr;
  TQVHistOrderGrid* HistGrid_ = nullptr;
  TQVAccountInfoGrid* AccountGrid_ = nullptr;
  TQVRSSNewsGrid* NewsGrid_ = nullptr;
  TfrmBroadcastDlg* BroadcastDlg_ = nullptr;

  QAction* actAccountInfo;
  QAction* actTrade_New;
  QAction* actTradePend_New;
  QAction* actTrade_Close;
  QAction* actTrade_StopLimitDel;
  QAction* actTrade_CloseALL;
  QAction* actTrade_Sell;
  QAction* actTrade_Buy;
  QAction* actChart;
  QAction* actAccountPwd;
  QAction* actAccountRefresh;
  QAction* actAccountRpt1;
  QAction* actAccountRpt2;
  QAction* actAccountRpt3;
  QAction* actSysMessages;
  QAction* actSysAbout;
  QAction* actSysExit;
  std::vector<QAction*> ChartTools_;
  std::vector<QAction*> ChartPeriods_;

  QMenu* mnuGames;
  QAction* mnuGame[4] = {};
  QAction* mnuFundTransfer;
  QAction* mnuFundCustody;
  QMenu* BillPopup_;
  QMenu* RatePopup_;
};
