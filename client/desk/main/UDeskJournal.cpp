#include "client/desk/main/UDeskJournal.h"

#include <QHeaderView>
#include <QTimer>
#include <cmath>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/model/URoundTo.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UMails.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/model/USYSParams.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

constexpr double kCent = 0.005;
// The closes of one liquidation follow each other at once; a pause this long ends them.
constexpr int kStopOutQuietMs = 400;

QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

QString Signed(double Value) { return (Value > 0 ? "+" : "") + MoneyText(Value); }

// The journal's words, looked up in the chosen language when the journal is made; all at once,
// so that a harvesting run asks for every one, not only for the events that happened.
enum TJournalText {
  jtTime, jtEvent, jtRejected, jtMarketFilled, jtPendingPlaced, jtPendingFilled, jtTrade,
  jtStopHit, jtLimitHit, jtForced, jtClosed, jtDeposit, jtWithdrawal, jtBroadcast, jtStopOut, jtCount
};
const char* const kJournalTexts[][2] = {
    {"TimeTitle", "时间"},
    {"EventTitle", "事件"},
    {"OrderRejected", "订单 %1 被拒绝: %2"},
    {"MarketFilled", "市价订单 %1 成交，价格 %2"},
    {"PendingPlaced", "委托订单 %1 已下达"},
    {"PendingFilled", "委托订单 %1 成交，价格 %2"},
    {"ClosedTrade", "#%1 %2 %3 手，价格 %4，盈亏 %5"},
    {"StopHit", "止损触发 %1"},
    {"LimitHit", "止盈触发 %1"},
    {"ForcedClose", "强制平仓 %1"},
    {"Closed", "平仓 %1"},
    {"Deposit", "入金 %1，余额 %2"},
    {"Withdrawal", "出金 %1，余额 %2"},
    {"Broadcast", "系统信息: %1"},
    {"StopOut", "强制平仓: 风险率 %1 时，%2 个持仓被平仓"},
};
static_assert(std::size(kJournalTexts) == jtCount, "a journal text for every TJournalText");

// How a closed trade came about, judged by where it closed against its own stop and limit.
enum class TCloseKind { Stop, Limit, Other };

TCloseKind CloseKind(const TCustHistoryItem& Trade) {
  const bool Buy = Trade.ITYPE == 1;
  const double Price = Trade.CLOSEPRICE;
  if (Trade.Stop > 0 && (Buy ? Price <= Trade.Stop : Price >= Trade.Stop)) return TCloseKind::Stop;
  if (Trade.Limit > 0 && (Buy ? Price >= Trade.Limit : Price <= Trade.Limit)) return TCloseKind::Limit;
  return TCloseKind::Other;
}

}  // namespace

TDeskJournal::TDeskJournal(TAppDM& DM, QWidget* Parent)
    : QTreeWidget(Parent),
      DM_(DM),
      Balance_(DM.Session->Customer.Balance),
      MailsSeen_(DM.Session->Mails.Count()) {
  setObjectName("JournalList");
  for (const auto& [Key, Default] : kJournalTexts)
    Texts_ << Text(DM.Resources->GetText("JournalList", Key, Utf8ToGbk(Default)));
  setColumnCount(2);
  setHeaderLabels({Texts_[jtTime], Texts_[jtEvent]});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  header()->resizeSection(0, 140);
  TClientTrading* Trading = DM.Trading.get();
  connect(Trading, &TClientTrading::OnOrderResult, this, &TDeskJournal::OrderResult);
  connect(Trading, &TClientTrading::OnHistoryAppended, this, &TDeskJournal::TradesClosed);
  connect(Trading, &TClientTrading::OnCustomerChanged, this, &TDeskJournal::AccountChanged);
  connect(Trading, &TClientTrading::OnMailsChanged, this, &TDeskJournal::MailsChanged);
  connect(Trading, &TClientTrading::OnBillsChanged, this, &TDeskJournal::RememberMargins);
  StopOutTimer_ = new QTimer(this);
  StopOutTimer_->setSingleShot(true);
  StopOutTimer_->setInterval(kStopOutQuietMs);
  connect(StopOutTimer_, &QTimer::timeout, this, &TDeskJournal::StopOutOver);
  RememberMargins();
}

// Stamped by the dealer's clock, the one every time on the desk is read by.
void TDeskJournal::Add(const QString& Line) {
  const std::string At = FormatDateTime("yyyy-mm-dd hh:nn:ss", DM_.Session->Params.ServerNow());
  auto* Item = new QTreeWidgetItem({QString::fromStdString(At), Line});
  insertTopLevelItem(0, Item);
  while (topLevelItemCount() > kMaxLines) delete takeTopLevelItem(topLevelItemCount() - 1);
}

void TDeskJournal::Notice(const QString& Line) {
  Add(Line);
  emit OnNotice(Line);
}

// A price to its product's decimals, as the grids show it; a product no longer listed keeps the
// number as it came.
QString TDeskJournal::PriceOf(const std::string& Symbol, double Price) const {
  const TProductItem* Product = DM_.Session->Products.FindItem(Symbol);
  return Product ? PriceText(Price, Product->Digit) : QString::number(Price);
}

// The lots a closed trade closed, as the grids write lots; its quantity in lot units when the
// product is no longer listed.
QString TDeskJournal::LotsOf(const TCustHistoryItem& Trade) const {
  const TProductItem* Product = DM_.Session->Products.FindItem(Trade.SYMBOL);
  return Product ? LotsText(*Product, Trade.AMOUNT) : QString::number(Trade.QTY);
}

// A close (5305) is told once, by the closed trade its push brings: that names the position, the
// lots closed and what they realised, where the result names only the closing ticket.
void TDeskJournal::OrderResult(int Code, const TOrderResult& Result) {
  const QString Ticket = "#" + Text(Result.BillId);
  if (!Result.Succeeded()) {
    Add(Texts_[jtRejected].arg(Ticket, Text(DM_.Trading->TextById(Result.MsgId, MsgOrderUnknown))));
    return;
  }
  TCustBillItem* Bill = nullptr;
  const bool Known = DM_.Session->Bills.FindBill(Result.BillId, Bill) || DM_.Session->PendBills.FindBill(Result.BillId, Bill);
  const QString Price = Known ? PriceOf(Bill->Symbol, Result.Price) : QString::number(Result.Price);
  switch (Code) {
    case 5302: Notice(Texts_[jtMarketFilled].arg(Ticket, Price)); break;
    case 5303: Add(Texts_[jtPendingPlaced].arg(Ticket)); break;
    case 5306: Notice(Texts_[jtPendingFilled].arg(Ticket, Price)); break;
    default: break;
  }
}

void TDeskJournal::RememberMargins() {
  const TCustBills& Bills = DM_.Session->Bills;
  for (int I = 0; I < Bills.Count(); ++I) Margins_[Bills.Items(I)->BillId] = Bills.Items(I)->usedMrg;
}

// The account's margin level at the moment of a close, as the dealer saw it: the closed trade at
// its close price beside the positions still open. The close is pushed after its position has
// left the list and before the account record that books it.
double TDeskJournal::LevelAtClose(const TCustHistoryItem& Trade) const {
  const TSessionData& S = *DM_.Session;
  const auto Margin = Margins_.find(Trade.OPENBILLID);
  double Used = Margin == Margins_.end() ? 0 : Margin->second;
  double Floating = Trade.Netpl;
  for (int I = 0; I < S.Bills.Count(); ++I) {
    const TCustBillItem& B = *S.Bills.Items(I);
    Floating += RoundTo(B.MTMpl, 2) + RoundTo(B.Prms, 2) + RoundTo(B.Comm, 2);
    Used += B.usedMrg;
  }
  if (Used <= 0) return 0;
  return RoundTo(RoundTo(S.Customer.Balance + Floating - S.Customer.MC, 2) / Used * 100, 2);
}

// A close that is neither the position's stop nor its limit, at a margin level below the
// forced-sale level, is the dealer's liquidation, not the trader's close; the closes that follow
// it at once belong to the same liquidation. The trader's own close is a notice, and told here
// only.
void TDeskJournal::TradesClosed(int First) {
  const TSessionData& S = *DM_.Session;
  const double ForceSell = S.Params.GetInt("Account_ForceSell", 70);
  for (int I = First; I < S.Historys.Count(); ++I) {
    const TCustHistoryItem& Trade = *S.Historys.Items(I);
    bool Forced = StopOutTimer_->isActive();
    if (!Forced && CloseKind(Trade) == TCloseKind::Other) {
      const double Level = LevelAtClose(Trade);
      Forced = Level != 0 && Level < ForceSell;
      if (Forced) StopOutLevel_ = Level;
    }
    Margins_.erase(Trade.OPENBILLID);
    ClosedSinceAccount_ += Trade.Netpl;
    const QString What = Texts_[jtTrade].arg(Text(Trade.OPENBILLID), Text(Trade.SYMBOL), LotsOf(Trade),
                                             PriceOf(Trade.SYMBOL, Trade.CLOSEPRICE), Signed(Trade.Netpl));
    switch (CloseKind(Trade)) {
      case TCloseKind::Stop: Notice(Texts_[jtStopHit].arg(What)); break;
      case TCloseKind::Limit: Notice(Texts_[jtLimitHit].arg(What)); break;
      case TCloseKind::Other:
        if (Forced) {
          Add(Texts_[jtForced].arg(What));
          ++StopOutCloses_;
          StopOutTimer_->start();
        } else {
          Notice(Texts_[jtClosed].arg(What));
        }
    }
  }
}

void TDeskJournal::StopOutOver() {
  Notice(Texts_[jtStopOut].arg(PercentText(StopOutLevel_)).arg(StopOutCloses_));
  StopOutCloses_ = 0;
  emit OnStopOut();
}

void TDeskJournal::AccountChanged() {
  const double Balance = DM_.Session->Customer.Balance;
  const double Moved = Balance - Balance_ - ClosedSinceAccount_;
  if (std::fabs(Moved) >= kCent)
    Add(Texts_[Moved > 0 ? jtDeposit : jtWithdrawal].arg(Signed(Moved), MoneyText(Balance)));
  Balance_ = Balance;
  ClosedSinceAccount_ = 0;
}

void TDeskJournal::MailsChanged() {
  const TMails& Mails = DM_.Session->Mails;
  for (int I = MailsSeen_; I < Mails.Count(); ++I)
    Add(Texts_[jtBroadcast].arg(Text(Mails.Items(I)->subject)));
  MailsSeen_ = Mails.Count();
}
