/*
 * Keeps trailing stops for positions and moves each position's stop on the dealer as the price
 * goes its way. The stops themselves, a ticket and a distance in points each, live in the shared
 * trading file's settings. Runs_ holds per-ticket run state: the last level accepted from here,
 * when a move was last sent, whether one is in flight, and whether a refusal was already
 * journaled. Ticks call Consider for every stop on the tick's symbol. Consider checks DueLevel,
 * spaces sends per position and queues Move, which sends the stop and then reconsiders.
 */
#include "client/desk/main/UDeskTrailing.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/desk/main/UDeskTradingFile.h"
#include "client/desk/orders/UOrderSend.h"
#include "client/desk/orders/UfrmTrailingStop.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/model/UTick.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"
#include "client/session/UTrailingLevel.h"

namespace {

// The dealer is asked to move one position's stop at most this often.
constexpr qint64 kSpacingMs = 1000;

// Looked up all at once, so that a harvesting run asks for every one.
enum TTrailingText { ttSet, ttRemoved, ttEnded, ttRefused, ttFull, ttTip, ttCount };
// Rows match TTrailingText in order. The %n markers are filled with QString::arg where each text
// is used.
const char* const kTrailingTexts[][2] = {
    {"Set", "移动止损 #%1 已设置: 距离 %2 点"},
    {"Removed", "移动止损 #%1 已取消"},
    {"Ended", "移动止损 #%1 已结束: 持仓已平仓"},
    {"Refused", "移动止损 #%1 未能把止损移到 %2: %3"},
    {"Full", "移动止损 #%1 未设置: 最多可设 %2 个"},
    {"Tip", "移动止损 %1 点，由本终端执行: 终端关闭时止损不会移动。"},
};
static_assert(std::size(kTrailingTexts) == ttCount, "a text for every TTrailingText");

QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

}  // namespace

TDeskTrailing::TDeskTrailing(TAppDM& DM, TDeskTradingFile& File, TDeskJournal& Journal, QWidget* Window)
    : QObject(Window), DM_(DM), File_(File), Journal_(Journal), Window_(Window) {
  for (const auto& [Key, Default] : kTrailingTexts)
    Texts_ << Text(DM.Resources->GetText("TrailingStop", Key, Utf8ToGbk(Default)));
  actTrailingStop_ = new QAction(QStringLiteral("移动止损..."), Window);
  actTrailingStop_->setObjectName("actTrailingStop");
  actTrailingStopOff_ = new QAction(QStringLiteral("取消移动止损"), Window);
  actTrailingStopOff_->setObjectName("actTrailingStopOff");
  connect(actTrailingStop_, &QAction::triggered, this, &TDeskTrailing::SetClick);
  // Until AddToMenu sets a chooser, the ticket passed to Remove is empty.
  connect(actTrailingStopOff_, &QAction::triggered, this, [this] { Remove(Chosen_ ? Chosen_() : std::string()); });
  // One shared single-shot timer serves every position held back by spacing. When it fires, all
  // stops are reconsidered.
  Retry_ = new QTimer(this);
  Retry_->setSingleShot(true);
  connect(Retry_, &QTimer::timeout, this, &TDeskTrailing::ConsiderAll);
  // Clock_ is the base of every SentAtMs, counted from construction.
  Clock_.start();
  connect(DM.Trading.get(), &TClientTrading::OnBillsChanged, this, &TDeskTrailing::BillsChanged);
  // Positions closed while the terminal was not running trail no more.
  BillsChanged();
}

void TDeskTrailing::AddToMenu(QMenu* Menu, std::function<std::string()> Chosen) {
  Chosen_ = std::move(Chosen);
  Menu->addSeparator();
  Menu->addActions({actTrailingStop_, actTrailingStopOff_});
  // Enabled states are recomputed each time the menu opens, because the chosen position changes
  // without any signal reaching this object.
  connect(Menu, &QMenu::aboutToShow, this, &TDeskTrailing::RefreshCommands);
  RefreshCommands();
}

void TDeskTrailing::SetSessionCurrent(bool Current) {
  SessionCurrent_ = Current;
  RefreshCommands();
}

// As the other commands of the position menu: only an account that may trade, only while its
// session is current.
void TDeskTrailing::RefreshCommands() {
  const std::string BillId = Chosen_ ? Chosen_() : std::string();
  const bool Trading = SessionCurrent_ && DM_.Session->Customer.bCanTrade == 1;
  actTrailingStop_->setEnabled(Trading && !BillId.empty());
  // Cancelling is offered only for a ticket that already has a trailing stop.
  actTrailingStopOff_->setEnabled(Trading && File_.Settings().FindTrailing(BillId) != nullptr);
}

std::map<std::string, QString> TDeskTrailing::Tips() const {
  std::map<std::string, QString> Tips;
  // One tip per ticket, filled with its distance in points, which the tabs show on the positions
  // grid.
  for (const TTrailingStop& Stop : File_.Settings().TrailingStops) Tips[Stop.BillId] = Texts_[ttTip].arg(Stop.Points);
  return Tips;
}

void TDeskTrailing::SetClick() {
  const std::string BillId = Chosen_ ? Chosen_() : std::string();
  if (BillId.empty()) return;
  const TTrailingStop* Now = File_.Settings().FindTrailing(BillId);
  // Points is passed to the dialog and then to Set. It starts at 0 for a new stop and at the
  // current distance for an existing one.
  int Points = Now ? Now->Points : 0;
  TfrmTrailingStop Dialog(DM_, Window_);
  if (Dialog.Edit(BillId, Points)) Set(BillId, Points);
}

void TDeskTrailing::Set(const std::string& BillId, int Points) {
  const QString Ticket = Text(BillId);
  if (!File_.Settings().SetTrailing(BillId, Points)) {
    // A refusal is journaled with TTradingSettings::MaxTrailingStops, and nothing is saved.
    Journal_.Add(Texts_[ttFull].arg(Ticket).arg(TTradingSettings::MaxTrailingStops));
    return;
  }
  File_.Save();
  // Runs_[] creates the run if none exists. Clearing RefusalTold lets the new distance's first
  // refusal be journaled.
  Runs_[BillId].RefusalTold = false;
  Journal_.Add(Texts_[ttSet].arg(Ticket).arg(Points));
  RefreshCommands();
  emit OnChanged();
  // Tries a move at once rather than waiting for the next tick.
  Consider(BillId);
}

void TDeskTrailing::Remove(const std::string& BillId) {
  if (!File_.Settings().RemoveTrailing(BillId)) return;
  // Dropping the run also drops a Busy flag. A Move still waiting finds no run afterwards and
  // stops.
  Runs_.erase(BillId);
  File_.Save();
  Journal_.Add(Texts_[ttRemoved].arg(Text(BillId)));
  RefreshCommands();
  emit OnChanged();
}

void TDeskTrailing::BillsChanged() {
  TCustBills& Bills = DM_.Session->Bills;
  // Tickets are collected first, because RemoveTrailing changes the list being walked.
  std::vector<std::string> Closed;
  for (const TTrailingStop& Stop : File_.Settings().TrailingStops) {
    TCustBillItem* Position = nullptr;
    if (!Bills.FindBill(Stop.BillId, Position)) Closed.push_back(Stop.BillId);
  }
  // Nothing is saved or signalled while every stop's position still exists.
  if (Closed.empty()) return;
  for (const std::string& BillId : Closed) {
    File_.Settings().RemoveTrailing(BillId);
    Runs_.erase(BillId);
    Journal_.Add(Texts_[ttEnded].arg(Text(BillId)));
  }
  File_.Save();
  emit OnChanged();
}

void TDeskTrailing::ApplyTick(const TTick& Tick) {
  const std::string_view Symbol = TickSymbol(Tick);
  for (const TTrailingStop& Stop : File_.Settings().TrailingStops) {
    TCustBillItem* Position = nullptr;
    if (DM_.Session->Bills.FindBill(Stop.BillId, Position) && SameTickSymbol(Position->Symbol, Symbol))
      Consider(Stop.BillId);
  }
}

// Measured against the position's stop and the last one accepted from here, whichever is
// tighter: the dealer's push of a moved stop may come after its answer.
bool TDeskTrailing::DueLevel(const std::string& BillId, double& Level) const {
  // Returns false when the stop or position is gone or the product is unknown. Level is meaningful
  // only when the result is true.
  const TTrailingStop* Stop = File_.Settings().FindTrailing(BillId);
  TCustBillItem* Position = nullptr;
  if (!Stop || !DM_.Session->Bills.FindBill(BillId, Position)) return false;
  const TProductItem* Product = DM_.Session->Products.FindItem(Position->Symbol);
  if (!Product) return false;
  Level = TrailingLevel(*Product, Position->itype, Stop->Points);
  const auto Run = Runs_.find(BillId);
  // Without a run, the last level accepted from here counts as 0.
  const double Moved = Run == Runs_.end() ? 0 : Run->second.Moved;
  return TightensStop(Position->itype, Level, Position->Stop, Product->Digit) &&
         TightensStop(Position->itype, Level, Moved, Product->Digit);
}

// The move itself is queued: it waits for the dealer's answer, turning the event loop, and must
// not do so inside the quote store's delivery of a tick.
void TDeskTrailing::Consider(const std::string& BillId) {
  TRun& Run = Runs_[BillId];
  double Level = 0;
  // A move already queued or awaiting the dealer blocks another for the same ticket.
  if (Run.Busy || !DueLevel(BillId, Level)) return;
  const qint64 Since = Clock_.elapsed() - Run.SentAtMs;
  // A negative SentAtMs means nothing was sent yet, so no spacing applies. For example, sent at
  // 4200 ms and considered at 4700 ms, Since is 500, so the timer is set for 500 ms unless it
  // already fires sooner.
  if (Run.SentAtMs >= 0 && Since < kSpacingMs) {
    const int Wait = int(kSpacingMs - Since);
    if (!Retry_->isActive() || Retry_->remainingTime() > Wait) Retry_->start(Wait);
    return;
  }
  // Busy stays set until Move finishes, so ticks in between are ignored for this ticket.
  Run.Busy = true;
  QTimer::singleShot(0, this, [this, BillId] { Move(BillId); });
}

void TDeskTrailing::ConsiderAll() {
  std::vector<std::string> Tickets;
  for (const TTrailingStop& Stop : File_.Settings().TrailingStops) Tickets.push_back(Stop.BillId);
  for (const std::string& BillId : Tickets) Consider(BillId);
}

void TDeskTrailing::Move(const std::string& BillId) {
  auto Run = Runs_.find(BillId);
  if (Run == Runs_.end()) return;
  double Level = 0;
  TCustBillItem* Position = nullptr;
  // Checked again at run time: the link, the level and the position may have changed since
  // Consider queued the move.
  const bool Current = DM_.Trading->LinkState() == TClientTrading::TLinkState::Online;
  if (!Current || !DueLevel(BillId, Level) || !DM_.Session->Bills.FindBill(BillId, Position)) {
    Run->second.Busy = false;
    return;
  }
  // Stamped before the send, so spacing counts from the request, not from the answer.
  Run->second.SentAtMs = Clock_.elapsed();
  const TProductItem* Product = DM_.Session->Products.FindItem(Position->Symbol);
  const QString LevelText = Product ? PriceText(Level, Product->Digit) : QString::number(Level);
  std::string ErrorText;
  const QPointer<TDeskTrailing> Self(this);
  // The position's limit is sent unchanged; only the stop moves.
  const bool Moved = SendStopLimit(*DM_.Trading, *Position, Level, Position->Limit, ErrorText);
  // The wait may have closed the window, removed the trailing stop or closed the position.
  if (!Self) return;
  // Looked up again, because Runs_ may have changed during the wait.
  Run = Runs_.find(BillId);
  if (Run == Runs_.end()) return;
  Run->second.Busy = false;
  if (Moved) {
    Run->second.Moved = Level;
    Run->second.RefusalTold = false;
  } else if (!Run->second.RefusalTold) {
    Journal_.Add(Texts_[ttRefused].arg(Text(BillId), LevelText, Text(ErrorText)));
    Run->second.RefusalTold = true;
  }
  // The market may have moved on while the answer was awaited.
  Consider(BillId);
}
