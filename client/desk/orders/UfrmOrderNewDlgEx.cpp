/*
 * Runs the new order dialog: a market page whose two price panels place a sell or a buy at the
 * current quote, and a pending page that places a limit or stop entry at a chosen price. Open
 * loads a product into both pages, and ticks keep its quotes and day range live. Submit builds and
 * checks the order with PrepareOrder before SendNewOrder sends it. The pages then switch to
 * waiting, and DoOrderResult turns them to done or failed.
 */
#include "client/desk/orders/UfrmOrderNewDlgEx.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/orders/UBigPricePanel.h"
#include "client/desk/orders/UOrderDlgParts.h"
#include "client/desk/orders/UOrderSend.h"
#include "client/desk/orders/UPriceSpinEdit.h"
#include "client/desk/orders/UQtyBox.h"
#include "client/desk/orders/UStopLimitRow.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UMessageIds.h"
#include "client/model/UProducts.h"
#include "client/model/UTickContainer.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"
#include "client/session/UClientTrading.h"

namespace {

QString U(const char* Utf8) { return QString::fromUtf8(Utf8); }

}  // namespace

TfrmOrderNewDlgEx::TfrmOrderNewDlgEx(TAppDM& AppDM, QWidget* Parent)
    : TfrmBaseDlgEx(AppDM, Parent),
      Words_(OrderWords(Resources())),
      Pages_(this),
      Order_(std::make_unique<TCustBillItem>()) {
  setObjectName("frmOrderNewDlgEx");
  setWindowTitle(U("订单"));
  // The entry pages are made before AddResultPages, since TOrderPages takes them first and in tab
  // order; the market page comes first.
  MarketPage_ = CreateMarketPage();
  PendingPage_ = CreatePendingPage();
  Pages_.AddResultPages({"AdvGlowButton1", "Label26", "AdvGlowButton2", "失败", "Label27", "AdvGlowButton3"},
                        Words_[owLeaveWaiting]);
  // Every stop and limit row on both pages reruns Recheck when its box or value changes; Recheck
  // does nothing until an order has been refused.
  for (TStopLimitRow* Row : {MarketStop_.get(), MarketLimit_.get(), PendingStop_.get(), PendingLimit_.get()})
    Row->WhenChanged(this, [this] { Recheck(); });

  FormCreate();
  SellPrice_->SetTitle(GbkToQString(GetText("Sell", "")));
  // The pending page's side buttons take the price panels' titles, so both pages name the sides
  // alike.
  SellSide_->setText(SellPrice_->Title());
  BuyPrice_->SetTitle(GbkToQString(GetText("Buy", "")));
  BuySide_->setText(BuyPrice_->Title());
  const TCustomerItem* C = Customer();
  if (C) {
    MarketAccount_->setText(GbkToQString(C->CustId));
    PendingAccount_->setText(MarketAccount_->text());
  }
  StartTicks();
  const std::string QtyList = AppDM.Session->Company.QtyList;
  // Fill is quiet, so no amount shows yet; LoadProduct fills the amounts in when Open runs. The
  // default choice is the customer's DefaultQty times the lot factor, or 0 without a customer.
  const std::vector<TQtyChoice> Choices = QtyChoices(QtyList, LotFactor(), 0);
  const int Index = IndexOfLots(Choices, LotFactor(), C ? C->DefaultQty * LotFactor() : 0);
  MarketQty_->Fill(Choices, Index);
  PendingQty_->Fill(Choices, Index);
}

TfrmOrderNewDlgEx::~TfrmOrderNewDlgEx() = default;

QWidget* TfrmOrderNewDlgEx::CreateMarketPage() {
  auto* Page = new QWidget(Pages_.Control());
  Page->setObjectName("tbsMO");
  auto* Grid = new QGridLayout(Page);
  MarketAccount_ = NewLabel(Page, "Label5");
  MarketQty_ = std::make_unique<TQtyBox>(Page, "cmbQty", "edtAmount");
  MarketStop_ = std::make_unique<TStopLimitRow>(Page, "chbStop", "止损", "edtStop", "edtStopHint");
  MarketLimit_ = std::make_unique<TStopLimitRow>(Page, "chbLimit", "止盈", "edtLimit", "edtLimitHint");
  MarketFault_ = NewFaultLine(Page, "lblLevelFault");
  Margin_ = NewReadOnlyEdit(Page, "sEdit1");
  // Rows from the top: account, quantity with its amount, stop, limit, the fault line across four
  // columns, margin, then the price panels.
  int Row = 0;
  Grid->addWidget(NewLabel(Page, "Label2", U("账户:")), Row, 0);
  Grid->addWidget(MarketAccount_, Row++, 1);
  Grid->addWidget(NewLabel(Page, "Label3", U("数量：")), Row, 0);
  Grid->addWidget(MarketQty_->List(), Row, 1);
  Grid->addWidget(NewLabel(Page, "Label4", U("合约数：")), Row, 2);
  Grid->addWidget(MarketQty_->Amount(), Row++, 3);
  MarketStop_->AddTo(Grid, Row++, 2);
  MarketLimit_->AddTo(Grid, Row++, 2);
  Grid->addWidget(MarketFault_, Row++, 0, 1, 4);
  Grid->addWidget(NewLabel(Page, "Label6", U("要求已付预付款:")), Row, 0);
  Grid->addWidget(Margin_, Row++, 1, 1, 3);
  auto* Panels = new QHBoxLayout;
  SellPrice_ = CreatePricePanel(Page, true);
  BuyPrice_ = CreatePricePanel(Page, false);
  Panels->addWidget(SellPrice_);
  Panels->addWidget(BuyPrice_);
  Grid->addLayout(Panels, Row, 0, 1, 4);
  connect(MarketQty_->List(), &QComboBox::currentIndexChanged, this, &TfrmOrderNewDlgEx::MarketQtyChange);
  Pages_.AddEntryPage(Page, "市价开仓");
  return Page;
}

TBigPricePanel* TfrmOrderNewDlgEx::CreatePricePanel(QWidget* Page, bool Sell) {
  // The sell panel shows the bid and the day's high, the buy panel the ask and the day's low.
  auto* Panel = Sell ? new TBigPricePanel(Page, {"sPanel3", "AdvPanel2", "Label10", "Label15", "Label16", "Label17"},
                                          QString(), U("最高:"))
                     : new TBigPricePanel(Page, {"sPanel4", "AdvPanel3", "Label18", "Label19", "Label20", "Label21"},
                                          QString(), U("最低:"));
  Panel->SetTitleStyle(Sell ? "background: rgb(203,33,78); color: white; font-weight: bold;"
                            : "background: rgb(61,149,3); color: white; font-weight: bold;");
  // The panels are the market page's send buttons: a click submits side 0 for the sell panel and
  // side 1 for the buy panel.
  connect(Panel, &TBigPricePanel::clicked, this, [this, Sell] { Submit(Sell ? 0 : 1); });
  return Panel;
}

QWidget* TfrmOrderNewDlgEx::CreatePendingPage() {
  auto* Page = new QWidget(Pages_.Control());
  Page->setObjectName("tbsPend");
  auto* Grid = new QGridLayout(Page);
  PendingAccount_ = NewLabel(Page, "Label23");
  Quotes_ = NewLabel(Page, "lblTickCaption");
  SellSide_ = new QRadioButton(Page);
  SellSide_->setObjectName("rbSell");
  SellSide_->setChecked(true);
  BuySide_ = new QRadioButton(Page);
  BuySide_->setObjectName("rbBuy");
  EntryType_ = new QComboBox(Page);
  EntryType_->setObjectName("cmbPendType");
  // Index 0 is the limit entry and index 1 the stop entry; EntryTypeChange, SideClick and
  // PresetEntry all rely on that order.
  EntryType_->addItems({Words_[owLimitEntry], Words_[owStopEntry]});
  PendingQty_ = std::make_unique<TQtyBox>(Page, "cmbQty2", "edtAmount2");
  EntryPrice_ = new TPriceSpinEdit(Page, "edtStopLimit");
  EntryHint_ = NewReadOnlyEdit(Page, "edtStopLimitHint");
  PendingStop_ = std::make_unique<TStopLimitRow>(Page, "chbStop2", "止损", "edtStop2", "edtStopHint2");
  PendingLimit_ = std::make_unique<TStopLimitRow>(Page, "chbLimit2", "止盈", "edtLimit2", "edtLimitHint2");
  PendingFault_ = NewFaultLine(Page, "lblLevelFault2");
  auto* SubmitButton = new QPushButton(U("提交"), Page);
  SubmitButton->setObjectName("AdvGlowButton4");
  auto* CancelButton = new QPushButton(U("取消"), Page);
  CancelButton->setObjectName("AdvGlowButton6");
  int Row = 0;
  Grid->addWidget(NewLabel(Page, "Label22", U("账户:")), Row, 0);
  Grid->addWidget(PendingAccount_, Row, 1);
  Grid->addWidget(Quotes_, Row++, 2, 1, 2);
  Grid->addWidget(NewLabel(Page, "Label7", U("操作类型")), Row, 0);
  Grid->addWidget(SellSide_, Row, 1);
  Grid->addWidget(BuySide_, Row, 2);
  Grid->addWidget(NewLabel(Page, "Label8", U("类别")), Row, 3);
  Grid->addWidget(EntryType_, Row++, 4);
  Grid->addWidget(NewLabel(Page, "Label9", U("数量：")), Row, 0);
  Grid->addWidget(PendingQty_->List(), Row, 1);
  Grid->addWidget(NewLabel(Page, "Label11", U("合约数：")), Row, 2);
  Grid->addWidget(PendingQty_->Amount(), Row++, 3, 1, 2);
  Grid->addWidget(NewLabel(Page, "Label12", U("委托价格")), Row, 0);
  Grid->addWidget(EntryPrice_, Row, 1);
  Grid->addWidget(EntryHint_, Row++, 2, 1, 3);
  PendingStop_->AddTo(Grid, Row++, 3);
  PendingLimit_->AddTo(Grid, Row++, 3);
  Grid->addWidget(PendingFault_, Row++, 0, 1, 5);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(SubmitButton);
  Buttons->addWidget(CancelButton);
  Grid->addLayout(Buttons, Row, 0, 1, 5);
  connect(PendingQty_->List(), &QComboBox::currentIndexChanged, this, &TfrmOrderNewDlgEx::PendingQtyChange);
  connect(EntryPrice_, &QDoubleSpinBox::valueChanged, this, &TfrmOrderNewDlgEx::Recheck);
  // clicked comes only from the trader's own clicks, not from setChecked, so presetting a side
  // does not move the entry price.
  connect(SellSide_, &QRadioButton::clicked, this, [this] { SideClick(0); });
  connect(BuySide_, &QRadioButton::clicked, this, [this] { SideClick(1); });
  connect(EntryType_, &QComboBox::currentIndexChanged, this, &TfrmOrderNewDlgEx::EntryTypeChange);
  // The pending page sends for whichever side button is checked: 1 for buy, 0 for sell.
  connect(SubmitButton, &QPushButton::clicked, this, [this] { Submit(BuySide_->isChecked() ? 1 : 0); });
  // Cancel goes through the overridden reject, which ignores it while a result is awaited.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  Pages_.AddEntryPage(Page, "委托开仓");
  return Page;
}

bool TfrmOrderNewDlgEx::ShowMarket(const std::string& NewSymbol) {
  Open(NewSymbol, false);
  return exec() == QDialog::Accepted;
}

bool TfrmOrderNewDlgEx::ShowPending(const std::string& NewSymbol) {
  Open(NewSymbol, true);
  return exec() == QDialog::Accepted;
}

void TfrmOrderNewDlgEx::Open(const std::string& NewSymbol, bool Pending) {
  // Results come to this dialog; SendNewOrder also routes them here for the length of each send.
  if (Trading()) Trading()->OrderResultReceiver = this;
  // The product is loaded before the page shows, so the page opens with its levels, amounts and
  // quotes filled in.
  LoadProduct(NewSymbol);
  Pages_.ShowEntry(Pending ? PendingPage_ : MarketPage_);
}

void TfrmOrderNewDlgEx::PresetEntry(int Side, bool StopEntry, double Price) {
  (Side == 1 ? BuySide_ : SellSide_)->setChecked(true);
  {
    // The category changes quietly so that EntryTypeChange does not replace the price set below;
    // setChecked on the side likewise does not run SideClick.
    const QSignalBlocker Quiet(EntryType_);
    EntryType_->setCurrentIndex(StopEntry ? 1 : 0);
  }
  EntryPrice_->setValue(Price);
}

TProductItem* TfrmOrderNewDlgEx::Product() const {
  // The product is looked up by symbol on every call, so once the list no longer holds it, every
  // caller gets null and returns early.
  return Products() ? Products()->FindItem(Symbol_) : nullptr;
}

double TfrmOrderNewDlgEx::LotFactor() const { return Customer() ? Customer()->LotFactor() : 0; }

bool TfrmOrderNewDlgEx::PendingShown() const { return Pages_.Current() == PendingPage_; }

void TfrmOrderNewDlgEx::LoadProduct(const std::string& NewSymbol) {
  // Symbol_ is set even when the product is missing; the pages then keep what they already showed.
  Symbol_ = NewSymbol;
  const TProductItem* P = Product();
  if (!P) return;
  Pages_.SetTitle(GbkToQString(P->sName));
  // One price unit at the product's decimals. Example: Digit 4 gives 0.0001, so a StopPips of 20
  // makes 0.0020 both the stop edit's starting value and its least value.
  const double Unit = std::pow(10.0, -P->Digit);
  const auto StartAt = [&](TStopLimitRow& Row, double Pips) {
    Row.SetDigits(P->Digit, 1.0);
    Row.StartAt(Pips * Unit);
  };
  StartAt(*MarketStop_, P->StopPips);
  StartAt(*PendingStop_, P->StopPips);
  StartAt(*MarketLimit_, P->LimitPips);
  StartAt(*PendingLimit_, P->LimitPips);
  EntryPrice_->SetDigits(P->Digit, 1.0);
  // The entry starts at the bid plus the hang distance, which is the sell limit-entry level; sell
  // is the side checked at start.
  EntryPrice_->setValue(P->Bid + P->HangPips * Unit);
  // Called directly, because neither the quiet Fill nor a new product changes the list's index.
  MarketQtyChange();
  PendingQtyChange();
  ShowQuotes(P->Bid, P->Ask);
  // The day's high and low come with the quotes only: until one has come the range stays empty.
  TSymbolTicks* Ticks = nullptr;
  TTick Last{};
  if (AppDM().TickContainer && AppDM().TickContainer->FindSymbol(Symbol_, Ticks) && Ticks->LastTick(Last))
    ShowDayRange(Last);
  // The hints give the least distance in the product's dUnit: from the market on the market page,
  // from the entry on the pending page.
  MarketStop_->SetHint(DistanceHint(Words_[owFromMarket], P->StopPips * P->dUnit, P->Digit));
  MarketLimit_->SetHint(DistanceHint(Words_[owFromMarket], P->LimitPips * P->dUnit, P->Digit));
  PendingStop_->SetHint(DistanceHint(Words_[owFromEntry], P->StopPips * P->dUnit, P->Digit));
  PendingLimit_->SetHint(DistanceHint(Words_[owFromEntry], P->LimitPips * P->dUnit, P->Digit));
  ShowWholeText(EntryHint_, DistanceHint(Words_[owFromMarket], P->HangPips * P->dUnit, P->Digit));
}

void TfrmOrderNewDlgEx::ShowQuotes(double Bid, double Ask) {
  const TProductItem* P = Product();
  if (!P) return;
  Quotes_->setText(QStringLiteral(" %1 / %2").arg(PriceText(Bid, P->Digit), PriceText(Ask, P->Digit)));
  SellPrice_->ShowPrice(Bid, P->Digit);
  BuyPrice_->ShowPrice(Ask, P->Digit);
}

// The amounts are those the order will carry (lots times DAmount in floating point fell a unit
// short, 0.29 lots showing 28999), and the margin the one the position will hold, as the
// account figures count it, in the account's currency: the product's own margin-rate fields are
// not what the dealer charges, and a dealer leaving them 0 made the line read 0.00.
void TfrmOrderNewDlgEx::MarketQtyChange() {
  const TProductItem* P = Product();
  const TCustomerItem* C = Customer();
  if (!P || !C) return;
  // OrderAmount turns the list's units into the amount the order will carry, and the margin is
  // derived from that same amount.
  const int32_t Amount = OrderAmount(*P, *C, MarketQty_->Units());
  MarketQty_->ShowAmount(Amount);
  const QString Margin = MoneyText(RequiredMargin(*P, *C, Amount));
  // An account without a currency shows CNY.
  const QString Currency = C->Currency.empty() ? QStringLiteral("CNY") : GbkToQString(C->Currency);
  Margin_->setText(Margin + " / " + Margin + " " + Currency);
}

void TfrmOrderNewDlgEx::PendingQtyChange() {
  const TProductItem* P = Product();
  const TCustomerItem* C = Customer();
  if (!P || !C) return;
  PendingQty_->ShowAmount(OrderAmount(*P, *C, PendingQty_->Units()));
}

void TfrmOrderNewDlgEx::SideClick(int Side) {
  const TProductItem* P = Product();
  if (!P) return;
  // Hang is the pending distance as a price. Example: HangPips 5 at Digit 4 gives 0.0005.
  const double Hang = P->HangPips * std::pow(10.0, -P->Digit);
  {
    const QSignalBlocker Quiet(EntryType_);
    // Switching side quietly resets the category to limit entry, so EntryTypeChange does not run
    // as well.
    EntryType_->setCurrentIndex(0);
  }
  // Each side starts from its limit-entry level, the category "止盈" names.
  const double Entry = EntryPrice_->value();
  // A sell entry is raised to at least bid plus Hang, and a buy entry is lowered to at most ask
  // minus Hang. Example: with bid 1.1000 and Hang 0.0005, a sell entry of 1.0990 becomes 1.1005,
  // while 1.1010 is kept. A 0 entry is always replaced.
  if (Side == 0 && (Entry == 0 || Entry < P->Bid + Hang)) EntryPrice_->setValue(P->Bid + Hang);
  if (Side == 1 && (Entry == 0 || Entry > P->Ask - Hang)) EntryPrice_->setValue(P->Ask - Hang);
}

void TfrmOrderNewDlgEx::EntryTypeChange() {
  const TProductItem* P = Product();
  if (!P) return;
  const double Hang = P->HangPips * std::pow(10.0, -P->Digit);
  const bool Sell = SellSide_->isChecked();
  const bool StopEntry = EntryType_->currentIndex() == 1;
  double Level = 0;
  bool AtLeast = false;
  // The nearest level for each side and category. A sell limit at bid plus Hang and a buy stop at
  // ask plus Hang lie above the market, so AtLeast is true. A sell stop at bid minus Hang and a
  // buy limit at ask minus Hang lie below it.
  if (Sell) {
    Level = StopEntry ? P->Bid - Hang : P->Bid + Hang;
    AtLeast = !StopEntry;
  } else {
    Level = StopEntry ? P->Ask + Hang : P->Ask - Hang;
    AtLeast = StopEntry;
  }
  const double Entry = EntryPrice_->value();
  // The trader's entry is kept when WithinBound accepts it against Level on the AtLeast side at
  // the product's decimals; an entry of 0, or one that is refused, moves to Level.
  if (Entry == 0 || !WithinBound(Entry, Level, AtLeast, P->Digit)) EntryPrice_->setValue(Level);
}

void TfrmOrderNewDlgEx::DoTick(QObject*, const TTick& Tick) {
  if (!SameTickSymbol(Symbol_, TickSymbol(Tick))) return;
  // Every tick of the loaded symbol updates both the quotes and the day's high and low.
  ShowQuotes(Tick.Bid, Tick.Ask);
  ShowDayRange(Tick);
}

void TfrmOrderNewDlgEx::ShowDayRange(const TTick& Tick) {
  const TProductItem* P = Product();
  if (!P) return;
  SellPrice_->ShowExtreme(Tick.High, P->Digit);
  BuyPrice_->ShowExtreme(Tick.Low, P->Digit);
}

void TfrmOrderNewDlgEx::ClearAlarms() {
  // Each check starts with no red and with empty fault lines, so only the latest fault shows.
  for (TStopLimitRow* Row : {MarketStop_.get(), MarketLimit_.get(), PendingStop_.get(), PendingLimit_.get()})
    Row->SetAlarm(false);
  MarketQty_->SetAlarm(false);
  PendingQty_->SetAlarm(false);
  SetEditAlarm(EntryPrice_, false);
  MarketFault_->clear();
  PendingFault_->clear();
}

// A stop or a limit is checked against the level it makes, a price: the line names the
// nearest allowed price rather than a distance.
void TfrmOrderNewDlgEx::ShowFault(TOrderFault Fault, const TOrderBound& Bound, int Digit) {
  const bool Pending = PendingShown();
  // The fault belongs to the page on show. Only a stop or limit fault writes the line; a quantity
  // or entry fault only turns its control red.
  QLabel* Line = Pending ? PendingFault_ : MarketFault_;
  switch (Fault) {
    case TOrderFault::Qty: (Pending ? PendingQty_ : MarketQty_)->SetAlarm(true); break;
    case TOrderFault::EntryPrice: SetEditAlarm(EntryPrice_, true); break;
    case TOrderFault::Stop:
      (Pending ? PendingStop_ : MarketStop_)->SetAlarm(true);
      Line->setText(BoundRule(Words_, true, Bound, Digit));
      break;
    case TOrderFault::Limit:
      (Pending ? PendingLimit_ : MarketLimit_)->SetAlarm(true);
      Line->setText(BoundRule(Words_, false, Bound, Digit));
      break;
    case TOrderFault::None: break;
  }
}

bool TfrmOrderNewDlgEx::Validate(int Side) {
  ClearAlarms();
  const TProductItem* P = Product();
  const TCustomerItem* C = Customer();
  if (!P || !C) return false;
  const bool Pending = PendingShown();
  TOrderInput Input;
  Input.Side = Side;
  Input.Pending = Pending;
  // Lots come from the showing page's list: 0 when nothing is chosen or there is no customer.
  Input.Lots = (Pending ? PendingQty_ : MarketQty_)->Lots(LotFactor());
  Input.EntryPrice = EntryPrice_->value();
  // The stop and limit edits hold distances. LevelAtDistance turns each into a price away from
  // Base, which is the entry price for a pending order and OpeningPrice at the current quote for a
  // market order. A box left clear leaves that level in Input as it was constructed.
  const double Base = Pending ? Input.EntryPrice : OpeningPrice(*P, Side);
  const TStopLimitRow& Stop = Pending ? *PendingStop_ : *MarketStop_;
  const TStopLimitRow& Limit = Pending ? *PendingLimit_ : *MarketLimit_;
  if (Stop.Asked()) Input.Stop = LevelAtDistance(Side, true, Base, Stop.Value());
  if (Limit.Asked()) Input.Limit = LevelAtDistance(Side, false, Base, Limit.Value());
  TOrderBound Bound;
  // PrepareOrder builds Order_ before checking it, so Order_ holds the order, side included, even
  // when it is refused; Recheck reads the market side from there.
  const TOrderFault Fault = PrepareOrder(Input, *P, *C, *Order_, &Bound);
  ShowFault(Fault, Bound, P->Digit);
  // A refusal switches Recheck on, and it stays on until the values pass.
  Refused_ = Fault != TOrderFault::None;
  return !Refused_;
}

// A refused order is checked again as its values change: the red and the line go once they
// are right. A market order keeps the side it was refused for.
void TfrmOrderNewDlgEx::Recheck() {
  if (Refused_) Validate(PendingShown() ? (BuySide_->isChecked() ? 1 : 0) : Order_->itype);
}

void TfrmOrderNewDlgEx::Submit(int Side) {
  // A refused order stays on its entry page with its fault shown; without a trading session,
  // nothing happens.
  if (!Validate(Side) || !Trading()) return;
  std::string ErrorText;
  // When the send goes out, the waiting page shows until DoOrderResult arrives; when it fails at
  // once, the failed page shows its error text.
  if (SendNewOrder(*Trading(), this, *Order_, ErrorText))
    Pages_.ShowWaiting();
  else
    Pages_.ShowFailed(GbkToQString(ErrorText));
}

// The Close command and Escape are refused while the result is awaited: leaving then goes
// through the question of the waiting page. The window's frame is left alone: changing its
// flags hides a modal dialog, which ends its exec() and left the desk deaf to the mouse.
void TfrmOrderNewDlgEx::reject() {
  if (Pages_.Waiting()) return;
  TfrmBaseDlgEx::reject();
}

void TfrmOrderNewDlgEx::DoOrderResult(const TOrderResult& Result) {
  if (!Result.Succeeded()) {
    // The refusal's message id picks the text, with MsgOrderUnknown as the fallback id.
    Pages_.ShowFailed(GbkToQString(Trading()->TextById(Result.MsgId, MsgOrderUnknown)));
    return;
  }
  Pages_.ShowDone(ResultSentence(Result));
}

QString TfrmOrderNewDlgEx::ResultSentence(const TOrderResult& Result) const {
  // The sentence describes Order_, the last order built; only the bill id and the price come from
  // Result.
  const bool Market = Order_->stype == "MO";
  const bool Sell = Order_->itype == 0;
  std::string SideKey = Sell ? "Sell" : "Buy";
  // Example keys: a market sell reads Sell; a pending buy of type ES reads BuyES, and of any other
  // type BuyEL.
  if (!Market) SideKey += Order_->stype == "ES" ? "ES" : "EL";
  const TProductItem* P = Product();
  // Without the product, the order's own symbol names it.
  const QString Name = GbkToQString(P ? P->sName : Order_->Symbol);
  // Three lines: the kind and bill id; then side, lots and name; then the price and the success
  // word.
  return QStringLiteral("%1 #%2 \n%3 %4 %5 \n%6 %7 %8")
      .arg(Words_[Market ? owMarketOrder : owPendingOrder], GbkToQString(Result.BillId),
           GbkToQString(GetText(SideKey, "")), DialogLotsText(Order_->Amount, P), Name, Words_[owAtPrice],
           DialogPriceText(Result.Price, P), Words_[owSucceeded]);
}
