/*
 * Hosts the desk's account views in a tab widget with the tabs at the bottom: open positions,
 * pending orders, a history page with a date search band, news, account information and the
 * journal. The constructor builds only the empty pages. CreateGrids must run afterwards to place
 * grids bound to the session's collections, and the tick, reload and refresh methods forward to
 * those grids, so they depend on CreateGrids having run. Trade requests from the grids are
 * re-emitted as OnPositionTrade and OnPendingTrade, and only for an account allowed to trade. The
 * news refresh action serves both the news grid's menu and a corner button.
 */
#include "client/desk/main/UDeskAccountTabs.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UWaitGuard.h"
#include "client/desk/grids/UQVAccountInfoGrid.h"
#include "client/desk/grids/UQVHistOrderGrid.h"
#include "client/desk/grids/UQVOrderGridS.h"
#include "client/desk/grids/UQVPendOrderGridS.h"
#include "client/desk/main/UDeskHistoryBar.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/desk/main/UDeskPanels.h"
#include "client/desk/news/UQVRSSNewsGrid.h"
#include "client/model/UClientConfig.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

// Counts days from the fixed origin in the code and adds the time as a fraction of a day. Example:
// two days after the origin, at 12:00, gives 2 + 43200000 / 86400000 = 2.5.
TDateTime ToDateTime(const QDate& Date, const QTime& Time) {
  return double(QDate(1899, 12, 30).daysTo(Date)) + Time.msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

TDeskAccountTabs::TDeskAccountTabs(TAppDM& DM, QWidget* Parent) : QTabWidget(Parent), DM_(DM) {
  setObjectName("PageControl1");
  setTabPosition(QTabWidget::South);
  // The pages are created here, and the addTab calls below fix the tab order.
  tsBills_ = NewGridHost(this, "tsBills");
  tsPendBills_ = NewGridHost(this, "tsPendBills");
  QWidget* History = CreateHistoryPage();
  tsNews_ = NewGridHost(this, "tsNews");
  tsAccount_ = NewGridHost(this, "tsAccount");
  addTab(tsBills_, QStringLiteral("持仓订单"));
  addTab(tsPendBills_, QStringLiteral("委托订单"));
  addTab(History, QStringLiteral("交易记录"));
  addTab(tsNews_, QStringLiteral("市场新闻"));
  addTab(tsAccount_, QStringLiteral("账户信息"));
  // The journal is its own tab and is also handed to the history bar in CreateGrids.
  Journal_ = new TDeskJournal(DM_, this);
  addTab(Journal_, QStringLiteral("日志"));
  CreateNewsRefresh();
  // The account tab is shown first, so the news button starts hidden.
  setCurrentWidget(tsAccount_);
}

// The feed is fetched every quarter of an hour; the trader may want the news now. One command,
// in the news grid's menu and beside the tabs while the news tab is in view.
void TDeskAccountTabs::CreateNewsRefresh() {
  actNewsRefresh_ = new QAction(QStringLiteral("刷新新闻"), this);
  actNewsRefresh_->setObjectName("actNewsRefresh");
  actNewsRefresh_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  NewsPopup_ = new QMenu(this);
  NewsPopup_->setObjectName("pmNews");
  NewsPopup_->addAction(actNewsRefresh_);
  auto* Button = new QToolButton(this);
  Button->setObjectName("btnNewsRefresh");
  Button->setDefaultAction(actNewsRefresh_);
  Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setCornerWidget(Button, Qt::BottomRightCorner);
  Button->setVisible(false);
  // The corner button shows only while the news tab is current.
  connect(this, &QTabWidget::currentChanged, Button, [this, Button] { Button->setVisible(currentWidget() == tsNews_); });
}

QWidget* TDeskAccountTabs::CreateHistoryPage() {
  auto* Page = new QWidget;
  Page->setObjectName("tsHistory");
  const TBandedPanel Panel = NewBandedPanel(Page, "pnHistSearch");
  QWidget* Bar = Panel.Band;
  auto* From = new QLabel(QStringLiteral("开始时间 从:"), Bar);
  From->setObjectName("lblHistFrom");
  auto* To = new QLabel(QStringLiteral("到"), Bar);
  To->setObjectName("lblHistTo");
  dtHistStartDate_ = new QDateEdit(Bar);
  dtHistStartDate_->setObjectName("dtHistStartDate");
  dtHistStartTime_ = new QTimeEdit(QTime(0, 0, 0), Bar);
  dtHistStartTime_->setObjectName("dtHistStartTime");
  dtHistEndDate_ = new QDateEdit(Bar);
  dtHistEndDate_->setObjectName("dtHistEndDate");
  // With an end of 23:59:59, the default search covers the whole server day.
  dtHistEndTime_ = new QTimeEdit(QTime(23, 59, 59), Bar);
  dtHistEndTime_->setObjectName("dtHistEndTime");
  // Trades carry the dealer's clock, so the search starts on the dealer's today, not ours.
  const QDate ServerToday = QDate(1899, 12, 30).addDays(qint64(std::floor(DM_.Session->Params.ServerNow())));
  for (QDateEdit* Date : {dtHistStartDate_, dtHistEndDate_}) {
    Date->setCalendarPopup(true);
    Date->setDisplayFormat("yyyy-MM-dd");
    Date->setDate(ServerToday);
  }
  for (QTimeEdit* Time : {dtHistStartTime_, dtHistEndTime_}) Time->setDisplayFormat("HH:mm:ss");
  auto* Search = new QPushButton(QStringLiteral("检索"), Bar);
  Search->setObjectName("btnHistSearch");
  connect(Search, &QPushButton::clicked, this, &TDeskAccountTabs::HistorySearchClick);
  for (QWidget* W : std::initializer_list<QWidget*>{From, dtHistStartDate_, dtHistStartTime_, To, dtHistEndDate_,
                                                   dtHistEndTime_, Search})
    Panel.BandLayout->addWidget(W);
  // The history bar adds its own widgets to the band after Search, and the stretch then keeps all
  // of them packed to the left.
  HistoryBar_ = new TDeskHistoryBar(DM_, Bar, Panel.BandLayout);
  Panel.BandLayout->addStretch();
  pnHistGrid_ = NewGridHost(Page, "pnHistGrid");
  Panel.Layout->addWidget(pnHistGrid_, 1);
  Panel.Layout->addWidget(HistoryBar_->TotalsLine());
  return Page;
}

void TDeskAccountTabs::CreateGrids(QMenu* BillPopup) {
  TSYSResources* Resources = DM_.Resources.get();
  TSessionData& Session = *DM_.Session;
  // Each grid is built on its page and then pointed at the session's collections, which must
  // outlive the grids.
  BillGrid_ = NewGrid<TQVOrderGridS>(tsBills_, Resources, [&](TQVOrderGridS& G) {
    G.Products = &Session.Products;
    G.SetBills(&Session.Bills, &Session.Customer);
  });
  BindPopup(BillGrid_, BillPopup);
  // Remembers the last selected position for PositionTicket.
  connect(BillGrid_, &TQVOrderGridS::OnBillSelected, this,
          [this](QObject*, const std::string& BillId, const std::string&) { SelectedBillId_ = BillId; });
  // Only an account that may trade has the grids' trade requests bound.
  const bool CanTrade = Session.Customer.bCanTrade == 1;
  if (CanTrade) {
    // A close request emits false, and a stop or limit request emits true, with the same bill id.
    connect(BillGrid_, &TQVOrderGridS::OnBillCloseTradeEvent, this,
            [this](QObject*, const std::string& BillId) { emit OnPositionTrade(BillId, false); });
    connect(BillGrid_, &TQVOrderGridS::OnBillStopLimit, this,
            [this](QObject*, const std::string& BillId, TTradePendType) { emit OnPositionTrade(BillId, true); });
  }

  PendGrid_ = NewGrid<TQVPendOrderGridS>(tsPendBills_, Resources, [&](TQVPendOrderGridS& G) {
    G.Products = &Session.Products;
    G.SetBills(&Session.PendBills);
  });
  if (CanTrade)
    connect(PendGrid_, &TQVPendOrderGridS::OnBillPendViewEvent, this,
            [this](QObject*, const std::string& BillId) { emit OnPendingTrade(BillId); });
  HistGrid_ = NewGrid<TQVHistOrderGrid>(pnHistGrid_, Resources, [&](TQVHistOrderGrid& G) {
    G.Products = &Session.Products;
    G.SetHistorys(&Session.Historys);
  });
  HistoryBar_->Attach(HistGrid_, Journal_);
  AccountGrid_ = NewGrid<TQVAccountInfoGrid>(tsAccount_, Resources,
                                             [&](TQVAccountInfoGrid& G) { G.SetCustomer(&Session.Customer); });
  NewsGrid_ = NewGrid<TQVRSSNewsGrid>(tsNews_, Resources, [&](TQVRSSNewsGrid& G) {
    // The feed URL depends on the news host and the language index; an empty URL disables the
    // refresh command below.
    G.FeedURL = TQVRSSNewsGrid::FeedURLOf(DM_.Config->NewsHost, Resources->LanguageIndex());
    G.FetchInterval = DM_.Config->NewsInterval;
  });
  BindPopup(NewsGrid_, NewsPopup_);
  // Without a news host there is nothing to fetch.
  actNewsRefresh_->setEnabled(!NewsGrid_->FeedURL.isEmpty());
  connect(actNewsRefresh_, &QAction::triggered, NewsGrid_, &TQVRSSNewsGrid::FetchNow);
}

void TDeskAccountTabs::StartNews() { NewsGrid_->StartNews(); }

// A tick moves position values, so the account figures are refreshed after it.
void TDeskAccountTabs::ApplyTick(const TTick& Tick) {
  BillGrid_->ApplyTick(Tick);
  AccountGrid_->Refresh();
}

void TDeskAccountTabs::ApplyPendingTick(const TTick& Tick) { PendGrid_->ApplyTick(Tick); }

void TDeskAccountTabs::ReloadBills() { BillGrid_->Reload(); }
void TDeskAccountTabs::ReloadPendBills() { PendGrid_->Reload(); }
void TDeskAccountTabs::ReloadHistorys() { HistGrid_->Reload(); }
void TDeskAccountTabs::RefreshAccount() { AccountGrid_->Refresh(); }
void TDeskAccountTabs::ShowTrailing(std::map<std::string, QString> Tips) { BillGrid_->ShowTrailing(std::move(Tips)); }

// Returns the selected position if it still exists, otherwise the first position, and empty when
// there are none. For example, after the selected bill closes, the first remaining bill is
// returned.
std::string TDeskAccountTabs::PositionTicket() const {
  TCustBillItem* Found = nullptr;
  const TCustBills& Bills = DM_.Session->Bills;
  if (Bills.FindBill(SelectedBillId_, Found)) return SelectedBillId_;
  return Bills.Count() > 0 ? Bills.Items(0)->BillId : std::string();
}

std::string TDeskAccountTabs::ChosenPendingTicket() const {
  const int Row = PendGrid_->currentIndex().row();
  // Returns empty unless the pending tab is visible and a valid data row is current.
  if (!tsPendBills_->isVisible() || Row < 0 || Row >= PendGrid_->DataRowCount()) return std::string();
  return QStringToGbk(PendGrid_->GetDataCell(TQVBillGrid::colBillId, Row));
}

void TDeskAccountTabs::HistorySearchClick() {
  const TDateTime Start = ToDateTime(dtHistStartDate_->date(), dtHistStartTime_->time());
  const TDateTime End = ToDateTime(dtHistEndDate_->date(), dtHistEndTime_->time());
  bool Found = false;
  {
    // The wait guard lasts only for the query; the grid reloads afterwards, and only when the
    // query reports that it found something.
    TWaitGuard Wait;
    Found = DM_.Trading->QueryHistoryPeriod(DM_.Session->Customer.CustId, -1, DM_.Session->Historys, Start, End);
  }
  if (Found) HistGrid_->Reload();
}
