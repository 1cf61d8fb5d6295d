// The terminal's main window: assembles the quote area, the chart area, the account tabs and the
// status line; holds the window's actions, menus and tool bands; routes the trader's commands to
// the order dialogs and every quote to the areas.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTimer;
class TAppDM;
class TDeskAlerts;
class TDeskAccountTabs;
class TDeskChartArea;
class TDeskQuoteArea;
class TDeskStatusLine;
class TDeskWorkspace;
class TDeskTradingAids;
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

  // The first idle tick: the session starts (observers, quotes, the server's pushes).
  void Timer_IdleTimer();
  void RefreshStatus();
  TQVChartXMng* ChartMng() const;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void CreateActions();
  void ConnectActions();
  void CreateMenus();
  QMenu* CreateFundsMenu();
  void CreateGamesMenu();
  void CreatePopups();
  void CreateToolBars();
  void AssembleAreas();
  void BindAreas();
  void BindTrading();
  void BindAlerts();
  void ApplyTradeRules();
  void ReadExternalPrograms();
  // One-click trading and the trailing stops, with the account's file that keeps them.
  QString GlobalText(const char* Key, const char* Default) const;
  void ExplainNoPaymentAddress();

  void RefreshTitle();
  // Trading waits while the session is not current.
  void TradeLinkChanged(int State);
  bool SessionCurrent() const;
  void SuspendTrading(bool Suspend);
  void AccountRefreshClick();
  void ServerExit();
  void DoTickUpdate(const TTick& Tick);
  void SymbolTrade(const std::string& Symbol);
  void StopLimitDelClick();
  void RunGame(int Index);
  void CloseAllClick();

  TAppDM& DM_;
  std::unique_ptr<TTickUpdateObserver> Observer_;
  bool ObserverAdded_ = false;
  std::vector<TObjGame> Games_;
  QString ServerExitText_;

  QTimer* Timer_Idle;
  TDeskQuoteArea* QuoteArea_;
  TDeskChartArea* ChartArea_;
  TDeskAccountTabs* AccountTabs_;
  TDeskStatusLine* StatusLine_;
  TDeskAlerts* Alerts_;
  TDeskWorkspace* Workspace_;
  TfrmBroadcastDlg* BroadcastDlg_ = nullptr;
  TDeskTradingAids* TradingAids_;
  // The trade actions that were enabled when the session stopped being current.
  std::vector<QAction*> Suspended_;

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

  QMenu* mnuGames;
  std::vector<QAction*> mnuGame;
  QAction* mnuFundTransfer;
  QAction* mnuFundCustody;
  QAction* mnuFundNone;
  QMenu* BillPopup_;
  QMenu* RatePopup_;
};
