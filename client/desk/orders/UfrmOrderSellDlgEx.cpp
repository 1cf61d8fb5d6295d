/*
 * Drives the dialog of one open position, held only by its ticket in BillId_ and looked up again
 * through Bill() each time it is needed. Open finds the bill, and Fill copies it into both pages;
 * each tick then refreshes the closing price and the floating profit. A close builds CloseOrder_
 * as an opposite-side "CT" order that refers to the position's ticket and sends it. The result
 * pages then show waiting until DoOrderResult turns them to done or failed. A level change checks
 * both levels against the product's bounds and sends them at once, accepting the dialog on
 * success.
 */
#include "client/desk/orders/UfrmOrderSellDlgEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/base/UWaitGuard.h"
#include "client/desk/orders/UBigPricePanel.h"
#include "client/desk/orders/UOrderDlgParts.h"
#include "client/desk/orders/UOrderSend.h"
#include "client/desk/orders/UQtyBox.h"
#include "client/desk/orders/UStopLimitRow.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UMessageIds.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"
#include "client/session/UClientTrading.h"

namespace {

QString U(const char* Utf8) { return QString::fromUtf8(Utf8); }

}  // namespace

// CloseOrder_ is made here, so CloseClick and ResultSentence always have a record to write to or
// read, even before any close is sent.
TfrmOrderSellDlgEx::TfrmOrderSellDlgEx(TAppDM& AppDM, QWidget* Parent)
    : TfrmBaseDlgEx(AppDM, Parent),
      Words_(OrderWords(Resources())),
      Pages_(this),
      CloseOrder_(std::make_unique<TCustBillItem>()) {
  setObjectName("frmOrderSellDlgEx");
  ClosePage_ = CreateClosePage();
  ModifyPage_ = CreateModifyPage();
  Pages_.AddResultPages({"AdvGlowButton3", "Label11", "AdvGlowButton1", "错误", "Label26", "AdvGlowButton2"},
                        Words_[owLeaveWaiting]);

  FormCreate();
  StartTicks();
  // Index 0 is the sell entry and 1 the buy entry; Fill maps itype 0 to index 0 and every other
  // itype to 1, and ShowClosingPrice and ProposeLevel read that index back as the side.
  for (QComboBox* Side : {CloseSide_, ModifySide_})
    Side->addItems({GbkToQString(GetText("Sell", "")), GbkToQString(GetText("Buy", ""))});
}

TfrmOrderSellDlgEx::~TfrmOrderSellDlgEx() = default;

QWidget* TfrmOrderSellDlgEx::CreateClosePage() {
  auto* Page = new QWidget(Pages_.Control());
  Page->setObjectName("tbsCT");
  auto* Grid = new QGridLayout(Page);
  CloseAccount_ = NewLabel(Page, "Label5");
  CloseQty_ = std::make_unique<TQtyBox>(Page, "cmbQty", "edtAmount");
  CloseSide_ = new QComboBox(Page);
  CloseSide_->setObjectName("cmbBS");
  // The side only shows the position's side; it is never chosen here.
  CloseSide_->setEnabled(false);
  CloseOpenPrice_ = NewReadOnlyEdit(Page, "sEdit5");
  Profit_ = NewReadOnlyEdit(Page, "sEdit1");
  CloseTicket_ = NewReadOnlyEdit(Page, "sEdit2");
  ClosePrice_ = new TBigPricePanel(Page, {"sPanel3", "AdvPanel2", "Label10", "Label15"}, U("平仓价"));
  int Row = 0;
  Grid->addWidget(NewLabel(Page, "Label2", U("账户:")), Row, 0);
  Grid->addWidget(CloseAccount_, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label6", U("订单号:")), Row, 2);
  Grid->addWidget(CloseTicket_, Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label3", U("平仓数量：")), Row, 0);
  Grid->addWidget(CloseQty_->List(), Row, 1);
  Grid->addWidget(NewLabel(Page, "Label4", U("合约数：")), Row, 2);
  Grid->addWidget(CloseQty_->Amount(), Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label7", U("类型：")), Row, 0);
  Grid->addWidget(CloseSide_, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label8", U("开仓价:")), Row, 2);
  Grid->addWidget(CloseOpenPrice_, Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label9", U("浮动盈亏:")), Row, 0);
  Grid->addWidget(Profit_, Row++, 1);
  Grid->addWidget(ClosePrice_, Row, 0, 1, 4);
  connect(ClosePrice_, &TBigPricePanel::clicked, this, &TfrmOrderSellDlgEx::CloseClick);
  // Each change of the lots chosen rewrites the amount and the profit.
  connect(CloseQty_->List(), &QComboBox::currentIndexChanged, this, &TfrmOrderSellDlgEx::QtyChange);
  Pages_.AddEntryPage(Page, "市价平仓");
  return Page;
}

QWidget* TfrmOrderSellDlgEx::CreateModifyPage() {
  auto* Page = new QWidget(Pages_.Control());
  Page->setObjectName("tbsUpdate");
  auto* Grid = new QGridLayout(Page);
  ModifyAccount_ = NewLabel(Page, "Label23");
  ClosingPrice_ = NewLabel(Page, "lblTickCaption");
  ModifyTicket_ = NewReadOnlyEdit(Page, "sEdit3");
  ModifySide_ = new QComboBox(Page);
  ModifySide_->setObjectName("cmbBS2");
  ModifySide_->setEnabled(false);
  ModifyOpenPrice_ = NewReadOnlyEdit(Page, "sEdit4");
  ModifyQty_ = new QComboBox(Page);
  ModifyQty_->setObjectName("cmbQty2");
  ModifyQty_->setEnabled(false);
  StopRow_ = std::make_unique<TStopLimitRow>(Page, "chbStop", "止损", "edtStop", "edtStopHint");
  LimitRow_ = std::make_unique<TStopLimitRow>(Page, "chbLimit", "止盈", "edtLimit", "edtLimitHint");
  FaultLine_ = NewFaultLine(Page, "lblLevelFault");
  auto* SubmitButton = new QPushButton(U("提交"), Page);
  SubmitButton->setObjectName("AdvGlowButton4");
  auto* CancelButton = new QPushButton(U("取消"), Page);
  CancelButton->setObjectName("AdvGlowButton6");
  int Row = 0;
  Grid->addWidget(NewLabel(Page, "Label12", U("账户:")), Row, 0);
  Grid->addWidget(ModifyAccount_, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label13", U("平仓价:")), Row, 2);
  Grid->addWidget(ClosingPrice_, Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label14", U("订单号:")), Row, 0);
  Grid->addWidget(ModifyTicket_, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label17", U("类型：")), Row, 2);
  Grid->addWidget(ModifySide_, Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label18", U("开仓价:")), Row, 0);
  Grid->addWidget(ModifyOpenPrice_, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label19", U("数量：")), Row, 2);
  Grid->addWidget(ModifyQty_, Row++, 3);
  StopRow_->AddTo(Grid, Row++, 2);
  LimitRow_->AddTo(Grid, Row++, 2);
  Grid->addWidget(FaultLine_, Row++, 0, 1, 4);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(SubmitButton);
  Buttons->addWidget(CancelButton);
  Grid->addLayout(Buttons, Row, 0, 1, 4);
  // toggled fires on ticking and on unticking alike; ProposeLevel returns at once unless the row
  // is asked for and still empty.
  connect(StopRow_->Check(), &QCheckBox::toggled, this, [this] { ProposeLevel(*StopRow_, true); });
  connect(LimitRow_->Check(), &QCheckBox::toggled, this, [this] { ProposeLevel(*LimitRow_, false); });
  // These fire on every edit, but RecheckLevels does nothing until a submit has been refused.
  StopRow_->WhenChanged(this, [this] { RecheckLevels(); });
  LimitRow_->WhenChanged(this, [this] { RecheckLevels(); });
  connect(SubmitButton, &QPushButton::clicked, this, &TfrmOrderSellDlgEx::SubmitClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  Pages_.AddEntryPage(Page, "委托平仓");
  return Page;
}

bool TfrmOrderSellDlgEx::ShowClose(const std::string& Id) { return Open(Id, false) && exec() == QDialog::Accepted; }

bool TfrmOrderSellDlgEx::ShowModify(const std::string& Id) { return Open(Id, true) && exec() == QDialog::Accepted; }

bool TfrmOrderSellDlgEx::Open(const std::string& Id, bool Modify) {
  // Without a trading session the dialog receives no results, and CloseClick then fails before
  // sending.
  if (Trading()) Trading()->OrderResultReceiver = this;
  setWindowTitle(QStringLiteral("Order # %1").arg(GbkToQString(Id)));
  BillId_ = Id;
  const TCustBillItem* Position = Bill();
  if (!Position) return false;
  Fill(*Position);
  Pages_.ShowEntry(Modify ? ModifyPage_ : ClosePage_);
  return true;
}

void TfrmOrderSellDlgEx::PresetLevel(bool Stop, double Price) { (Stop ? StopRow_ : LimitRow_)->ShowLevel(Price); }

TCustBillItem* TfrmOrderSellDlgEx::Bill() const {
  TCustBillItem* Found = nullptr;
  // The pointer is good only while the list keeps that record, so callers fetch it again rather
  // than keep it.
  return AppDM().Session->Bills.FindBill(BillId_, Found) ? Found : nullptr;
}

TProductItem* TfrmOrderSellDlgEx::Product() const { return Products() ? Products()->FindItem(Symbol_) : nullptr; }

// 0 when there is no customer; the quantity choices and the initial index are then worked out with
// a zero factor.
double TfrmOrderSellDlgEx::LotFactor() const { return Customer() ? Customer()->LotFactor() : 0; }

void TfrmOrderSellDlgEx::Fill(const TCustBillItem& Position) {
  // Symbol_ is set first because Product() looks it up.
  Symbol_ = Position.Symbol;
  const TProductItem* P = Product();
  if (P) {
    Pages_.SetTitle(GbkToQString(P->sName));
    StopRow_->SetDigits(P->Digit, 1.0);
    LimitRow_->SetDigits(P->Digit, 1.0);
    // The hint is pips times dUnit in price: e.g. StopPips 30 with dUnit 0.0001 gives a distance
    // of 0.003 from the market.
    StopRow_->SetHint(DistanceHint(Words_[owFromMarket], P->StopPips * P->dUnit, P->Digit));
    LimitRow_->SetHint(DistanceHint(Words_[owFromMarket], P->LimitPips * P->dUnit, P->Digit));
  }
  // Prices are written with 4 digits when the product is not found.
  const int Digit = P ? P->Digit : 4;
  CloseAccount_->setText(GbkToQString(Position.CustId));
  ModifyAccount_->setText(CloseAccount_->text());
  CloseTicket_->setText(GbkToQString(Position.BillId));
  ModifyTicket_->setText(CloseTicket_->text());
  CloseSide_->setCurrentIndex(Position.itype == 0 ? 0 : 1);
  ModifySide_->setCurrentIndex(CloseSide_->currentIndex());
  // Lots still open: e.g. Qty 10 with CloseQty 3 leaves 7, which goes to QtyChoices and, times
  // LotFactor, picks the entry first selected.
  const int Open = Position.Qty - Position.CloseQty;
  const std::string QtyList = AppDM().Session->Company.QtyList;
  const std::vector<TQtyChoice> Choices = QtyChoices(QtyList, LotFactor(), Open);
  const int Index = IndexOfLots(Choices, LotFactor(), Open * LotFactor());
  CloseQty_->Fill(Choices, Index);
  // The modify page's lots list gets the same choices and entry, but stays disabled.
  FillQtyCombo(ModifyQty_, Choices, Index);
  // The amount first shown is the position's remaining amount, not one worked out from the lots.
  CloseQty_->ShowAmount(Position.Amount - Position.CloseAmount);
  ShowProfit();
  ModifyOpenPrice_->setText(PriceText(Position.OpenPrice, Digit));
  CloseOpenPrice_->setText(ModifyOpenPrice_->text());
  StopRow_->ShowLevel(Position.Stop);
  LimitRow_->ShowLevel(Position.Limit);
  // The panel's title colour follows itype: one gradient for 1, the other for any other value.
  ClosePrice_->SetTitleStyle(Position.itype == 1
                                 ? "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(74,185,2), "
                                   "stop:1 rgb(61,149,3)); color: white; font-weight: bold;"
                                 : "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(255,11,0), "
                                   "stop:1 rgb(203,33,78)); color: white; font-weight: bold;");
  // This comes after CloseSide_ is set, because it reads the side from there.
  ShowClosingPrice();
}

void TfrmOrderSellDlgEx::ShowClosingPrice() {
  const TProductItem* P = Product();
  if (!P) return;
  const bool Buy = CloseSide_->currentIndex() == 1;
  // Both the modify page's label and the big panel of the close page show this one price.
  const double Price = P->PriceBySide(Buy);
  ClosingPrice_->setText(PriceText(Price, P->Digit, false, true));
  ClosePrice_->ShowPrice(Price, P->Digit);
}

void TfrmOrderSellDlgEx::ShowProfit() {
  // Bill() is called under the lock on Bills, and the record it returns is used only while the
  // lock is held.
  TListLock Lock(AppDM().Session->Bills);
  const TCustBillItem* Position = Bill();
  const TProductItem* P = Product();
  // Nothing is written when either record is gone, so the last profit stays on show.
  if (Position && P) Profit_->setText(MoneyText(TCustBills::CloseProfit(*Position, *P, CloseQty_->Units())));
}

// The sender and tick are not read; the quotes come from the product list as it is now.
void TfrmOrderSellDlgEx::DoTick(QObject*, const TTick&) {
  ShowClosingPrice();
  ShowProfit();
}

// The amount the close will carry: lots times DAmount in floating point could fall a unit short.
void TfrmOrderSellDlgEx::QtyChange() {
  if (const TCustBillItem* Position = Bill())
    CloseQty_->ShowAmount(int64_t(CloseQty_->Units()) * Position->UnitSize);
  ShowProfit();
}

void TfrmOrderSellDlgEx::ProposeLevel(TStopLimitRow& Row, bool Stop) {
  const TProductItem* P = Product();
  // Only a row that was just asked for and still holds 0 gets a proposal; a row that already has a
  // level keeps it.
  if (!Row.Asked() || !P || Row.Value() != 0) return;
  // The pips are scaled by 10 to the power -Digit: e.g. StopPips 30 at 5 digits gives 0.0003.
  const double Distance = (Stop ? P->StopPips : P->LimitPips) * std::pow(10.0, -P->Digit);
  // A buy closes at the bid, with its stop below and its limit above; a sell at the ask, the
  // other way round.
  const bool Buy = CloseSide_->currentIndex() == 1;
  const double Market = Buy ? P->Bid : P->Ask;
  // Buy == Stop picks a level below the market, which is a buy's stop or a sell's limit: e.g. for
  // a buy at Bid 1.2000 with distance 0.0030, the stop is 1.1970 and the limit 1.2030.
  Row.SetValue(Buy == Stop ? Market - Distance : Market + Distance);
}

void TfrmOrderSellDlgEx::ShowFailure(const std::string& Text) { Pages_.ShowFailed(GbkToQString(Text)); }

void TfrmOrderSellDlgEx::CloseClick() {
  const TCustBillItem* Position = Bill();
  if (!Position || !Trading()) {
    // With no trading session the failed page shows an empty text.
    ShowFailure(Trading() ? Trading()->TextById(MsgPositionClosed) : std::string());
    return;
  }
  // CloseOrder_ starts as a copy of the position, and the lines below turn it into the opposite
  // order for the lots chosen.
  CloseOrder_->Assign(*Position);
  // Closed_ keeps the position as it was before sending, because the done sentence needs its side,
  // amount and open price even after a push has removed the record.
  Closed_ = std::make_unique<TCustBillItem>();
  Closed_->Assign(*Position);
  // The copy keeps neither the id nor the ticket of the position; RefBillId carries the ticket
  // instead.
  CloseOrder_->FId = 0;
  CloseOrder_->BillId.clear();
  CloseOrder_->stype = "CT";
  CloseOrder_->itype = Position->itype == 0 ? 1 : 0;
  CloseOrder_->Qty = CloseQty_->Units();
  CloseOrder_->CloseQty = 0;
  // The amount follows the lots chosen: e.g. 2 lots of UnitSize 1000 give 2000, and none of it
  // counts as closed.
  CloseOrder_->Amount = CloseOrder_->Qty * CloseOrder_->UnitSize;
  CloseOrder_->CloseAmount = 0;
  CloseOrder_->RefBillId = Position->BillId;
  std::string ErrorText;
  bool Sent = false;
  {
    // With the link down the send connects first, and that wait turns the event loop.
    TWaitGuard Wait;
    Sent = Trading()->CloseOrder(*CloseOrder_, ErrorText);
  }
  // After a send the outcome arrives later through DoOrderResult, and until then reject is
  // ignored.
  if (Sent)
    Pages_.ShowWaiting();
  else
    ShowFailure(ErrorText);
}

bool TfrmOrderSellDlgEx::ValidLevels(const TCustBillItem& Position) {
  // Alarms and the fault line are cleared first, so a check that passes leaves nothing marked.
  StopRow_->SetAlarm(false);
  LimitRow_->SetAlarm(false);
  FaultLine_->clear();
  const TProductItem* P = Product();
  // Without the product no bound is known, so the levels pass.
  if (!P) return true;
  const bool Sell = Position.itype == 0;
  // The stop is checked before the limit, and only the first rule broken is shown.
  for (const bool Stop : {true, false}) {
    TOrderBound Bound;
    // StopLimitBound returns the bound price and sets AtLeast, which says whether the level must
    // be at or above it, or at or below it.
    Bound.Price = P->StopLimitBound(Sell, Stop, Bound.AtLeast);
    if (!(Stop ? StopRow_ : LimitRow_)->Allows(Stop ? Position.Stop : Position.Limit, Bound, P->Digit)) {
      FaultLine_->setText(BoundRule(Words_, Stop, Bound, P->Digit));
      return false;
    }
  }
  return true;
}

// A refused level is checked again as it is edited: the red and the line go once it is right.
void TfrmOrderSellDlgEx::RecheckLevels() {
  // Until a refusal is on show this returns at once, so edits made before the first submit go
  // unchecked.
  if (FaultLine_->text().isEmpty()) return;
  if (const TCustBillItem* Position = Bill()) ValidLevels(*Position);
}

void TfrmOrderSellDlgEx::SubmitClick() {
  const TCustBillItem* Position = Bill();
  if (!Position || !Trading()) {
    // The modify page reports in a message box, not on the result pages.
    ShowInfo(this, GbkToQString(Trading() ? Trading()->TextById(MsgPositionClosed) : std::string()));
    return;
  }
  const double Stop = StopRow_->Level();
  const double Limit = LimitRow_->Level();
  // When both levels equal the position's, nothing is sent; the dialog closes as rejected, so
  // ShowModify returns false.
  if (Stop == Position->Stop && Limit == Position->Limit) {
    TfrmBaseDlgEx::reject();
    return;
  }
  if (!ValidLevels(*Position)) return;
  std::string ErrorText;
  bool Done = false;
  {
    TWaitGuard Wait;
    // SendStopLimit completes before returning, so its result alone decides between accepting and
    // showing a message.
    Done = SendStopLimit(*Trading(), *Position, Stop, Limit, ErrorText);
  }
  if (Done)
    accept();
  else
    ShowInfo(this, GbkToQString(ErrorText));
}

void TfrmOrderSellDlgEx::reject() {
  // While a close awaits its result, Escape and the window's close button do nothing, so the
  // result still has a page to land on.
  if (Pages_.Waiting()) return;
  TfrmBaseDlgEx::reject();
}

void TfrmOrderSellDlgEx::DoOrderResult(const TOrderResult& Result) {
  if (!Result.Succeeded()) {
    // A failed result shows on the failed page with the text for its message id.
    ShowFailure(Trading()->TextById(Result.MsgId, MsgOrderUnknown));
    return;
  }
  Pages_.ShowDone(ResultSentence(Result));
}

// Named by the position it closed: the result's ticket is the closing order's, which no list
// shows.
QString TfrmOrderSellDlgEx::ResultSentence(const TOrderResult& Result) const {
  const TProductItem* P = Product();
  // Closed_ is null only before any close has been sent, and CloseOrder_ is then read instead.
  const TCustBillItem& Position = Closed_ ? *Closed_ : *CloseOrder_;
  // The nine-argument arg fills %1 to %9 and the second fills %10 to %12. Line one holds the order
  // word and the position's ticket. Line two holds the side, lots, product, the at-price word, the
  // open price and the success word. Line three holds the close word, the lots closed and the fill
  // price taken from Result.
  return QStringLiteral("%1 #%2 \n%3 %4 %5 %6 %7 %8\n%9 %10 %11 %12")
      .arg(Words_[owMarketOrder], GbkToQString(CloseOrder_->RefBillId),
           GbkToQString(GetText(Position.itype == 0 ? "Sell" : "Buy", "")), DialogLotsText(Position.Amount, P),
           GbkToQString(P ? P->sName : Position.Symbol), Words_[owAtPrice], DialogPriceText(Position.OpenPrice, P),
           Words_[owSucceeded], Words_[owClose])
      .arg(DialogLotsText(CloseOrder_->Amount, P), Words_[owAt], DialogPriceText(Result.Price, P));
}
