/*
 * Builds the trading terminal's main window and wires its parts together. The actions, menus and
 * tool bands come first, then the quote, chart and account areas, the status line, the workspace
 * and the trading aids. Each part is made before the parts that take it. The constructor restores
 * the workspace but leaves the start of the session to the first idle tick, which registers the
 * quote observer, restores the chart tabs and opens the first chart. After that every quote is
 * passed on through DoTickUpdate, and changes in the trade link's state suspend and resume the
 * trade actions through SuspendTrading.
 */
#include "client/desk/main/UfrmExplorer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "Public/AnsiCodec.h"
#include "Public/SoftDistribution.h"
#include "Public/ToolsUtils.h"
#include "client/chart/UQVChartXMng.h"
#include "client/desk/account/UfrmAccountDV.h"
#include "client/desk/account/UfrmAccountDlgX.h"
#include "client/desk/account/UfrmAccountPwd.h"
#include "client/desk/account/UfrmCustFundInOut.h"
#include "client/desk/alerts/UDeskAlerts.h"
#include "client/desk/base/UDeskLaunch.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/ULocalizeForm.h"
#include "client/desk/base/UWaitGuard.h"
#include "client/desk/main/UDeskAccountTabs.h"
#include "client/desk/main/UDeskChartArea.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/desk/main/UDeskQuoteArea.h"
#include "client/desk/main/UDeskStatusLine.h"
#include "client/desk/main/UDeskTradingAids.h"
#include "client/desk/main/UDeskWorkspace.h"
#include "client/desk/main/UfrmAbout.h"
#include "client/desk/main/UfrmBroadcastDlg.h"
#include "client/desk/orders/UTradeDialogs.h"
#include "client/desk/reports/UReportPreview.h"
#include "client/desk/reports/UfrmAccountRpt.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UMails.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

// The first idle tick comes as soon as the event loop runs after the window is built: quotes,
// pushes and charts start then, not after a wait that only delayed the first price on the desk.
constexpr int kIdleDelayMs = 0;
// The starting width of the quote area and the starting height of the account tabs for the
// splitters AssembleAreas builds; a restored workspace replaces them.
constexpr int kQuoteAreaWidth = 400;
constexpr int kAccountTabsHeight = 231;
constexpr int kGameEntries = 4;
// How long the server's end notice stays up before the program exits on its own.
constexpr int kServerExitNoticeMs = 5000;

QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

// A tool button's hint is no caption: it is looked up beside its action's caption.
QString ToolTipText(TSYSResources& Resources, const char* Action, const char* Default) {
  // The hint's key is the action's object name with ".Hint" appended; Default is used when the
  // resources have no text for that key.
  return Text(Resources.GetText("frmExplorer", std::string(Action) + ".Hint", Utf8ToGbk(Default)));
}

}  // namespace

TfrmExplorer::TfrmExplorer(TAppDM& DM, QWidget* Parent) : QMainWindow(Parent), DM_(DM) {
  setObjectName("frmExplorer");
  setWindowTitle(QStringLiteral("交易终端"));
  resize(979, 563);
  // Looked up now, with every other text of the window, so that a harvesting run asks for it.
  ServerExitText_ = GlobalText("ServerEndedSession", "服务器结束了本终端的会话，终端即将关闭。");

  // The actions come first, because the menus, tool bands and popups below all use them.
  CreateActions();
  // The alerts are made before the menus, because the tools menu and the quote popup add the
  // alerts' actions.
  Alerts_ = new TDeskAlerts(DM_, this);
  QuoteArea_ = new TDeskQuoteArea(DM_);
  // The chart area is made before the tool bands, which show its tool and period actions.
  ChartArea_ = new TDeskChartArea(DM_);
  CreateMenus();
  CreateToolBars();
  AccountTabs_ = new TDeskAccountTabs(DM_);
  AssembleAreas();
  StatusLine_ = new TDeskStatusLine(DM_, *this, actAccountRefresh, AccountTabs_->Journal());
  // Made after AssembleAreas, because it finds the splitters by the object names given there.
  Workspace_ = new TDeskWorkspace(DM_, *this, {*QuoteArea_, *ChartArea_, *AccountTabs_});
  QMenu* File = menuBar()->findChild<QMenu*>("mnuFile");
  // The restore setting goes into the file menu just above exit, followed by a separator.
  File->insertAction(actSysExit, Workspace_->RestoreAction());
  File->insertSeparator(actSysExit);
  // Takes the trade menu and the first tool band by the names CreateMenus and CreateToolBars gave
  // them, and takes the position popup CreatePopups made.
  TradingAids_ = new TDeskTradingAids(DM_,
                                      {*menuBar()->findChild<QMenu*>("mnuTrade"), *findChild<QToolBar*>("ToolBar1"),
                                       *BillPopup_, *ChartArea_, *QuoteArea_, *AccountTabs_, *StatusLine_},
                                      this);

  // Shown only when the manifest names this host; ApplyTradeRules below decides again, adding the
  // account's right to fund.
  mnuFundCustody->setVisible(!DM_.Distribution->TradeHost5B.empty());
  LocalizeForm(this, *DM_.Resources);
  RefreshTitle();
  // The observer's callback is set here, but the observer is registered for quotes only when the
  // first idle tick starts the session.
  Observer_ = std::make_unique<TTickUpdateObserver>();
  Observer_->OnTickUpdate = [this](TTickUpdateObserver*, const TTick& Tick) { DoTickUpdate(Tick); };
  QuoteArea_->CreateViews(RatePopup_);
  AccountTabs_->CreateGrids(BillPopup_);
  BroadcastDlg_ = new TfrmBroadcastDlg(DM_, DM_.Session->Mails, this);
  ChartArea_->Initialize();
  BindAreas();
  BindTrading();
  BindAlerts();
  // Starts with whether the trade link is online at this moment; later changes reach the trading
  // aids through SuspendTrading.
  TradingAids_->Start(SessionCurrent());
  ApplyTradeRules();
  ReadExternalPrograms();
  // Runs after the views and grids exist, because it sets the splitters and the grid columns; the
  // chart tabs are held back until the idle tick.
  Workspace_->Restore();

  Timer_Idle = new QTimer(this);
  Timer_Idle->setObjectName("Timer_Idle");
  // Single-shot, so the session starts once, as soon as the event loop first runs.
  Timer_Idle->setSingleShot(true);
  Timer_Idle->setInterval(kIdleDelayMs);
  connect(Timer_Idle, &QTimer::timeout, this, &TfrmExplorer::Timer_IdleTimer);
  Timer_Idle->start();
}

TfrmExplorer::~TfrmExplorer() {
  // The workspace is written before the areas it reads are destroyed.
  Workspace_->Save();
  // The observer is removed only if the idle tick registered it. Its callback is then cleared, so
  // the observer no longer calls into this window.
  if (ObserverAdded_) DM_.TickContainer->RemoveObserver(Observer_.get());
  Observer_->OnTickUpdate = nullptr;
}

TQVChartXMng* TfrmExplorer::ChartMng() const { return ChartArea_->ChartMng(); }

// ---- actions, menus and tool bands ---------------------------------------------------------

void TfrmExplorer::CreateActions() {
  // Each row names the member it fills, the object name, the caption and the default hint.
  struct TRow {
    QAction* TfrmExplorer::*Member;
    const char* Name;
    const char* Caption;
    const char* Hint;
  };
  const TRow Rows[] = {
      {&TfrmExplorer::actAccountInfo, "actAccountInfo", "账户信息", "账户信息"},
      {&TfrmExplorer::actTrade_New, "actTrade_New", "市价订单", "新建订单"},
      {&TfrmExplorer::actTradePend_New, "actTradePend_New", "委托订单", "委托订单"},
      {&TfrmExplorer::actTrade_Close, "actTrade_Close", "平仓", "平仓"},
      {&TfrmExplorer::actTrade_StopLimitDel, "actTrade_StopLimitDel", "修改或删除订单", "修改或删除订单"},
      {&TfrmExplorer::actTrade_CloseALL, "actTrade_CloseALL", "平仓所有", "平仓所有"},
      {&TfrmExplorer::actTrade_Sell, "actTrade_Sell", "卖出", "卖出"},
      {&TfrmExplorer::actTrade_Buy, "actTrade_Buy", "买入", "买入"},
      {&TfrmExplorer::actChart, "actChart", "图表", "图表"},
      {&TfrmExplorer::actAccountPwd, "actAccountPwd", "设置密码", "设置密码"},
      {&TfrmExplorer::actAccountRefresh, "actAccountRefresh", "账户刷新", "账户刷新"},
      {&TfrmExplorer::actAccountRpt1, "actAccountRpt1", "客户报表", "客户报表"},
      {&TfrmExplorer::actAccountRpt2, "actAccountRpt2", "活动报表", "活动报表"},
      {&TfrmExplorer::actAccountRpt3, "actAccountRpt3", "账户红利", "账户红利"},
      {&TfrmExplorer::actSysMessages, "actSysMessages", "系统信息", "系统信息"},
      {&TfrmExplorer::actSysAbout, "actSysAbout", "关于平台", "关于平台"},
      {&TfrmExplorer::actSysExit, "actSysExit", "退出系统", "退出系统"},
  };
  for (const TRow& Row : Rows) {
    auto* Action = new QAction(QString::fromUtf8(Row.Caption), this);
    Action->setObjectName(Row.Name);
    Action->setToolTip(ToolTipText(*DM_.Resources, Row.Name, Row.Hint));
    // Stores the new action in the member the row points to.
    this->*Row.Member = Action;
  }
  // The market order for the product the quote list has chosen, at one key; it follows the
  // action's state, so it is dead where trading is.
  actTrade_New->setShortcut(Qt::Key_F9);
  QStyle* S = style();
  actAccountInfo->setIcon(S->standardIcon(QStyle::SP_FileDialogInfoView));
  actAccountRpt1->setIcon(S->standardIcon(QStyle::SP_FileDialogDetailedView));
  actTrade_New->setIcon(S->standardIcon(QStyle::SP_FileDialogNewFolder));
  actSysAbout->setIcon(S->standardIcon(QStyle::SP_MessageBoxInformation));
  actSysExit->setIcon(S->standardIcon(QStyle::SP_DialogCloseButton));
  actAccountRefresh->setIcon(S->standardIcon(QStyle::SP_BrowserReload));
  ConnectActions();
}

void TfrmExplorer::ConnectActions() {
  // Each dialog is made on the stack and run modally, and it is destroyed when exec returns.
  connect(actAccountInfo, &QAction::triggered, this, [this] { TfrmAccountDlgX(DM_, this).exec(); });
  connect(actAccountPwd, &QAction::triggered, this, [this] { TfrmAccountPwd(DM_, this).exec(); });
  connect(actAccountRpt3, &QAction::triggered, this, [this] { TfrmAccountDV(DM_, this).exec(); });
  connect(actSysAbout, &QAction::triggered, this, [this] { TfrmAbout(*DM_.Distribution, *DM_.Resources, this).exec(); });
  connect(actAccountRefresh, &QAction::triggered, this, &TfrmExplorer::AccountRefreshClick);
  connect(actTrade_CloseALL, &QAction::triggered, this, &TfrmExplorer::CloseAllClick);
  connect(actTrade_New, &QAction::triggered, this,
          [this] { OpenNewOrder(DM_, this, QuoteArea_->ChosenSymbol(), false); });
  connect(actTradePend_New, &QAction::triggered, this,
          [this] { OpenNewOrder(DM_, this, QuoteArea_->ChosenSymbol(), true); });
  // Sell and Buy both open the market order dialog for the chart's product; the side is not passed
  // to it.
  for (QAction* Side : {actTrade_Sell, actTrade_Buy})
    connect(Side, &QAction::triggered, this, [this] { OpenNewOrder(DM_, this, ChartArea_->ChartSymbol(), false); });
  connect(actTrade_Close, &QAction::triggered, this,
          [this] { OpenPositionDialog(DM_, this, AccountTabs_->PositionTicket(), false); });
  connect(actTrade_StopLimitDel, &QAction::triggered, this, &TfrmExplorer::StopLimitDelClick);
  connect(actSysExit, &QAction::triggered, this, &QWidget::close);
  // Asks for a period in a dialog captioned with the action's text, and shows the report only when
  // that dialog is accepted.
  auto Statement = [this](const QAction* Action, void (*Show)(TAppDM&, TDateTime, TDateTime, QWidget*)) {
    TfrmAccountRpt Period(DM_, Action->text(), this);
    if (Period.exec() == QDialog::Accepted) Show(DM_, Period.EndDate(), Period.StartDate(), this);
  };
  connect(actAccountRpt1, &QAction::triggered, this,
          [this, Statement] { Statement(actAccountRpt1, ShowCustomerReport); });
  connect(actAccountRpt2, &QAction::triggered, this,
          [this, Statement] { Statement(actAccountRpt2, ShowActivityReport); });
  connect(actSysMessages, &QAction::triggered, this, [this] {
    BroadcastDlg_->show();
    BroadcastDlg_->raise();
  });
  connect(actChart, &QAction::triggered, this, [this] {
    const std::string& Symbol = QuoteArea_->ChosenSymbol();
    // The two symbols named here never get a chart; any other chosen symbol opens one.
    if (Symbol != "USDX" && Symbol != "USDCNY") ChartArea_->OpenSymbolChart(Symbol);
  });
}

void TfrmExplorer::CreateMenus() {
  QMenuBar* Bar = menuBar();
  // Each menu gets an object name, which the constructor and the workspace use to find it again.
  const auto NewMenu = [Bar](const char* Name, const char* Title) {
    QMenu* Menu = Bar->addMenu(QString::fromUtf8(Title));
    Menu->setObjectName(Name);
    return Menu;
  };
  QMenu* File = NewMenu("mnuFile", "文件");
  File->addAction(actAccountPwd);
  File->addSeparator();
  File->addAction(actAccountRefresh);
  File->addSeparator();
  File->addAction(actSysMessages);
  File->addSeparator();
  File->addAction(actSysExit);

  QMenu* Trade = NewMenu("mnuTrade", "在线交易");
  Trade->addAction(actTrade_New);
  Trade->addAction(actTradePend_New);

  Bar->addMenu(CreateFundsMenu());

  QMenu* Reports = NewMenu("mnuReports", "账户报表");
  // The dividend entry is kept in the menu but not shown.
  Reports->addAction(actAccountRpt3);
  actAccountRpt3->setVisible(false);
  Reports->addAction(actAccountRpt1);
  Reports->addAction(actAccountRpt2);

  QMenu* Tools = NewMenu("mnuTools", "交易工具");
  QAction* Calc = Tools->addAction(QStringLiteral("计算器"));
  Calc->setObjectName("mnuCalc");
  QAction* Notepad = Tools->addAction(QStringLiteral("记事本"));
  Notepad->setObjectName("mnuNotepad");
  connect(Calc, &QAction::triggered, this, [this] {
    // A failed launch, whatever the cause, is reported as the tool not being installed.
    if (!Launch(CalculatorTarget())) ShowInfo(this, GlobalText("NoCalculator", "本机没有安装计算器程序。"));
  });
  connect(Notepad, &QAction::triggered, this, [this] {
    if (!Launch(TextEditorTarget())) ShowInfo(this, GlobalText("NoTextEditor", "本机没有安装记事本程序。"));
  });
  Tools->addSeparator();
  Tools->addActions({Alerts_->ListAction(), Alerts_->MuteAction(), Alerts_->MarginSoundAction()});

  CreateGamesMenu();
  // The bar shows the caption, not the tool band's icon.
  QAction* About = Bar->addAction(actSysAbout->text());
  About->setObjectName("mnuAbout");
  // The bar entry copies actSysAbout's enabled state, now and whenever it changes, and triggers
  // actSysAbout, so both entries behave the same way.
  About->setEnabled(actSysAbout->isEnabled());
  connect(About, &QAction::triggered, actSysAbout, &QAction::trigger);
  connect(actSysAbout, &QAction::changed, About, [this, About] { About->setEnabled(actSysAbout->isEnabled()); });
  // The popups are made last, because they use the actions and the alerts' new-alert action made
  // before this point.
  CreatePopups();
}

QMenu* TfrmExplorer::CreateFundsMenu() {
  auto* Funds = new QMenu(QStringLiteral("资金管理"), menuBar());
  Funds->setObjectName("mnuFunds");
  mnuFundCustody = Funds->addAction(QStringLiteral("农行托管"));
  mnuFundCustody->setObjectName("mnuFundCustody");
  mnuFundTransfer = Funds->addAction(QStringLiteral("银商转账"));
  mnuFundTransfer->setObjectName("mnuFundTransfer");
  // Shown alone, so that the menu of an account that may not fund is not empty.
  mnuFundNone = Funds->addAction(QStringLiteral("本账户不能办理入金和出金"));
  mnuFundNone->setObjectName("mnuFundNone");
  mnuFundNone->setEnabled(false);
  connect(mnuFundCustody, &QAction::triggered, this, [this] {
    // A failed launch, for whatever reason, is explained as a missing payment address.
    if (!Launch(FundCustodyTarget(*DM_.Distribution, DM_.Session->Customer.CustId))) ExplainNoPaymentAddress();
  });
  connect(mnuFundTransfer, &QAction::triggered, this, [this] {
    const TLaunchTarget Target = FundTransferTarget(*DM_.Distribution, DM_.Session->Customer.CustId);
    // With no address, the trader gets an explanation. A pay type other than 0 passes the address
    // to Launch. Pay type 0 shows the page inside the terminal, and only a web address is accepted
    // for that.
    if (Target.Target.isEmpty()) return ExplainNoPaymentAddress();
    if (DM_.Distribution->CustPayType != 0) {
      Launch(Target);
      return;
    }
    if (!TfrmCustFundInOut::IsWebAddress(Target.Target))
      return ShowInfo(this, GlobalText("NoWebPaymentAddress", "交易商的入金和出金地址不是网页地址: %1").arg(Target.Target));
    TfrmCustFundInOut Page(*DM_.Resources, this);
    Page.Navigate(Target.Target);
    Page.exec();
  });
  return Funds;
}

void TfrmExplorer::CreateGamesMenu() {
  mnuGames = menuBar()->addMenu(QStringLiteral("轻松一刻"));
  mnuGames->setObjectName("mnuGames");
  // All four entries are always made and kept in mnuGame; ReadExternalPrograms then sets which of
  // them are shown.
  for (int I = 0; I < kGameEntries; ++I) {
    QAction* Game = mnuGames->addAction(QStringLiteral("游戏%1").arg(I + 1));
    Game->setObjectName(QStringLiteral("mnuGame%1").arg(I + 1));
    // The lambda captures the index, so each entry runs its own game.
    connect(Game, &QAction::triggered, this, [this, I] { RunGame(I); });
    mnuGame.push_back(Game);
  }
}

void TfrmExplorer::CreatePopups() {
  // Both popups share the window's actions, so they are disabled and suspended together with them.
  BillPopup_ = new QMenu(this);
  BillPopup_->setObjectName("BillPopup");
  BillPopup_->addActions({actTrade_New, actTrade_Close, actTrade_CloseALL, actTrade_StopLimitDel});
  RatePopup_ = new QMenu(this);
  RatePopup_->setObjectName("RatePopup");
  RatePopup_->addActions({actTrade_New, actTradePend_New});
  RatePopup_->addSeparator();
  RatePopup_->addAction(actChart);
  RatePopup_->addAction(Alerts_->NewAlertAction());
}

void TfrmExplorer::CreateToolBars() {
  // Every band is fixed in place and uses 20-pixel icons.
  const auto NewBand = [this](const char* Name, Qt::ToolButtonStyle Style) {
    QToolBar* Band = addToolBar(QString::fromUtf8(Name));
    Band->setObjectName(Name);
    Band->setToolButtonStyle(Style);
    Band->setMovable(false);
    Band->setIconSize(QSize(20, 20));
    return Band;
  };
  NewBand("ToolBar1", Qt::ToolButtonIconOnly)->addActions({actAccountInfo, actAccountRpt1, actTrade_New});
  NewBand("ToolBar2", Qt::ToolButtonTextOnly)->addActions(ChartArea_->ToolActions());
  // Two rows, so that every band stays whole on a 1280-pixel screen.
  addToolBarBreak();
  NewBand("ToolBar3", Qt::ToolButtonTextOnly)->addActions(ChartArea_->PeriodActions());
  NewBand("ToolBar4", Qt::ToolButtonIconOnly)->addActions({actSysAbout, actSysExit});
}

// ---- the areas -----------------------------------------------------------------------------

void TfrmExplorer::AssembleAreas() {
  // Made without a parent; adding it to WorkSplitter below gives it one.
  auto* UpperSplitter = new QSplitter(Qt::Horizontal);
  UpperSplitter->setObjectName("UpperSplitter");
  UpperSplitter->addWidget(QuoteArea_);
  UpperSplitter->addWidget(ChartArea_);
  // The extra width goes to the chart area, so a wider window widens the charts and keeps the
  // quote area's width. In the vertical splitter below, the extra height goes to the upper part in
  // the same way.
  UpperSplitter->setStretchFactor(1, 1);
  UpperSplitter->setSizes({kQuoteAreaWidth, 579});
  auto* WorkSplitter = new QSplitter(Qt::Vertical, this);
  WorkSplitter->setObjectName("WorkSplitter");
  WorkSplitter->addWidget(UpperSplitter);
  WorkSplitter->addWidget(AccountTabs_);
  WorkSplitter->setStretchFactor(0, 1);
  WorkSplitter->setSizes({300, kAccountTabsHeight});
  setCentralWidget(WorkSplitter);
}

void TfrmExplorer::BindAreas() {
  connect(QuoteArea_, &TDeskQuoteArea::OnSymbolTrade, this, &TfrmExplorer::SymbolTrade);
  connect(QuoteArea_, &TDeskQuoteArea::OnSymbolNewChart, ChartArea_, &TDeskChartArea::OpenSymbolChart);
  // The chart's Sell and Buy and the tiles' price halves trade at once with one-click trading,
  // else through the order dialog.
  connect(ChartArea_, &TDeskChartArea::OnSellClick, this, [this] {
    // Click returns false when one-click trading does not handle the click, and then the order
    // dialog opens; side 0 is sell and side 1 is buy.
    if (!TradingAids_->Click(ChartArea_->ChartSymbol(), 0)) actTrade_Sell->trigger();
  });
  connect(ChartArea_, &TDeskChartArea::OnBuyClick, this, [this] {
    if (!TradingAids_->Click(ChartArea_->ChartSymbol(), 1)) actTrade_Buy->trigger();
  });
  connect(QuoteArea_, &TDeskQuoteArea::OnTileTrade, this, [this](const std::string& Symbol, int Side) {
    if (!TradingAids_->Click(Symbol, Side)) SymbolTrade(Symbol);
  });
  connect(TradingAids_, &TDeskTradingAids::OnDialog, this, &TfrmExplorer::SymbolTrade);
  // The grids' double-clicks trade as the suspended actions do: not while the session is not current.
  connect(AccountTabs_, &TDeskAccountTabs::OnPositionTrade, this, [this](const std::string& BillId, bool StopLimit) {
    // A double-click while the link is not online does nothing.
    if (SessionCurrent()) OpenPositionDialog(DM_, this, BillId, StopLimit);
  });
  connect(AccountTabs_, &TDeskAccountTabs::OnPendingTrade, this, [this](const std::string& BillId) {
    if (SessionCurrent()) OpenPendingDialog(DM_, this, BillId);
  });
  connect(&AccountTabs_->Journal(), &TDeskJournal::OnNotice, StatusLine_, &TDeskStatusLine::ShowNotice);
  // The charts' trade gestures are allowed as the actions they stand for are.
  const auto PassGestures = [this] {
    ChartArea_->SetTradeGestures(actTrade_StopLimitDel->isEnabled(), actTradePend_New->isEnabled());
  };
  for (QAction* Action : {actTrade_StopLimitDel, actTradePend_New}) connect(Action, &QAction::changed, this, PassGestures);
  // Called once here, so the charts start with the actions' current state rather than waiting for
  // a change.
  PassGestures();
}

void TfrmExplorer::BindTrading() {
  TClientTrading* Trading = DM_.Trading.get();
  // A change of customer refreshes the title, the account tab and the status line together.
  connect(Trading, &TClientTrading::OnCustomerChanged, this, [this] {
    RefreshTitle();
    AccountTabs_->RefreshAccount();
    RefreshStatus();
  });
  connect(Trading, &TClientTrading::OnProductsChanged, QuoteArea_, &TDeskQuoteArea::Reload);
  connect(Trading, &TClientTrading::OnBillsChanged, AccountTabs_, &TDeskAccountTabs::ReloadBills);
  connect(Trading, &TClientTrading::OnPendBillsChanged, AccountTabs_, &TDeskAccountTabs::ReloadPendBills);
  // Both position changes and pending order changes redraw the chart's trade levels.
  for (auto Changed : {&TClientTrading::OnBillsChanged, &TClientTrading::OnPendBillsChanged})
    connect(Trading, Changed, ChartArea_, &TDeskChartArea::ReloadTradeLevels);
  connect(Trading, &TClientTrading::OnHistorysChanged, AccountTabs_, &TDeskAccountTabs::ReloadHistorys);
  connect(Trading, &TClientTrading::OnMailsChanged, this, [this] {
    // The dialog opens only when there is at least one mail.
    if (DM_.Session->Mails.Count() > 0) BroadcastDlg_->ShowLatest();
  });
  // Posted, as the server's end message arrives inside a socket event: the loop ends after it.
  connect(&DM_, &TAppDM::OnServerExit, this, &TfrmExplorer::ServerExit, Qt::QueuedConnection);
  // The link state is passed on as an int and turned back into the enum in TradeLinkChanged.
  connect(Trading, &TClientTrading::OnLinkStateChanged, this,
          [this](TClientTrading::TLinkState State) { TradeLinkChanged(int(State)); });
}

// Price alerts fire on the quotes, the margin events sound; what they say reaches the journal.
void TfrmExplorer::BindAlerts() {
  // Alert texts and notices go to the account tabs' journal. The margin call comes from the status
  // line, and the stop-out comes from the journal.
  TDeskJournal& Journal = AccountTabs_->Journal();
  connect(Alerts_, &TDeskAlerts::OnJournal, &Journal, &TDeskJournal::Add);
  connect(Alerts_, &TDeskAlerts::OnNotice, &Journal, &TDeskJournal::Notice);
  connect(StatusLine_, &TDeskStatusLine::OnMarginCall, Alerts_, &TDeskAlerts::MarginWarning);
  connect(&Journal, &TDeskJournal::OnStopOut, Alerts_, &TDeskAlerts::StopOut);
  connect(Alerts_->NewAlertAction(), &QAction::triggered, this, [this] {
    // A new alert starts at the chosen product's bid; a symbol the session does not have opens no
    // alert.
    const TProductItem* Product = DM_.Session->Products.FindItem(QuoteArea_->ChosenSymbol());
    if (Product) Alerts_->NewAlert(Product->Symbol, TPriceAlert::Bid, Product->Bid);
  });
  Alerts_->Load();
}

void TfrmExplorer::ApplyTradeRules() {
  // Without the right to trade, every action that opens or changes an order is disabled for the
  // whole session. SuspendTrading never enables these actions again, because it restores only the
  // actions it disabled itself.
  if (DM_.Session->Customer.bCanTrade == 0)
    for (QAction* Action : {actTrade_New, actTradePend_New, actTrade_Close, actTrade_Sell, actTrade_Buy,
                            actTrade_StopLimitDel})
      Action->setEnabled(false);
  if (DM_.Session->Params.GetBool("DisablePendBill", false)) actTradePend_New->setEnabled(false);
  // Hidden until the first idle tick shows it according to the session's BatchCloseAll setting.
  actTrade_CloseALL->setVisible(false);

  // An itype of 0 is the account RefreshTitle calls the practice account, so such an account never
  // gets the funding entries.
  const bool Funding = DM_.Session->Customer.itype != 0 && DM_.Session->Customer.bCanFund != 0;
  // Entries an account may not use are hidden rather than greyed.
  mnuFundTransfer->setVisible(Funding);
  mnuFundCustody->setVisible(Funding && !DM_.Distribution->TradeHost5B.empty());
  // Exactly one kind of entry is visible: the funding entries, or the line saying the account
  // cannot fund.
  mnuFundNone->setVisible(!Funding);
}

void TfrmExplorer::ReadExternalPrograms() {
  // For example, with two games in the file, entries 1 and 2 show their names and entries 3 and 4
  // are hidden. With no games, the whole menu is hidden.
  Games_ = ReadGames(JoinPath({DM_.ProgramDir, "game.ini"}));
  for (int I = 0; I < kGameEntries; ++I) {
    const bool Used = I < int(Games_.size());
    mnuGame[size_t(I)]->setVisible(Used);
    if (Used) mnuGame[size_t(I)]->setText(Text(Games_[size_t(I)].Name));
  }
  mnuGames->menuAction()->setVisible(!Games_.empty());
}

QString TfrmExplorer::GlobalText(const char* Key, const char* Default) const {
  // The empty section holds the texts shared by all windows.
  return Text(DM_.Resources->GetText("", Key, Utf8ToGbk(Default)));
}

void TfrmExplorer::ExplainNoPaymentAddress() {
  ShowInfo(this, GlobalText("NoPaymentAddress", "交易商没有设置入金和出金的地址。"));
}

void TfrmExplorer::RunGame(int Index) {
  // An index outside the games that were read is ignored.
  if (Index >= 0 && Index < int(Games_.size())) Launch(GameTarget(Games_[size_t(Index)], DM_.ProgramDir));
}

// ---- the session ---------------------------------------------------------------------------

void TfrmExplorer::RefreshTitle() {
  const TCustomerItem& Customer = DM_.Session->Customer;
  // An itype of 0 picks the practice text, and every other value picks the live one.
  const std::string Type = Customer.itype == 0 ? DM_.Resources->GetText("", "PRACTICE", Utf8ToGbk("模拟账户"))
                                               : DM_.Resources->GetText("", "LIVE", Utf8ToGbk("真实账户"));
  setWindowTitle(QStringLiteral("%1 (%2) %3(%4)")
                     .arg(Text(DM_.Distribution->SoftName), Text(Type), Text(Customer.CustId),
                          Text(Customer.FirstName)));
}

bool TfrmExplorer::SessionCurrent() const {
  // Only the Online state counts as current; every other link state suspends trading.
  return DM_.Trading->LinkState() == TClientTrading::TLinkState::Online;
}

void TfrmExplorer::TradeLinkChanged(int State) {
  StatusLine_->TradeLinkChanged(State);
  SuspendTrading(TClientTrading::TLinkState(State) != TClientTrading::TLinkState::Online);
}

void TfrmExplorer::SuspendTrading(bool Suspend) {
  ChartArea_->SetTradingEnabled(!Suspend);
  TradingAids_->SetSessionCurrent(!Suspend);
  if (!Suspend) {
    for (QAction* Action : Suspended_) Action->setEnabled(true);
    Suspended_.clear();
    return;
  }
  // Only the actions that are enabled now are disabled and remembered, so resuming enables exactly
  // those again. For example, an account without the right to trade has these actions already
  // disabled, so none of them is remembered and none comes back. A second suspension adds nothing
  // twice, because its actions are already disabled.
  for (QAction* Action : {actTrade_New, actTradePend_New, actTrade_Close, actTrade_StopLimitDel, actTrade_CloseALL,
                          actTrade_Sell, actTrade_Buy})
    if (Action->isEnabled()) {
      Action->setEnabled(false);
      Suspended_.push_back(Action);
    }
}

void TfrmExplorer::AccountRefreshClick() {
  DM_.RefreshAccount();
  std::string Error;
  bool Done = false;
  {
    TWaitGuard Wait;
    // The wait guard lasts only as long as the reload; the status line then reports whether it
    // succeeded, together with its error.
    Done = DM_.Trading->ReloadAccount(Error);
  }
  StatusLine_->AccountRefreshed(Done, Error);
}

// The server ends the run (the account logged in elsewhere, or the dealer closes): the trader
// reads why before the window goes.
void TfrmExplorer::ServerExit() {
  AccountTabs_->Journal().Add(ServerExitText_);
  // The notice is journaled first, so the reason stays in the journal. The box is not modal and is
  // deleted with the window.
  auto* Box = new QMessageBox(QMessageBox::Information, windowTitle(), ServerExitText_, QMessageBox::Ok, this);
  Box->setObjectName("ServerExitBox");
  Box->setWindowModality(Qt::NonModal);
  // The program exits either when the box is closed or after kServerExitNoticeMs, whichever comes
  // first. QCoreApplication::exit ends the event loop without closing windows, so closeEvent does
  // not ask for confirmation.
  connect(Box, &QMessageBox::finished, this, [] { QCoreApplication::exit(0); });
  QTimer::singleShot(kServerExitNoticeMs, this, [] { QCoreApplication::exit(0); });
  Box->show();
}

void TfrmExplorer::RefreshStatus() { StatusLine_->RefreshStatus(); }

void TfrmExplorer::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  RefreshStatus();
}

void TfrmExplorer::Timer_IdleTimer() {
  Timer_Idle->stop();
  std::string Unused;
  // Starting the session registers the observer, so the destructor has to remove it; the error
  // StartSession reports is not used.
  DM_.StartSession(Observer_.get(), Unused);
  ObserverAdded_ = true;
  // The chart tabs are restored before OpenFirstChart, which is where the default desk opens its
  // first chart.
  Workspace_->RestoreCharts();
  ChartArea_->OpenFirstChart();
  AccountTabs_->StartNews();
  actTrade_CloseALL->setVisible(DM_.Session->BatchCloseAll);
}

// The fan-out of every quote: the quote views, the charts, the pending orders' market price,
// and the positions' figures when the positions or pending orders changed.
void TfrmExplorer::DoTickUpdate(const TTick& Tick) {
  // The quote views, the charts, the pending orders, the alerts and the trailing stops get every
  // quote.
  StatusLine_->QuoteArrived();
  QuoteArea_->ApplyTick(Tick);
  ChartArea_->ApplyTick(Tick);
  AccountTabs_->ApplyPendingTick(Tick);
  Alerts_->ApplyTick(Tick);
  TradingAids_->ApplyTick(Tick);
  // The positions grid and the status line are updated only while the positions or the pending
  // orders are marked as changed; the customer's figures are recalculated before these two show
  // them.
  if (DM_.Session->Bills.Changed || DM_.Session->PendBills.Changed) {
    DM_.Session->Customer.RecalcIfChanged();
    AccountTabs_->ApplyTick(Tick);
    RefreshStatus();
  }
}

void TfrmExplorer::SymbolTrade(const std::string& Symbol) {
  // Does nothing while the trade link is not online.
  if (!SessionCurrent()) return;
  OpenNewOrder(DM_, this, Symbol, false);
}

// A pending order chosen on its tab, else the position's stop and limit.
void TfrmExplorer::StopLimitDelClick() {
  const std::string Pending = AccountTabs_->ChosenPendingTicket();
  // A chosen pending order takes priority over the chosen position.
  if (!Pending.empty())
    OpenPendingDialog(DM_, this, Pending);
  else
    OpenPositionDialog(DM_, this, AccountTabs_->PositionTicket(), true);
}

// Every position goes at once, at the market: the trader confirms it first.
void TfrmExplorer::CloseAllClick() {
  if (!AskYesNo(this, Text(DM_.Resources->GetText("", "CloseAllConfirm", Utf8ToGbk("确定按市价平仓所有持仓订单吗?")))))
    return;
  // After confirmation, one request closes every position of the logged-in customer.
  DM_.Trading->CloseAll(DM_.Session->Customer.CustId);
}

void TfrmExplorer::closeEvent(QCloseEvent* Event) {
  const QString Format = Text(DM_.Resources->GetText("", "ResSigoffSysConfirmMessage", "Are you sure exit the %s ?"));
  // The first "%s" in the text is replaced with the application's name. Answering no ignores the
  // event, so the window stays open and the workspace is not saved.
  if (AskYesNo(this, QString(Format).replace(QLatin1String("%s"), QCoreApplication::applicationName())))
    Event->accept();
  else
    Event->ignore();
}
