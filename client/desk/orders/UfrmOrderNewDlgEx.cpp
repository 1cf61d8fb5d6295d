#include "client/desk/orders/UfrmOrderNewDlgEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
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
#include "client/desk/orders/UOrderDlgParts.h"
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

TfrmOrderNewDlgEx::TfrmOrderNewDlgEx(TAppDM& AppDM, QWidget* Parent)
    : TfrmBaseDlgEx(AppDM, Parent), Order(std::make_unique<TCustBillItem>()) {
  setObjectName("frmOrderNewDlgEx");
  setWindowTitle(U("订单"));
  Words_ = OrderWords(Resources());
  PageControl1 = AddTitledPages(this, Label1);

  tbsMO = CreateMarketPage();
  tbsPend = CreatePendingPage();
  tbsWaiting = AddWaitingPage(PageControl1, "AdvGlowButton1", AdvGlowButton1);
  tbsOK = AddMessagePage(PageControl1, "tbsOK", "确定", "Label26", "AdvGlowButton2", "确定", Label26, AdvGlowButton2);
  tbsFailed =
      AddMessagePage(PageControl1, "tbsFailed", "失败", "Label27", "AdvGlowButton3", "确定", Label27, AdvGlowButton3);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TfrmOrderNewDlgEx::WaitingCancelClick);
  connect(AdvGlowButton2, &QPushButton::clicked, this, &QDialog::accept);
  connect(AdvGlowButton3, &QPushButton::clicked, this, &TfrmOrderNewDlgEx::FailedOkClick);

  FormCreate();
  AdvPanel2->setText(GbkToQString(GetText("Sell", "")));
  rbSell->setText(AdvPanel2->text());
  AdvPanel3->setText(GbkToQString(GetText("Buy", "")));
  rbBuy->setText(AdvPanel3->text());
  const TCustomerItem* C = Customer();
  if (C) {
    Label5->setText(GbkToQString(C->CustId));
    Label23->setText(Label5->text());
  }
  StartTicks();
  const std::string QtyList = AppDM.Session->Company.QtyList;
  const std::vector<TQtyChoice> Choices = QtyChoices(QtyList, LotFactor(), 0);
  const int Index = IndexOfLots(Choices, LotFactor(), C ? C->DefaultQty * LotFactor() : 0);
  FillQtyCombo(cmbQty, Choices, Index);
  FillQtyCombo(cmbQty2, Choices, Index);
}

TfrmOrderNewDlgEx::~TfrmOrderNewDlgEx() = default;

QWidget* TfrmOrderNewDlgEx::CreateMarketPage() {
  auto* Page = new QWidget(PageControl1);
  Page->setObjectName("tbsMO");
  auto* Grid = new QGridLayout(Page);
  Label5 = NewLabel(Page, "Label5");
  cmbQty = new QComboBox(Page);
  cmbQty->setObjectName("cmbQty");
  edtAmount = NewReadOnlyEdit(Page, "edtAmount");
  chbStop = NewCheckBox(Page, "chbStop", "止损");
  edtStop = NewPriceEdit(Page, "edtStop");
  edtStopHint = NewReadOnlyEdit(Page, "edtStopHint");
  chbLimit = NewCheckBox(Page, "chbLimit", "止盈");
  edtLimit = NewPriceEdit(Page, "edtLimit");
  edtLimitHint = NewReadOnlyEdit(Page, "edtLimitHint");
  sEdit1 = NewReadOnlyEdit(Page, "sEdit1");
  int Row = 0;
  Grid->addWidget(NewLabel(Page, "Label2", U("账户:")), Row, 0);
  Grid->addWidget(Label5, Row++, 1);
  Grid->addWidget(NewLabel(Page, "Label3", U("数量：")), Row, 0);
  Grid->addWidget(cmbQty, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label4", U("合约数：")), Row, 2);
  Grid->addWidget(edtAmount, Row++, 3);
  Grid->addWidget(chbStop, Row, 0);
  Grid->addWidget(edtStop, Row, 1);
  Grid->addWidget(edtStopHint, Row++, 2, 1, 2);
  Grid->addWidget(chbLimit, Row, 0);
  Grid->addWidget(edtLimit, Row, 1);
  Grid->addWidget(edtLimitHint, Row++, 2, 1, 2);
  Grid->addWidget(NewLabel(Page, "Label6", U("要求已付预付款:")), Row, 0);
  Grid->addWidget(sEdit1, Row++, 1, 1, 3);
  auto* Panels = new QHBoxLayout;
  Panels->addWidget(CreatePricePanel(true));
  Panels->addWidget(CreatePricePanel(false));
  Grid->addLayout(Panels, Row, 0, 1, 4);
  edtStop->setEnabled(false);
  edtLimit->setEnabled(false);
  connect(chbStop, &QCheckBox::toggled, edtStop, &QWidget::setEnabled);
  connect(chbLimit, &QCheckBox::toggled, edtLimit, &QWidget::setEnabled);
  connect(cmbQty, &QComboBox::currentIndexChanged, this, &TfrmOrderNewDlgEx::cmbQtyChange);
  PageControl1->addTab(Page, U("市价开仓"));
  return Page;
}

QWidget* TfrmOrderNewDlgEx::CreatePricePanel(bool Sell) {
  auto* Panel = new TPricePanel(this);
  Panel->setObjectName(Sell ? "sPanel3" : "sPanel4");
  auto* Layout = new QGridLayout(Panel);
  auto* Title = NewLabel(Panel, Sell ? "AdvPanel2" : "AdvPanel3");
  Title->setAlignment(Qt::AlignCenter);
  Title->setAutoFillBackground(true);
  Title->setStyleSheet(Sell ? "background: rgb(203,33,78); color: white; font-weight: bold;"
                            : "background: rgb(61,149,3); color: white; font-weight: bold;");
  auto* Head = NewLabel(Panel, Sell ? "Label10" : "Label18");
  auto* Tail = NewLabel(Panel, Sell ? "Label15" : "Label19");
  QFont Big = Tail->font();
  Big.setPointSize(Big.pointSize() + 14);
  Big.setBold(true);
  Tail->setFont(Big);
  Head->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  Tail->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  auto* Caption = NewLabel(Panel, Sell ? "Label16" : "Label20", U(Sell ? "最高:" : "最低:"));
  auto* Extreme = NewLabel(Panel, Sell ? "Label17" : "Label21");
  Layout->addWidget(Title, 0, 0, 1, 2);
  Layout->addWidget(Head, 1, 0);
  Layout->addWidget(Tail, 1, 1);
  Layout->addWidget(Caption, 2, 0);
  Layout->addWidget(Extreme, 2, 1);
  if (Sell) {
    sPanel3 = Panel, AdvPanel2 = Title, Label10 = Head, Label15 = Tail, Label16 = Caption, Label17 = Extreme;
  } else {
    sPanel4 = Panel, AdvPanel3 = Title, Label18 = Head, Label19 = Tail, Label20 = Caption, Label21 = Extreme;
  }
  connect(Panel, &TPricePanel::clicked, this, [this, Sell] { Submit(Sell ? 0 : 1); });
  return Panel;
}

QWidget* TfrmOrderNewDlgEx::CreatePendingPage() {
  auto* Page = new QWidget(PageControl1);
  Page->setObjectName("tbsPend");
  auto* Grid = new QGridLayout(Page);
  Label23 = NewLabel(Page, "Label23");
  lblTickCaption = NewLabel(Page, "lblTickCaption");
  rbSell = new QRadioButton(Page);
  rbSell->setObjectName("rbSell");
  rbSell->setChecked(true);
  rbBuy = new QRadioButton(Page);
  rbBuy->setObjectName("rbBuy");
  cmbPendType = new QComboBox(Page);
  cmbPendType->setObjectName("cmbPendType");
  cmbPendType->addItems({Words_[owLimitEntry], Words_[owStopEntry]});
  cmbQty2 = new QComboBox(Page);
  cmbQty2->setObjectName("cmbQty2");
  edtAmount2 = NewReadOnlyEdit(Page, "edtAmount2");
  edtStopLimit = NewPriceEdit(Page, "edtStopLimit");
  edtStopLimitHint = NewReadOnlyEdit(Page, "edtStopLimitHint");
  chbStop2 = NewCheckBox(Page, "chbStop2", "止损");
  edtStop2 = NewPriceEdit(Page, "edtStop2");
  edtStopHint2 = NewReadOnlyEdit(Page, "edtStopHint2");
  chbLimit2 = NewCheckBox(Page, "chbLimit2", "止盈");
  edtLimit2 = NewPriceEdit(Page, "edtLimit2");
  edtLimitHint2 = NewReadOnlyEdit(Page, "edtLimitHint2");
  AdvGlowButton4 = new QPushButton(U("提交"), Page);
  AdvGlowButton4->setObjectName("AdvGlowButton4");
  AdvGlowButton6 = new QPushButton(U("取消"), Page);
  AdvGlowButton6->setObjectName("AdvGlowButton6");
  int Row = 0;
  Grid->addWidget(NewLabel(Page, "Label22", U("账户:")), Row, 0);
  Grid->addWidget(Label23, Row, 1);
  Grid->addWidget(lblTickCaption, Row++, 2, 1, 2);
  Grid->addWidget(NewLabel(Page, "Label7", U("操作类型")), Row, 0);
  Grid->addWidget(rbSell, Row, 1);
  Grid->addWidget(rbBuy, Row, 2);
  Grid->addWidget(NewLabel(Page, "Label8", U("类别")), Row, 3);
  Grid->addWidget(cmbPendType, Row++, 4);
  Grid->addWidget(NewLabel(Page, "Label9", U("数量：")), Row, 0);
  Grid->addWidget(cmbQty2, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label11", U("合约数：")), Row, 2);
  Grid->addWidget(edtAmount2, Row++, 3, 1, 2);
  Grid->addWidget(NewLabel(Page, "Label12", U("委托价格")), Row, 0);
  Grid->addWidget(edtStopLimit, Row, 1);
  Grid->addWidget(edtStopLimitHint, Row++, 2, 1, 3);
  Grid->addWidget(chbStop2, Row, 0);
  Grid->addWidget(edtStop2, Row, 1);
  Grid->addWidget(edtStopHint2, Row++, 2, 1, 3);
  Grid->addWidget(chbLimit2, Row, 0);
  Grid->addWidget(edtLimit2, Row, 1);
  Grid->addWidget(edtLimitHint2, Row++, 2, 1, 3);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(AdvGlowButton4);
  Buttons->addWidget(AdvGlowButton6);
  Grid->addLayout(Buttons, Row, 0, 1, 5);
  edtStop2->setEnabled(false);
  edtLimit2->setEnabled(false);
  connect(chbStop2, &QCheckBox::toggled, edtStop2, &QWidget::setEnabled);
  connect(chbLimit2, &QCheckBox::toggled, edtLimit2, &QWidget::setEnabled);
  connect(cmbQty2, &QComboBox::currentIndexChanged, this, &TfrmOrderNewDlgEx::cmbQty2Change);
  connect(rbSell, &QRadioButton::clicked, this, [this] { SideClick(0); });
  connect(rbBuy, &QRadioButton::clicked, this, [this] { SideClick(1); });
  connect(cmbPendType, &QComboBox::currentIndexChanged, this, &TfrmOrderNewDlgEx::cmbPendTypeChange);
  connect(AdvGlowButton4, &QPushButton::clicked, this, [this] { Submit(rbBuy->isChecked() ? 1 : 0); });
  connect(AdvGlowButton6, &QPushButton::clicked, this, &QDialog::reject);
  PageControl1->addTab(Page, U("委托开仓"));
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
  if (Trading()) Trading()->OrderResultReceiver = this;
  LoadProduct(NewSymbol);
  ShowPage(Pending ? tbsPend : tbsMO);
}

TProductItem* TfrmOrderNewDlgEx::Product() const {
  return Products() ? Products()->FindItem(Symbol) : nullptr;
}

double TfrmOrderNewDlgEx::LotFactor() const { return Customer() ? Customer()->LotFactor() : 0; }

void TfrmOrderNewDlgEx::LoadProduct(const std::string& NewSymbol) {
  Symbol = NewSymbol;
  const TProductItem* P = Product();
  if (!P) return;
  Label1->setText(GbkToQString(P->sName));
  const double Unit = std::pow(10.0, -P->Digit);
  for (QDoubleSpinBox* Edit : {edtStop, edtStop2, edtLimit, edtLimit2}) {
    SetPriceEditDigits(Edit, P->Digit, 1.0);
    const double Distance = (Edit == edtStop || Edit == edtStop2 ? P->StopPips : P->LimitPips) * Unit;
    Edit->setMinimum(Distance);
    Edit->setValue(Distance);
  }
  SetPriceEditDigits(edtStopLimit, P->Digit, 1.0);
  edtStopLimit->setValue(P->Bid + P->HangPips * Unit);
  cmbQtyChange();
  cmbQty2Change();
  ShowQuotes(P->Bid, P->Ask);
  Label17->setText(PriceText(P->Bid, P->Digit));
  Label21->setText(PriceText(P->Ask, P->Digit));
  edtStopHint->setText(DistanceHint(Words_[owFromMarket], P->StopPips * P->dUnit, P->Digit));
  edtLimitHint->setText(DistanceHint(Words_[owFromMarket], P->LimitPips * P->dUnit, P->Digit));
  edtStopHint2->setText(DistanceHint(Words_[owFromEntry], P->StopPips * P->dUnit, P->Digit));
  edtLimitHint2->setText(DistanceHint(Words_[owFromEntry], P->LimitPips * P->dUnit, P->Digit));
  edtStopLimitHint->setText(DistanceHint(Words_[owFromMarket], P->HangPips * P->dUnit, P->Digit));
}

void TfrmOrderNewDlgEx::ShowQuotes(double Bid, double Ask) {
  const TProductItem* P = Product();
  if (!P) return;
  lblTickCaption->setText(QStringLiteral(" %1 / %2").arg(PriceText(Bid, P->Digit), PriceText(Ask, P->Digit)));
  QString Head, Tail;
  SplitPrice(Bid, P->Digit, Head, Tail);
  Label10->setText(Head);
  Label15->setText(Tail);
  SplitPrice(Ask, P->Digit, Head, Tail);
  Label18->setText(Head);
  Label19->setText(Tail);
}

// The amounts are those the order will carry (lots times DAmount in floating point fell a unit
// short, 0.29 lots showing 28999), and the margin the one the position will hold, as the
// account figures count it, in the account's currency: the product's own margin-rate fields are
// not what the dealer charges, and a dealer leaving them 0 made the line read 0.00.
void TfrmOrderNewDlgEx::cmbQtyChange() {
  const TProductItem* P = Product();
  const TCustomerItem* C = Customer();
  if (!P || !C) return;
  const int32_t Amount = OrderAmount(*P, *C, SelectedUnits(cmbQty));
  edtAmount->setText(QString::number(Amount));
  const QString Margin = MoneyText(RequiredMargin(*P, *C, Amount));
  const QString Currency = C->Currency.empty() ? QStringLiteral("CNY") : GbkToQString(C->Currency);
  sEdit1->setText(Margin + " / " + Margin + " " + Currency);
}

void TfrmOrderNewDlgEx::cmbQty2Change() {
  const TProductItem* P = Product();
  const TCustomerItem* C = Customer();
  if (!P || !C) return;
  edtAmount2->setText(QString::number(OrderAmount(*P, *C, SelectedUnits(cmbQty2))));
}

void TfrmOrderNewDlgEx::SideClick(int Side) {
  const TProductItem* P = Product();
  if (!P) return;
  const double Hang = P->HangPips * std::pow(10.0, -P->Digit);
  {
    const QSignalBlocker Quiet(cmbPendType);
    cmbPendType->setCurrentIndex(0);
  }
  // Each side starts from its limit-entry level, the category "止盈" names.
  const double Entry = edtStopLimit->value();
  if (Side == 0 && (Entry == 0 || Entry < P->Bid + Hang)) edtStopLimit->setValue(P->Bid + Hang);
  if (Side == 1 && (Entry == 0 || Entry > P->Ask - Hang)) edtStopLimit->setValue(P->Ask - Hang);
}

void TfrmOrderNewDlgEx::cmbPendTypeChange() {
  const TProductItem* P = Product();
  if (!P) return;
  const double Hang = P->HangPips * std::pow(10.0, -P->Digit);
  const bool Sell = rbSell->isChecked();
  const bool StopEntry = cmbPendType->currentIndex() == 1;
  double Level = 0;
  bool AtLeast = false;
  if (Sell) {
    Level = StopEntry ? P->Bid - Hang : P->Bid + Hang;
    AtLeast = !StopEntry;
  } else {
    Level = StopEntry ? P->Ask + Hang : P->Ask - Hang;
    AtLeast = StopEntry;
  }
  const double Entry = edtStopLimit->value();
  if (Entry == 0 || !WithinBound(Entry, Level, AtLeast, P->Digit)) edtStopLimit->setValue(Level);
}

void TfrmOrderNewDlgEx::DoTick(QObject*, const TTick& Tick) {
  if (!SameTickSymbol(Symbol, TickSymbol(Tick))) return;
  const TProductItem* P = Product();
  if (!P) return;
  ShowQuotes(Tick.Bid, Tick.Ask);
  Label17->setText(PriceText(Tick.High, P->Digit));
  Label21->setText(PriceText(Tick.Low, P->Digit));
}

QWidget* TfrmOrderNewDlgEx::FaultEdit(TOrderFault Fault) const {
  const bool Pending = PageControl1->currentWidget() == tbsPend;
  switch (Fault) {
    case TOrderFault::Qty: return Pending ? static_cast<QWidget*>(cmbQty2) : cmbQty;
    case TOrderFault::EntryPrice: return edtStopLimit;
    case TOrderFault::Stop: return Pending ? edtStop2 : edtStop;
    case TOrderFault::Limit: return Pending ? edtLimit2 : edtLimit;
    case TOrderFault::None: break;
  }
  return nullptr;
}

void TfrmOrderNewDlgEx::Submit(int Side) {
  for (QWidget* Edit : {static_cast<QWidget*>(edtStop), static_cast<QWidget*>(edtLimit),
                        static_cast<QWidget*>(edtStop2), static_cast<QWidget*>(edtLimit2),
                        static_cast<QWidget*>(edtStopLimit), static_cast<QWidget*>(cmbQty),
                        static_cast<QWidget*>(cmbQty2)})
    SetEditAlarm(Edit, false);
  const TProductItem* P = Product();
  const TCustomerItem* C = Customer();
  if (!P || !C || !Trading()) return;
  const bool Pending = PageControl1->currentWidget() == tbsPend;
  TOrderInput Input;
  Input.Side = Side;
  Input.Pending = Pending;
  Input.Lots = SelectedLots(Pending ? cmbQty2 : cmbQty, LotFactor());
  Input.EntryPrice = edtStopLimit->value();
  const double Base = Pending ? Input.EntryPrice : OpeningPrice(*P, Side);
  QCheckBox* StopBox = Pending ? chbStop2 : chbStop;
  QCheckBox* LimitBox = Pending ? chbLimit2 : chbLimit;
  if (StopBox->isChecked())
    Input.Stop = LevelAtDistance(Side, true, Base, (Pending ? edtStop2 : edtStop)->value());
  if (LimitBox->isChecked())
    Input.Limit = LevelAtDistance(Side, false, Base, (Pending ? edtLimit2 : edtLimit)->value());
  BuildOrder(Input, *P, *C, *Order);
  if (QWidget* Edit = FaultEdit(CheckOrder(*Order, *P))) {
    SetEditAlarm(Edit, true);
    return;
  }
  std::string ErrorText;
  if (Trading()->PlaceOrder(*Order, ErrorText)) {
    ShowPage(tbsWaiting);
    return;
  }
  Label27->setText(GbkToQString(ErrorText));
  ShowPage(tbsFailed);
}

void TfrmOrderNewDlgEx::ShowPage(QWidget* Page) {
  const bool Entry = Page == tbsMO || Page == tbsPend;
  for (QWidget* Each : {tbsMO, tbsPend, tbsWaiting, tbsOK, tbsFailed}) {
    const bool Visible = Entry ? (Each == tbsMO || Each == tbsPend) : Each == Page;
    PageControl1->setTabVisible(PageControl1->indexOf(Each), Visible);
  }
  PageControl1->setCurrentWidget(Page);
}

// The Close command and Escape are refused while the result is awaited: leaving then goes
// through the question of the waiting page. The window's frame is left alone: changing its
// flags hides a modal dialog, which ends its exec() and left the desk deaf to the mouse.
void TfrmOrderNewDlgEx::reject() {
  if (PageControl1->currentWidget() == tbsWaiting) return;
  TfrmBaseDlgEx::reject();
}

void TfrmOrderNewDlgEx::WaitingCancelClick() {
  if (AskLeaveWaiting(this, Words_[owLeaveWaiting])) TfrmBaseDlgEx::reject();
}

void TfrmOrderNewDlgEx::FailedOkClick() { ShowPage(Order->stype == "MO" ? tbsMO : tbsPend); }

void TfrmOrderNewDlgEx::DoOrderResult(const TOrderResult& Result) {
  if (!Result.Succeeded()) {
    Label27->setText(GbkToQString(Trading()->TextById(Result.MsgId, MsgOrderUnknown)));
    ShowPage(tbsFailed);
    return;
  }
  Label26->setText(ResultSentence(Result));
  ShowPage(tbsOK);
}

QString TfrmOrderNewDlgEx::ResultSentence(const TOrderResult& Result) const {
  const bool Market = Order->stype == "MO";
  const bool Sell = Order->itype == 0;
  std::string SideKey = Sell ? "Sell" : "Buy";
  if (!Market) SideKey += Order->stype == "ES" ? "ES" : "EL";
  const TProductItem* P = Product();
  const QString Name = GbkToQString(P ? P->sName : Order->Symbol);
  return QStringLiteral("%1 #%2 \n%3 %4 %5 \n%6 %7 %8")
      .arg(Words_[Market ? owMarketOrder : owPendingOrder], GbkToQString(Result.BillId),
           GbkToQString(GetText(SideKey, "")), DialogLotsText(Order->Amount, P), Name, Words_[owAtPrice],
           DialogPriceText(Result.Price, P), Words_[owSucceeded]);
}
