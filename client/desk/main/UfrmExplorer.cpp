#include "client/desk/main/UfrmExplorer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Public/AnsiCodec.h"
#include "Public/SoftDistribution.h"
#include "Public/ToolsUtils.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/chart/UQVChartXMng.h"
#include "client/chart/UfrmStockChart.h"
#include "client/desk/base/UDeskLaunch.h"
#include "client/desk/base/UDeskPictures.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/base/ULocalizeForm.h"
#include "client/desk/grids/UQVAccountInfoGrid.h"
#include "client/desk/grids/UQVHistOrderGrid.h"
#include "client/desk/grids/UQVOrderGridS.h"
#include "client/desk/grids/UQVPendOrderGridS.h"
#include "client/desk/news/UQVRSSNewsGrid.h"
#include "client/desk/orders/UTradeDialogs.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/desk/quotes/UQVRatePanel.h"
#include "client/desk/reports/UReportPreview.h"
#include "client/desk/reports/UfrmAccountRpt.h"
#include "client/desk/main/UfrmAbout.h"
#include "client/desk/account/UfrmCustFundInOut.h"
#include "client/desk/account/UfrmAccountDV.h"
#include "client/desk/account/UfrmAccountDlgX.h"
#include "client/desk/account/UfrmAccountPwd.h"
#include "client/desk/main/UfrmBroadcastDlg.h"
#include "client/model/UClientConfig.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"
#include "client/transport/UIPClientX.h"

namespace {

constexpr int kIdleDelayMs = 2000;
constexpr int kQuoteAreaWidth = 400;
constexpr int kAccountTabsHeight = 231;
constexpr int kGameEntries = 4;
constexpr int kNoticeMs = 6000;
constexpr int kServerExitNoticeMs = 5000;

QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

// The status line's and the journal's texts change with the session, so they are looked up
// rather than localized once as captions; all of them at once, so that a harvesting run asks
// for every one.
enum TStatusText {
  stTradeUp, stTradeRetry, stTradeOff, stQuoteUp, stQuoteRetry, stLastQuote, stStale, stAccount,
  stQuoteBack, stQuoteLost, stTradeBack, stTradeLost, stTradeOut, stRefreshed, stRefreshFailed, stServerExit,
  stBarHint
};
const char* const kStatusTexts[][2] = {
    {"TradeLinkUp", "交易: 已连接"},
    {"TradeLinkRetry", "交易: 重新连接中"},
    {"TradeLinkOff", "交易: 已登出"},
    {"QuoteLinkUp", "行情: 已连接"},
    {"QuoteLinkRetry", "行情: 重新连接中"},
    {"LastQuoteAt", "最新报价"},
    {"StaleFigures", "[数据未更新]"},
    {"AccountStatusLine",
     "账户 <B>%1</B>&nbsp;&nbsp;&nbsp;&nbsp;余额 <B>%2</B>&nbsp;&nbsp;&nbsp;&nbsp;净值 <B>%3</B>"
     "&nbsp;&nbsp;&nbsp;&nbsp;浮动盈亏 <B>%4</B>&nbsp;&nbsp;&nbsp;&nbsp;可用预付款 <B>%5</B>"
     "&nbsp;&nbsp;&nbsp;&nbsp;已用预付款 <B>%6</B>&nbsp;&nbsp;&nbsp;&nbsp;风险率 <B>%7</B>"},
    {"QuoteLinkBack", "行情连接已建立"},
    {"QuoteLinkLost", "行情连接断开，正在重新连接"},
    {"TradeLinkBack", "交易连接已恢复，账户、持仓和委托已重新读取"},
    {"TradeLinkLost", "交易连接断开，正在重新连接"},
    {"TradeLoggedOut", "重新登录失败，交易已停用；显示的数据不是最新的。"},
    {"AccountRefreshed", "账户已刷新"},
    {"AccountRefreshFailed", "账户刷新失败: %1"},
    {"ServerEndedSession", "服务器结束了本终端的会话，终端即将关闭。"},
    {"BarHint",
     "开:<b>%1</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;高:<b>%2</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
     "低:<b>%3</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;收:<b>%4</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
     "时间:<b>%5</B>"},
};

// A tool button's hint is no caption: it is looked up beside its action's caption.
QString ToolTipText(TSYSResources& Resources, const char* Action, const char* Default) {
  return Text(Resources.GetText("frmExplorer", std::string(Action) + ".Hint", Utf8ToGbk(Default)));
}

// A bar's time in the bar hint: a value below one day is a time of day, zero is no time.
QString BarTimeText(double Time) {
  if (Time == 0) return QString();
  const QDateTime At = QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc()).addSecs(qint64(Time * 86400 + 0.5));
  return At.toString(Time < 1 ? "hh:mm" : "yyyy.MM.dd hh:mm");
}

TDateTime ToDateTime(const QDate& Date, const QTime& Time) {
  return double(QDate(1899, 12, 30).daysTo(Date)) + Time.msecsSinceStartOfDay() / 86400000.0;
}

// A panel whose first row is a band of controls; what follows the band fills the rest.
struct TBandedPanel {
  QWidget* Panel;
  QVBoxLayout* Layout;
  QWidget* Band;
  QHBoxLayout* BandLayout;
};

TBandedPanel NewBandedPanel(const char* Name, const char* BandName) {
  auto* Panel = new QWidget;
  Panel->setObjectName(Name);
  auto* Layout = new QVBoxLayout(Panel);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  auto* Band = new QWidget(Panel);
  Band->setObjectName(BandName);
  auto* BandLayout = new QHBoxLayout(Band);
  BandLayout->setContentsMargins(4, 2, 4, 2);
  Layout->addWidget(Band);
  return {Panel, Layout, Band, BandLayout};
}

QWidget* NewGridHost(QWidget* Parent, const char* Name) {
  auto* Host = new QWidget(Parent);
  Host->setObjectName(Name);
  auto* Layout = new QVBoxLayout(Host);
  Layout->setContentsMargins(0, 0, 0, 0);
  return Host;
}

// Every grid of the window: the desk's look, its data sources, localized titles, and its host
// filled with it.
template <class TGrid, class TSetSources>
TGrid* NewGrid(QWidget* Host, TSYSResources* Resources, TSetSources SetSources) {
  auto* Grid = new TGrid(Host);
  Grid->SYSResources = Resources;
  Grid->ApplyLook();
  SetSources(*Grid);
  Grid->LoadTitles();
  Host->layout()->addWidget(Grid);
  return Grid;
}

}  // namespace

TfrmExplorer::TfrmExplorer(TAppDM& DM, QWidget* Parent) : QMainWindow(Parent), DM_(DM) {
  setObjectName("frmExplorer");
  setWindowTitle(QStringLiteral("交易终端"));
  resize(979, 563);

  CreateActions();
  CreateChartActions();
  CreateMenus();
  CreateToolBars();

  UpperSplitter_ = new QSplitter(Qt::Horizontal);
  UpperSplitter_->setObjectName("UpperSplitter");
  UpperSplitter_->addWidget(CreateQuoteArea());
  UpperSplitter_->addWidget(CreateChartArea());
  UpperSplitter_->setStretchFactor(1, 1);
  UpperSplitter_->setSizes({kQuoteAreaWidth, 579});
  auto* WorkSplitter = new QSplitter(Qt::Vertical, this);
  WorkSplitter->setObjectName("WorkSplitter");
  WorkSplitter->addWidget(UpperSplitter_);
  WorkSplitter->addWidget(CreateAccountTabs());
  WorkSplitter->setStretchFactor(0, 1);
  WorkSplitter->setSizes({300, kAccountTabsHeight});
  setCentralWidget(WorkSplitter);
  CreateStatusLine();

  // FormCreate: dates, funding entry, captions, title, observer, views, events, rules.
  // Trades carry the dealer's clock, so the search starts on the dealer's today, not ours.
  const QDate ServerToday = QDate(1899, 12, 30).addDays(qint64(std::floor(DM_.Session->Params.ServerNow())));
  dtHistStartDate->setDate(ServerToday);
  dtHistEndDate->setDate(ServerToday);
  mnuFundCustody->setVisible(!DM_.Distribution->TradeHost5B.empty());
  LocalizeForm(this, *DM_.Resources);
  RefreshTitle();
  Observer_ = std::make_unique<TTickUpdateObserver>();
  Observer_->OnTickUpdate = [this](TTickUpdateObserver* Sender, const TTick& Tick) { DoTickUpdate(Sender, Tick); };
  CreateGrids();
  CreateCharts();
  BindTrading();
  ApplyTradeRules();
  ReadExternalPrograms();

  Timer_Idle = new QTimer(this);
  Timer_Idle->setObjectName("Timer_Idle");
  Timer_Idle->setSingleShot(true);
  Timer_Idle->setInterval(kIdleDelayMs);
  connect(Timer_Idle, &QTimer::timeout, this, &TfrmExplorer::Timer_IdleTimer);
  Timer_Idle->start();
}

TfrmExplorer::~TfrmExplorer() {
  if (ObserverAdded_) DM_.TickContainer->RemoveObserver(Observer_.get());
  Observer_->OnTickUpdate = nullptr;
}

// ---- actions, menus and tool bands ---------------------------------------------------------

void TfrmExplorer::CreateActions() {
  struct TRow {
    QAction* TfrmExplorer::*Member;
    const char* Name;
    const char* Caption;
    const char* Hint;
  };
  // The actions whose dialogs are not part of the desk yet stay disabled (ApplyTradeRules).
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

  connect(actAccountInfo, &QAction::triggered, this, [this] { TfrmAccountDlgX(DM_, this).exec(); });
  connect(actAccountPwd, &QAction::triggered, this, [this] { TfrmAccountPwd(DM_, this).exec(); });
  connect(actAccountRpt3, &QAction::triggered, this, [this] { TfrmAccountDV(DM_, this).exec(); });
  connect(actSysAbout, &QAction::triggered, this, [this] { TfrmAbout(*DM_.Distribution, *DM_.Resources, this).exec(); });
  connect(actAccountRefresh, &QAction::triggered, this, &TfrmExplorer::AccountRefreshClick);
  connect(actTrade_CloseALL, &QAction::triggered, this, &TfrmExplorer::CloseAllClick);
  connect(actTrade_New, &QAction::triggered, this, [this] { OpenNewOrder(DM_, this, SelectedSymbol_, false); });
  connect(actTradePend_New, &QAction::triggered, this, [this] { OpenNewOrder(DM_, this, SelectedSymbol_, true); });
  for (QAction* Side : {actTrade_Sell, actTrade_Buy})
    connect(Side, &QAction::triggered, this, [this] { OpenNewOrder(DM_, this, ChartSymbol_, false); });
  connect(actTrade_Close, &QAction::triggered, this,
          [this] { OpenPositionDialog(DM_, this, PositionTicket(), false); });
  connect(actTrade_StopLimitDel, &QAction::triggered, this, &TfrmExplorer::StopLimitDelClick);
  connect(actSysExit, &QAction::triggered, this, &QWidget::close);
  auto Statement = [this](void (*Show)(TAppDM&, TDateTime, TDateTime, QWidget*)) {
    TfrmAccountRpt Period(DM_, this);
    if (Period.exec() == QDialog::Accepted) Show(DM_, Period.EndDate(), Period.StartDate(), this);
  };
  connect(actAccountRpt1, &QAction::triggered, this, [Statement] { Statement(ShowCustomerReport); });
  connect(actAccountRpt2, &QAction::triggered, this, [Statement] { Statement(ShowActivityReport); });
  connect(actSysMessages, &QAction::triggered, this, [this] {
    BroadcastDlg_->show();
    BroadcastDlg_->raise();
  });
}

void TfrmExplorer::CreateChartActions() {
  struct TTool {
    const char* Name;
    const char* Caption;
    int Tag;
  };
  const TTool Tools[] = {
      {"actChart_CrossHairs", "十字线", 0},     {"actChart_Remove", "删除", 0},
      {"actChart_Zoomin", "放大", 0},           {"actChart_Zoomout", "缩小", 0},
      {"actChart_LineTrend", "趋势线", 2},      {"actChart_GannFan", "江恩角度线", 20},
      {"actChart_FibonacciArcs", "圆弧", 7},    {"actChart_FibonacciRetracements", "百分比线", 11},
      {"actChart_AddText", "文字", 24},         {"actChart_StockBar", "蜡烛图", 0},
      {"actChart_StockBar2", "竹节图", 1},      {"actChart_Option", "选项", 0},
  };
  auto* BarStyles = new QActionGroup(this);
  BarStyles->setObjectName("ActionGroup81");
  for (const TTool& Tool : Tools) {
    auto* Action = new QAction(QString::fromUtf8(Tool.Caption), this);
    Action->setObjectName(Tool.Name);
    Action->setProperty("Tag", Tool.Tag);
    ChartTools_.push_back(Action);
  }
  for (QAction* Action : {ChartTools_[9], ChartTools_[10]}) {
    Action->setCheckable(true);
    BarStyles->addAction(Action);
  }
  ChartTools_[9]->setChecked(true);
  // Zooming keys belong to the chart area, not to the grids' row navigation.
  ChartTools_[2]->setShortcut(Qt::Key_Up);
  ChartTools_[3]->setShortcut(Qt::Key_Down);

  struct TPeriod {
    const char* Name;
    const char* Caption;
    const char* Hint;
    int Minutes;
  };
  const TPeriod Periods[] = {
      {"actChart_period_Live", "实时", "实时", 0},       {"actChart_period_M1", "M1", "1分钟线", 1},
      {"actChart_period_M5", "M5", "5分钟线", 5},        {"actChart_period_M15", "M15", "15分钟线", 15},
      {"actChart_period_M30", "M30", "30分钟线", 30},    {"actChart_period_H1", "H1", "1小时线", 60},
      {"actChart_period_H4", "H4", "4小时线", 240},      {"actChart_period_D1", "D1", "1日线", 1440},
      {"actChart_period_W1", "W1", "1星期线", 10080},    {"actChart_period_MN", "MN", "1月线", 43200},
  };
  auto* PeriodGroup = new QActionGroup(this);
  PeriodGroup->setObjectName("ActionGroup80");
  for (const TPeriod& Period : Periods) {
    auto* Action = new QAction(QString::fromUtf8(Period.Caption), this);
    Action->setObjectName(Period.Name);
    Action->setToolTip(ToolTipText(*DM_.Resources, Period.Name, Period.Hint));
    Action->setProperty("Tag", Period.Minutes);
    Action->setCheckable(true);
    PeriodGroup->addAction(Action);
    ChartPeriods_.push_back(Action);
  }
  findChild<QAction*>("actChart_period_M30")->setChecked(true);
}

void TfrmExplorer::CreateMenus() {
  QMenuBar* Bar = menuBar();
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

  QMenu* Funds = NewMenu("mnuFunds", "资金管理");
  mnuFundCustody = Funds->addAction(QStringLiteral("农行托管"));
  mnuFundCustody->setObjectName("mnuFundCustody");
  mnuFundTransfer = Funds->addAction(QStringLiteral("银商转账"));
  mnuFundTransfer->setObjectName("mnuFundTransfer");
  connect(mnuFundCustody, &QAction::triggered, this,
          [this] { Launch(FundCustodyTarget(*DM_.Distribution, DM_.Session->Customer.CustId)); });
  connect(mnuFundTransfer, &QAction::triggered, this, [this] {
    const TLaunchTarget Target = FundTransferTarget(*DM_.Distribution, DM_.Session->Customer.CustId);
    if (DM_.Distribution->CustPayType != 0) return Launch(Target);
    TfrmCustFundInOut Page(*DM_.Resources, this);
    Page.Navigate(Target.Target);
    Page.exec();
  });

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
  connect(Calc, &QAction::triggered, this, [] { Launch(CalculatorTarget()); });
  connect(Notepad, &QAction::triggered, this, [] { Launch(TextEditorTarget()); });

  mnuGames = NewMenu("mnuGames", "轻松一刻");
  for (int I = 0; I < kGameEntries; ++I) {
    mnuGame[I] = mnuGames->addAction(QStringLiteral("游戏%1").arg(I + 1));
    mnuGame[I]->setObjectName(QStringLiteral("mnuGame%1").arg(I + 1));
    connect(mnuGame[I], &QAction::triggered, this, [this, I] { RunGame(I); });
  }
  // The bar shows the caption, not the tool band's icon.
  QAction* About = Bar->addAction(actSysAbout->text());
  About->setObjectName("mnuAbout");
  About->setEnabled(actSysAbout->isEnabled());
  connect(About, &QAction::triggered, actSysAbout, &QAction::trigger);
  connect(actSysAbout, &QAction::changed, About, [this, About] { About->setEnabled(actSysAbout->isEnabled()); });

  BillPopup_ = new QMenu(this);
  BillPopup_->setObjectName("BillPopup");
  BillPopup_->addActions({actTrade_New, actTrade_Close, actTrade_CloseALL, actTrade_StopLimitDel});
  RatePopup_ = new QMenu(this);
  RatePopup_->setObjectName("RatePopup");
  RatePopup_->addActions({actTrade_New, actTradePend_New});
  RatePopup_->addSeparator();
  RatePopup_->addAction(actChart);
}

void TfrmExplorer::CreateToolBars() {
  const auto NewBand = [this](const char* Name, Qt::ToolButtonStyle Style) {
    QToolBar* Band = addToolBar(QString::fromUtf8(Name));
    Band->setObjectName(Name);
    Band->setToolButtonStyle(Style);
    Band->setMovable(false);
    Band->setIconSize(QSize(20, 20));
    return Band;
  };
  NewBand("ToolBar1", Qt::ToolButtonIconOnly)->addActions({actAccountInfo, actAccountRpt1, actTrade_New});
  QToolBar* Tools = NewBand("ToolBar2", Qt::ToolButtonTextOnly);
  for (QAction* Action : ChartTools_) Tools->addAction(Action);
  // Two rows, so that every band stays whole on a 1280-pixel screen.
  addToolBarBreak();
  QToolBar* Periods = NewBand("ToolBar3", Qt::ToolButtonTextOnly);
  for (QAction* Action : ChartPeriods_) Periods->addAction(Action);
  NewBand("ToolBar4", Qt::ToolButtonIconOnly)->addActions({actSysAbout, actSysExit});
}

// ---- layout ------------------------------------------------------------------------------

QWidget* TfrmExplorer::CreateQuoteArea() {
  const auto [Area, Layout, Header, HeaderLayout] = NewBandedPanel("pnQuotes", "pnQuoteHeader");
  auto* cmbProListType = new QComboBox(Header);
  cmbProListType->setObjectName("cmbProListType");
  cmbProListType->addItems({GlobalText("ProductList", "产品列表"), GlobalText("ProductTiles", "产品格子")});
  auto* lblTickHint = new QLabel(Header);
  lblTickHint->setObjectName("lblTickHint");
  lblTickHint->setTextFormat(Qt::RichText);
  HeaderLayout->addWidget(cmbProListType);
  HeaderLayout->addWidget(lblTickHint, 1);
  QuoteStack_ = new QStackedWidget(Area);
  QuoteStack_->setObjectName("QuoteStack");
  GridHosts_[0] = NewGridHost(QuoteStack_, "pnRateGrid");
  QuoteStack_->addWidget(GridHosts_[0]);
  Layout->addWidget(QuoteStack_, 1);
  connect(cmbProListType, &QComboBox::activated, this, &TfrmExplorer::cmbProListTypeChange);
  return Area;
}

QWidget* TfrmExplorer::CreateChartArea() {
  const auto [Area, Layout, Header, HeaderLayout] = NewBandedPanel("pnChart", "pnChartHeader");
  auto* Icon = new QLabel(Header);
  Icon->setObjectName("imgChart");
  Icon->setPixmap(DeskPicture("CHART"));
  lblChartKHint = new QLabel(Header);
  lblChartKHint->setObjectName("lblChartKHint");
  lblChartKHint->setTextFormat(Qt::RichText);
  btnSell = new QPushButton(Header);
  btnSell->setObjectName("btnSell");
  btnBuy = new QPushButton(Header);
  btnBuy->setObjectName("btnBuy");
  for (QPushButton* Button : {btnSell, btnBuy}) Button->setMinimumWidth(110);
  connect(btnSell, &QPushButton::clicked, actTrade_Sell, &QAction::trigger);
  connect(btnBuy, &QPushButton::clicked, actTrade_Buy, &QAction::trigger);
  HeaderLayout->addWidget(Icon);
  HeaderLayout->addWidget(lblChartKHint, 1);
  HeaderLayout->addWidget(btnSell);
  HeaderLayout->addWidget(btnBuy);
  auto* ChartHost = new QWidget(Area);
  ChartHost->setObjectName("pnChartHost");
  ChartMng_ = new TQVChartXMng(DM_.ProgramDir, ChartHost);
  auto* HostLayout = new QVBoxLayout(ChartHost);
  HostLayout->setContentsMargins(0, 0, 0, 0);
  HostLayout->addWidget(ChartMng_);
  for (QAction* Action : ChartTools_) {
    ChartHost->addAction(Action);
    Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  Layout->addWidget(ChartHost, 1);
  return Area;
}

QTabWidget* TfrmExplorer::CreateAccountTabs() {
  auto* PageControl1 = new QTabWidget;
  PageControl1->setObjectName("PageControl1");
  PageControl1->setTabPosition(QTabWidget::South);
  GridHosts_[1] = NewGridHost(PageControl1, "tsBills");
  GridHosts_[2] = NewGridHost(PageControl1, "tsPendBills");
  QWidget* History = CreateHistoryPage();
  GridHosts_[5] = NewGridHost(PageControl1, "tsNews");
  GridHosts_[4] = NewGridHost(PageControl1, "tsAccount");
  PageControl1->addTab(GridHosts_[1], QStringLiteral("持仓订单"));
  PageControl1->addTab(GridHosts_[2], QStringLiteral("委托订单"));
  PageControl1->addTab(History, QStringLiteral("交易记录"));
  PageControl1->addTab(GridHosts_[5], QStringLiteral("市场新闻"));
  PageControl1->addTab(GridHosts_[4], QStringLiteral("账户信息"));
  Journal_ = new TDeskJournal(DM_, PageControl1);
  PageControl1->addTab(Journal_, QStringLiteral("日志"));
  PageControl1->setCurrentWidget(GridHosts_[4]);
  return PageControl1;
}

QWidget* TfrmExplorer::CreateHistoryPage() {
  const auto [Page, Layout, Bar, BarLayout] = NewBandedPanel("tsHistory", "pnHistSearch");
  auto* From = new QLabel(QStringLiteral("开始时间 从:"), Bar);
  From->setObjectName("lblHistFrom");
  auto* To = new QLabel(QStringLiteral("到"), Bar);
  To->setObjectName("lblHistTo");
  dtHistStartDate = new QDateEdit(Bar);
  dtHistStartDate->setObjectName("dtHistStartDate");
  dtHistStartTime = new QTimeEdit(QTime(0, 0, 0), Bar);
  dtHistStartTime->setObjectName("dtHistStartTime");
  dtHistEndDate = new QDateEdit(Bar);
  dtHistEndDate->setObjectName("dtHistEndDate");
  dtHistEndTime = new QTimeEdit(QTime(23, 59, 59), Bar);
  dtHistEndTime->setObjectName("dtHistEndTime");
  for (QDateEdit* Date : {dtHistStartDate, dtHistEndDate}) {
    Date->setCalendarPopup(true);
    Date->setDisplayFormat("yyyy-MM-dd");
  }
  for (QTimeEdit* Time : {dtHistStartTime, dtHistEndTime}) Time->setDisplayFormat("HH:mm:ss");
  auto* Search = new QPushButton(QStringLiteral("检索"), Bar);
  Search->setObjectName("btnHistSearch");
  Search->setProperty("Tag", kKeepCaptionTag);
  connect(Search, &QPushButton::clicked, this, &TfrmExplorer::btnHistSearchClick);
  for (QWidget* W : std::initializer_list<QWidget*>{From, dtHistStartDate, dtHistStartTime, To, dtHistEndDate,
                                                   dtHistEndTime, Search})
    BarLayout->addWidget(W);
  BarLayout->addStretch();
  GridHosts_[3] = NewGridHost(Page, "pnHistGrid");
  Layout->addWidget(GridHosts_[3], 1);
  return Page;
}

void TfrmExplorer::CreateStatusLine() {
  auto* Line = new QWidget;
  Line->setObjectName("pnStatus");
  auto* Layout = new QHBoxLayout(Line);
  Layout->setContentsMargins(4, 0, 4, 0);
  Layout->setSpacing(5);
  lblCustInfo = new QLabel(Line);
  lblCustInfo->setObjectName("lblCustInfo");
  lblCustInfo->setTextFormat(Qt::RichText);
  // The refresh button follows the summary at 5 pixels, however long the summary grows.
  auto* sButton2 = new QToolButton(Line);
  sButton2->setObjectName("sButton2");
  sButton2->setDefaultAction(actAccountRefresh);
  sButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Layout->addWidget(lblCustInfo);
  Layout->addWidget(sButton2);
  Layout->addStretch();
  statusBar()->setObjectName("StatusBar1");
  statusBar()->addWidget(Line, 1);
  for (const auto& [Key, Default] : kStatusTexts) StatusTexts_ << GlobalText(Key, Default);
  lblTradeLink_ = new QLabel;
  lblTradeLink_->setObjectName("lblTradeLink");
  lblQuoteLink_ = new QLabel;
  lblQuoteLink_->setObjectName("lblQuoteLink");
  for (QLabel* Link : {lblTradeLink_, lblQuoteLink_}) Link->setProperty("Tag", kKeepCaptionTag);
  statusBar()->addPermanentWidget(lblTradeLink_);
  statusBar()->addPermanentWidget(lblQuoteLink_);
  RefreshLinks();
}

// ---- views and events --------------------------------------------------------------------

void TfrmExplorer::CreateGrids() {
  TSYSResources* Resources = DM_.Resources.get();
  TProducts* Products = &DM_.Session->Products;
  const bool CanTrade = DM_.Session->Customer.bCanTrade == 1;

  RateGrid_ = NewGrid<TQVRateGrid>(GridHosts_[0], Resources, [&](TQVRateGrid& G) { G.SetProducts(Products); });
  BindPopup(RateGrid_, RatePopup_);

  RatePanel_ = new TQVRatePanel(QuoteStack_);
  RatePanel_->setObjectName("RatePanel");
  RatePanel_->SYSResources = Resources;
  RatePanel_->SetProducts(Products);
  RatePanel_->GroupTradable = false;
  QuoteStack_->addWidget(RatePanel_);

  const auto SymbolSelected = [this](QObject*, const std::string& Symbol) { SelectedSymbol_ = Symbol; };
  connect(RateGrid_, &TQVRateGrid::OnSymbolSelected, this, SymbolSelected);
  connect(RatePanel_, &TQVRatePanel::OnSymbolSelected, this, SymbolSelected);
  if (CanTrade) {
    const auto Trade = [this](QObject*, const std::string& Symbol, TTradeType Type) { SymbolTrade(Symbol, Type); };
    connect(RateGrid_, &TQVRateGrid::OnSymbolTrade, this, Trade);
    connect(RatePanel_, &TQVRatePanel::OnSymbolTrade, this, Trade);
  }

  BillGrid_ = NewGrid<TQVOrderGridS>(GridHosts_[1], Resources, [&](TQVOrderGridS& G) {
    G.Products = Products;
    G.SetBills(&DM_.Session->Bills, &DM_.Session->Customer);
  });
  BindPopup(BillGrid_, BillPopup_);
  connect(BillGrid_, &TQVOrderGridS::OnBillSelected, this,
          [this](QObject*, const std::string& BillId, const std::string&) { SelectedBillId_ = BillId; });
  // The grids' double-clicks trade as the suspended actions do: not while the session is not current.
  if (CanTrade) {
    connect(BillGrid_, &TQVOrderGridS::OnBillCloseTradeEvent, this, [this](QObject*, const std::string& BillId) {
      if (SessionCurrent()) OpenPositionDialog(DM_, this, BillId, false);
    });
    connect(BillGrid_, &TQVOrderGridS::OnBillStopLimit, this,
            [this](QObject*, const std::string& BillId, TTradePendType) {
              if (SessionCurrent()) OpenPositionDialog(DM_, this, BillId, true);
            });
  }

  PendGrid_ = NewGrid<TQVPendOrderGridS>(GridHosts_[2], Resources, [&](TQVPendOrderGridS& G) {
    G.Products = Products;
    G.SetBills(&DM_.Session->PendBills);
  });
  if (CanTrade)
    connect(PendGrid_, &TQVPendOrderGridS::OnBillPendViewEvent, this, [this](QObject*, const std::string& BillId) {
      if (SessionCurrent()) OpenPendingDialog(DM_, this, BillId);
    });
  HistGrid_ = NewGrid<TQVHistOrderGrid>(GridHosts_[3], Resources, [&](TQVHistOrderGrid& G) {
    G.Products = Products;
    G.SetHistorys(&DM_.Session->Historys);
  });
  AccountGrid_ = NewGrid<TQVAccountInfoGrid>(GridHosts_[4], Resources,
                                             [&](TQVAccountInfoGrid& G) { G.SetCustomer(&DM_.Session->Customer); });
  NewsGrid_ = NewGrid<TQVRSSNewsGrid>(GridHosts_[5], Resources, [&](TQVRSSNewsGrid& G) {
    G.FeedURL = TQVRSSNewsGrid::FeedURLOf(DM_.Config->NewsHost, Resources->LanguageIndex());
    G.FetchInterval = DM_.Config->NewsInterval;
  });
  BroadcastDlg_ = new TfrmBroadcastDlg(DM_, DM_.Session->Mails, this);
}

void TfrmExplorer::BindPopup(TQVColGrid* Grid, QMenu* Popup) {
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [Grid, Popup](const QPoint& At) { Popup->popup(Grid->viewport()->mapToGlobal(At)); });
}

void TfrmExplorer::BindTrading() {
  TClientTrading* Trading = DM_.Trading.get();
  connect(Trading, &TClientTrading::OnCustomerChanged, this, [this] {
    RefreshTitle();
    AccountGrid_->Refresh();
    RefreshStatus();
  });
  connect(Trading, &TClientTrading::OnProductsChanged, this, [this] {
    RateGrid_->Reload();
    RatePanel_->Reload();
  });
  connect(Trading, &TClientTrading::OnBillsChanged, this, [this] { BillGrid_->Reload(); });
  connect(Trading, &TClientTrading::OnPendBillsChanged, this, [this] { PendGrid_->Reload(); });
  connect(Trading, &TClientTrading::OnHistorysChanged, this, [this] { HistGrid_->Reload(); });
  connect(Trading, &TClientTrading::OnMailsChanged, this, [this] {
    if (DM_.Session->Mails.Count() > 0) BroadcastDlg_->ShowLatest();
  });
  // Posted, as the server's end message arrives inside a socket event: the loop ends after it.
  connect(&DM_, &TAppDM::OnServerExit, this, &TfrmExplorer::ServerExit, Qt::QueuedConnection);
  connect(Trading, &TClientTrading::OnLinkStateChanged, this,
          [this](TClientTrading::TLinkState State) { TradeLinkChanged(int(State)); });
  TIPClientX* Quotes = &DM_.TickContainer->IPClient();
  connect(Quotes, &TIPClientX::OnConnected, this, [this] { QuoteLinkChanged(true); });
  connect(Quotes, &TIPClientX::OnDisconnected, this, [this] { QuoteLinkChanged(false); });
  connect(Journal_, &TDeskJournal::OnNotice, this, &TfrmExplorer::ShowNotice);
}

void TfrmExplorer::ApplyTradeRules() {
  if (DM_.Session->Customer.bCanTrade == 0)
    for (QAction* Action : {actTrade_New, actTradePend_New, actTrade_Close, actTrade_Sell, actTrade_Buy,
                            actTrade_StopLimitDel})
      Action->setEnabled(false);
  if (DM_.Session->Params.GetBool("DisablePendBill", false)) actTradePend_New->setEnabled(false);
  actTrade_CloseALL->setVisible(false);

  const bool Funding = DM_.Session->Customer.itype != 0 && DM_.Session->Customer.bCanFund != 0;
  // Entries an account may not use are hidden rather than greyed.
  mnuFundTransfer->setVisible(Funding);
  mnuFundCustody->setVisible(Funding && !DM_.Distribution->TradeHost5B.empty());
}

void TfrmExplorer::ReadExternalPrograms() {
  Games_ = ReadGames(JoinPath({DM_.ProgramDir, "game.ini"}));
  for (int I = 0; I < kGameEntries; ++I) {
    const bool Used = I < int(Games_.size());
    mnuGame[I]->setVisible(Used);
    if (Used) mnuGame[I]->setText(Text(Games_[size_t(I)].Name));
  }
  mnuGames->menuAction()->setVisible(!Games_.empty());
}

void TfrmExplorer::RunGame(int Index) {
  if (Index >= 0 && Index < int(Games_.size())) Launch(GameTarget(Games_[size_t(Index)], DM_.ProgramDir));
}

// Every position goes at once, at the market: the trader confirms it first.
void TfrmExplorer::CloseAllClick() {
  if (!AskYesNo(this, Text(DM_.Resources->GetText("", "CloseAllConfirm", Utf8ToGbk("确定按市价平仓所有持仓订单吗?")))))
    return;
  DM_.Trading->CloseAll(DM_.Session->Customer.CustId);
}

void TfrmExplorer::RefreshTitle() {
  const TCustomerItem& Customer = DM_.Session->Customer;
  const std::string Type = Customer.itype == 0 ? DM_.Resources->GetText("", "PRACTICE", Utf8ToGbk("模拟账户"))
                                               : DM_.Resources->GetText("", "LIVE", Utf8ToGbk("真实账户"));
  setWindowTitle(QStringLiteral("%1 (%2) %3(%4)")
                     .arg(Text(DM_.Distribution->SoftName), Text(Type), Text(Customer.CustId),
                          Text(Customer.FirstName)));
}

bool TfrmExplorer::SessionCurrent() const {
  return DM_.Trading->LinkState() == TClientTrading::TLinkState::Online;
}

void TfrmExplorer::RefreshLinks() {
  static const char* const TradeColours[] = {"#5fbf6f", "#e0b040", "#ff4040"};
  const int Trade = int(DM_.Trading->LinkState());
  lblTradeLink_->setText(StatusTexts_[stTradeUp + Trade]);
  lblTradeLink_->setStyleSheet(QStringLiteral("color: %1;").arg(TradeColours[Trade]));
  QString Quote = StatusTexts_[QuoteUp_ ? stQuoteUp : stQuoteRetry];
  if (!LastQuoteTime_.isEmpty()) Quote += "  " + StatusTexts_[stLastQuote] + " " + LastQuoteTime_;
  lblQuoteLink_->setText(Quote);
  lblQuoteLink_->setStyleSheet(QuoteUp_ ? "color: #5fbf6f;" : "color: #e0b040;");
}

// The transport raises its connected event twice for one connect; only a change is an event.
void TfrmExplorer::QuoteLinkChanged(bool Up) {
  if (Up == QuoteUp_) return;
  QuoteUp_ = Up;
  if (Journal_) Journal_->Add(StatusTexts_[Up ? stQuoteBack : stQuoteLost]);
  RefreshLinks();
}

void TfrmExplorer::TradeLinkChanged(int State) {
  switch (TClientTrading::TLinkState(State)) {
    case TClientTrading::TLinkState::Online:
      Journal_->Add(StatusTexts_[stTradeBack]);
      SuspendTrading(false);
      break;
    case TClientTrading::TLinkState::Reconnecting:
      Journal_->Add(StatusTexts_[stTradeLost]);
      SuspendTrading(true);
      break;
    case TClientTrading::TLinkState::LoggedOut: {
      const QString& Line = StatusTexts_[stTradeOut];
      Journal_->Add(Line);
      SuspendTrading(true);
      // Told once: the session stays logged out through every later attempt until one succeeds.
      auto* Box = new QMessageBox(QMessageBox::Warning, windowTitle(), Line, QMessageBox::Ok, this);
      Box->setObjectName("LinkLostBox");
      Box->setAttribute(Qt::WA_DeleteOnClose);
      Box->setWindowModality(Qt::NonModal);
      Box->show();
      break;
    }
  }
  RefreshLinks();
  RefreshStatus();
}

void TfrmExplorer::SuspendTrading(bool Suspend) {
  if (!Suspend) {
    for (QAction* Action : Suspended_) Action->setEnabled(true);
    Suspended_.clear();
    btnSell->setEnabled(true);
    btnBuy->setEnabled(true);
    return;
  }
  for (QAction* Action : {actTrade_New, actTradePend_New, actTrade_Close, actTrade_StopLimitDel, actTrade_CloseALL,
                          actTrade_Sell, actTrade_Buy})
    if (Action->isEnabled()) {
      Action->setEnabled(false);
      Suspended_.push_back(Action);
    }
  btnSell->setEnabled(false);
  btnBuy->setEnabled(false);
}

void TfrmExplorer::AccountRefreshClick() {
  DM_.RefreshAccount();
  std::string Error;
  const QString Line =
      DM_.Trading->ReloadAccount(Error) ? StatusTexts_[stRefreshed] : StatusTexts_[stRefreshFailed].arg(Text(Error));
  Journal_->Add(Line);
  statusBar()->showMessage(Line, 5000);
}

// The server ends the run (the account logged in elsewhere, or the dealer closes): the trader
// reads why before the window goes.
void TfrmExplorer::ServerExit() {
  const QString& Line = StatusTexts_[stServerExit];
  Journal_->Add(Line);
  auto* Box = new QMessageBox(QMessageBox::Information, windowTitle(), Line, QMessageBox::Ok, this);
  Box->setObjectName("ServerExitBox");
  Box->setWindowModality(Qt::NonModal);
  connect(Box, &QMessageBox::finished, this, [] { QCoreApplication::exit(0); });
  QTimer::singleShot(kServerExitNoticeMs, this, [] { QCoreApplication::exit(0); });
  Box->show();
}

void TfrmExplorer::ShowNotice(const QString& Line) {
  if (!Notice_) {
    Notice_ = new QLabel(this);
    Notice_->setObjectName("lblNotice");
    Notice_->setStyleSheet(
        "background: #1f2b38; color: #f0f4f8; border: 1px solid #4a90d9; border-radius: 4px; padding: 8px;");
    NoticeTimer_ = new QTimer(this);
    NoticeTimer_->setSingleShot(true);
    connect(NoticeTimer_, &QTimer::timeout, Notice_, &QWidget::hide);
  }
  Notice_->setText(Line);
  Notice_->adjustSize();
  Notice_->move(width() - Notice_->width() - 16, height() - statusBar()->height() - Notice_->height() - 16);
  Notice_->raise();
  Notice_->show();
  NoticeTimer_->start(kNoticeMs);
}

void TfrmExplorer::RefreshStatus() {
  const QString& Format = StatusTexts_[stAccount];
  const TCustomerItem& C = DM_.Session->Customer;
  const double Risk = C.RiskRatio();
  QString Line = Format.arg(Text(C.CustId), MoneyText(C.Balance), MoneyText(C.Equity), MoneyText(C.MTMpl),
                            MoneyText(C.usblMrg), MoneyText(C.usedMrg), PercentText(Risk));
  if (Risk != 0 && Risk < DM_.Session->Params.GetInt("Account_ForceSell", 70) + 20)
    Line = "<font color=\"#FF0000\">" + Line + "</font>";
  // Figures of a session that is not current are the last known, not the present ones.
  if (!SessionCurrent()) Line = "<font color=\"#8793a0\">" + StatusTexts_[stStale] + " " + Line + "</font>";
  lblCustInfo->setText(Line);
}

void TfrmExplorer::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  RefreshStatus();
}

QString TfrmExplorer::GlobalText(const char* Key, const char* Default) const {
  return Text(DM_.Resources->GetText("", Key, Utf8ToGbk(Default)));
}

void TfrmExplorer::Timer_IdleTimer() {
  if (SellText_.isEmpty()) {
    SellText_ = GlobalText("Sell", "卖出");
    BuyText_ = GlobalText("Buy", "买入");
  }
  Timer_Idle->stop();
  DM_.RegisterObservers();
  DM_.TickContainer->AddObserver(Observer_.get());
  ObserverAdded_ = true;
  DM_.StartQuotes(true);
  DM_.Trading->SendStartCommand();
  // The dealer pushed nothing between the download and the start: a fill, a stop or a deposit
  // of that moment would otherwise stay unseen until the next push of its kind.
  std::string Unused;
  DM_.Trading->ReloadAccount(Unused);
  if (DM_.Session->Products.Count() > 0 && !ChartMng_->ActiveChart()->BarsLoaded &&
      ChartMng_->ActiveChart()->Symbol.empty()) {
    const TProductItem& First = *DM_.Session->Products.Items(0);
    OpenSymbolChart(First.Symbol);
    SetTradeButtons(First.Bid, First.Ask, First.Digit);
  }
  NewsGrid_->StartNews();
  actTrade_CloseALL->setVisible(DM_.Session->BatchCloseAll);
}

void TfrmExplorer::DoTickUpdate(TTickUpdateObserver*, const TTick& Tick) {
  const QString Now = QTime::currentTime().toString("HH:mm:ss");
  if (Now != LastQuoteTime_ || !QuoteUp_) {
    LastQuoteTime_ = Now;
    QuoteUp_ = true;
    RefreshLinks();
  }
  RateGrid_->ApplyTick(Tick);
  RatePanel_->ApplyTick(Tick);
  ChartMng_->ApplyTick(Tick);
  if (DM_.Session->Bills.Changed || DM_.Session->PendBills.Changed) {
    DM_.Session->Customer.RecalcIfChanged();
    BillGrid_->ApplyTick(Tick);
    PendGrid_->ApplyTick(Tick);
    AccountGrid_->Refresh();
    RefreshStatus();
  }
  if (!ChartSymbol_.empty() && SameTickSymbol(ChartSymbol_, TickSymbol(Tick)))
    SetTradeButtons(Tick.Bid, Tick.Ask, ChartDigits_);
}

void TfrmExplorer::SetTradeButtons(double Bid, double Ask, int Digits) {
  btnSell->setText(SellText_ + " " + PriceText(Bid, Digits));
  btnBuy->setText(BuyText_ + " " + PriceText(Ask, Digits));
}

// The side the quote board offers does not preset the dialog.
void TfrmExplorer::SymbolTrade(const std::string& Symbol, TTradeType) {
  SelectedSymbol_ = Symbol;
  if (!SessionCurrent()) return;
  OpenNewOrder(DM_, this, Symbol, false);
}

// The selected position, or the first one when none is selected.
std::string TfrmExplorer::PositionTicket() const {
  TCustBillItem* Found = nullptr;
  const TCustBills& Bills = DM_.Session->Bills;
  if (Bills.FindBill(SelectedBillId_, Found)) return SelectedBillId_;
  return Bills.Count() > 0 ? Bills.Items(0)->BillId : std::string();
}

// A pending order chosen on its tab, else the position's stop and limit.
void TfrmExplorer::StopLimitDelClick() {
  const int Row = PendGrid_->currentIndex().row();
  if (GridHosts_[2]->isVisible() && Row >= 0 && Row < PendGrid_->DataRowCount()) {
    OpenPendingDialog(DM_, this, QStringToGbk(PendGrid_->GetDataCell(TQVBillGrid::colBillId, Row)));
    return;
  }
  OpenPositionDialog(DM_, this, PositionTicket(), true);
}

// The trader sized the quote area for the quotes, not for one of their two views: switching
// views leaves it as wide as it was.
void TfrmExplorer::cmbProListTypeChange(int Index) { QuoteStack_->setCurrentIndex(Index == 1 ? 1 : 0); }

void TfrmExplorer::btnHistSearchClick() {
  const TDateTime Start = ToDateTime(dtHistStartDate->date(), dtHistStartTime->time());
  const TDateTime End = ToDateTime(dtHistEndDate->date(), dtHistEndTime->time());
  if (DM_.Trading->QueryHistoryPeriod(DM_.Session->Customer.CustId, -1, DM_.Session->Historys, Start, End)) HistGrid_->Reload();
}

void TfrmExplorer::closeEvent(QCloseEvent* Event) {
  const QString Format = Text(DM_.Resources->GetText("", "ResSigoffSysConfirmMessage", "Are you sure exit the %s ?"));
  if (AskYesNo(this, QString(Format).replace(QLatin1String("%s"), QCoreApplication::applicationName())))
    Event->accept();
  else
    Event->ignore();
}

// ---- charts ----------------------------------------------------------------------------

void TfrmExplorer::CreateCharts() {
  ChartMng_->Host = DM_.Config->TickCenter_Host;
  ChartMng_->Port = DM_.Config->TickCenter_Port;
  ChartMng_->Firewall = DM_.Config->Firewall;
  ChartMng_->TimeZone = DM_.Session->Params.ServerTimeZone();
  ChartMng_->SYSResources = DM_.Resources.get();
  ChartMng_->TickContainer = DM_.TickContainer.get();
  connect(ChartMng_, &TQVChartXMng::OnChartActiveEvent, this,
          [this](const QString& Symbol, const QString&, int) {
            ChartSymbolChanged(Symbol.toStdString());
            CheckChartPeriod();
          });
  connect(ChartMng_, &TQVChartXMng::OnSymbolShowKLineEvent, this, &TfrmExplorer::ShowBarHint);
  connect(RateGrid_, &TQVRateGrid::OnSymbolNewChart, this,
          [this](QObject*, const std::string& Symbol) { OpenSymbolChart(Symbol); });
  connect(actChart, &QAction::triggered, this, [this] {
    if (SelectedSymbol_ != "USDX" && SelectedSymbol_ != "USDCNY") OpenSymbolChart(SelectedSymbol_);
  });
  ChartMng_->Initialize();

  // The chart toolbar, in the order of CreateChartActions.
  const auto OnChart = [this](QAction* Action, auto Command) {
    connect(Action, &QAction::triggered, this, [this, Action, Command] {
      if (TfrmStockChart* Chart = ChartMng_->ActiveChart()) Command(*Chart, Action->property("Tag").toInt());
    });
  };
  OnChart(ChartTools_[0], [](TfrmStockChart& C, int) { C.SetShowCursor(true); });
  OnChart(ChartTools_[1], [](TfrmStockChart& C, int) { C.EditIndicatorList(); });
  OnChart(ChartTools_[2], [](TfrmStockChart& C, int) { C.ZoomIn(); });
  OnChart(ChartTools_[3], [](TfrmStockChart& C, int) { C.ZoomOut(); });
  for (size_t I = 4; I <= 8; ++I) OnChart(ChartTools_[I], [](TfrmStockChart& C, int Tag) { C.StartDrawing(Tag); });
  for (size_t I = 9; I <= 10; ++I) OnChart(ChartTools_[I], [](TfrmStockChart& C, int Tag) { C.SetKStyle(Tag); });
  connect(ChartTools_[11], &QAction::triggered, ChartMng_, &TQVChartXMng::ShowOptions);
  for (QAction* Action : ChartPeriods_)
    connect(Action, &QAction::triggered, this, [this, Action] { ChartMng_->SetPeriod(Action->property("Tag").toInt()); });
}

// The period buttons show the period of the chart in view, or "live" while its tick line is in
// front; the empty tab the area starts with has no period to show.
void TfrmExplorer::CheckChartPeriod() {
  const TQVChartTabSheet* Sheet = ChartMng_->Sheet(ChartMng_->currentIndex());
  if (!Sheet || Sheet->Symbol.empty()) return;
  const int Shown = Sheet->LiveShown() ? 0 : Sheet->StockChart()->Period;
  for (QAction* Action : ChartPeriods_)
    if (Action->property("Tag").toInt() == Shown) Action->setChecked(true);
}

void TfrmExplorer::OpenSymbolChart(const std::string& Symbol) {
  TProductItem* Product = nullptr;
  if (!DM_.Session->Products.Find(Symbol, Product)) return;
  ChartMng_->OpenChart(Product->sName, Product->Symbol, 30, Product->Digit, Product->DSymbol);
  // Reopening the active tab's product raises no change of tab; the buttons follow it all the same.
  ChartSymbolChanged(ChartMng_->ActiveChart()->Symbol);
  CheckChartPeriod();
}

void TfrmExplorer::ChartSymbolChanged(const std::string& Symbol) {
  TProductItem* Product = nullptr;
  if (!DM_.Session->Products.Find(Symbol, Product)) return;
  ChartSymbol_ = Product->Symbol;
  ChartDigits_ = Product->Digit;
  SetTradeButtons(Product->Bid, Product->Ask, Product->Digit);
  // The new active chart fills the hint when it paints; a tick line has no bars to show.
  lblChartKHint->clear();
}

void TfrmExplorer::ShowBarHint(QObject* Sender, const QString&, double Open, double High, double Low, double Close,
                               double Time) {
  // Only the chart in view speaks for the hint, in its own product's decimals.
  if (Sender != ChartMng_->ActiveChart()) return;
  lblChartKHint->setText(StatusTexts_[stBarHint].arg(PriceText(Open, ChartDigits_), PriceText(High, ChartDigits_),
                                                     PriceText(Low, ChartDigits_), PriceText(Close, ChartDigits_),
                                                     BarTimeText(Time)));
}
