#include "client/desk/orders/UfrmOrderSellDlgEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/orders/UOrderDlgParts.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UListLock.h"
#include "client/model/UMessageIds.h"
#include "client/model/UProducts.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"
#include "client/session/UClientTrading.h"

namespace {

QString U(const char* Utf8) { return QString::fromUtf8(Utf8); }

// The hourglass stays up however the request ends.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TfrmOrderSellDlgEx::TfrmOrderSellDlgEx(TAppDM& AppDM, QWidget* Parent)
    : TfrmBaseDlgEx(AppDM, Parent), CloseOrder(std::make_unique<TCustBillItem>()) {
  setObjectName("frmOrderSellDlgEx");
  Words_ = OrderWords(Resources());
  PageControl1 = AddTitledPages(this, Label1);
  tbsCT = CreateClosePage();
  tbsUpdate = CreateModifyPage();
  tbsWaiting = AddWaitingPage(PageControl1, "AdvGlowButton3", AdvGlowButton3);
  tbsOK = AddMessagePage(PageControl1, "tbsOK", "确定", "Label11", "AdvGlowButton1", "确定", Label11, AdvGlowButton1);
  tbsFailed =
      AddMessagePage(PageControl1, "tbsFailed", "错误", "Label26", "AdvGlowButton2", "确定", Label26, AdvGlowButton2);
  connect(AdvGlowButton3, &QPushButton::clicked, this, [this] {
    if (AskLeaveWaiting(this, Words_[owLeaveWaiting])) TfrmBaseDlgEx::reject();
  });
  connect(AdvGlowButton1, &QPushButton::clicked, this, &QDialog::accept);
  connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { ShowPage(tbsCT); });

  FormCreate();
  StartTicks();
  for (QComboBox* Side : {cmbBS, cmbBS2})
    Side->addItems({GbkToQString(GetText("Sell", "")), GbkToQString(GetText("Buy", ""))});
}

TfrmOrderSellDlgEx::~TfrmOrderSellDlgEx() = default;

QWidget* TfrmOrderSellDlgEx::CreateClosePage() {
  auto* Page = new QWidget(PageControl1);
  Page->setObjectName("tbsCT");
  auto* Grid = new QGridLayout(Page);
  Label5 = NewLabel(Page, "Label5");
  cmbQty = new QComboBox(Page);
  cmbQty->setObjectName("cmbQty");
  edtAmount = NewReadOnlyEdit(Page, "edtAmount");
  cmbBS = new QComboBox(Page);
  cmbBS->setObjectName("cmbBS");
  cmbBS->setEnabled(false);
  sEdit5 = NewReadOnlyEdit(Page, "sEdit5");
  sEdit1 = NewReadOnlyEdit(Page, "sEdit1");
  sEdit2 = NewReadOnlyEdit(Page, "sEdit2");
  sPanel3 = new TPricePanel(Page);
  sPanel3->setObjectName("sPanel3");
  auto* PanelGrid = new QGridLayout(sPanel3);
  AdvPanel2 = NewLabel(sPanel3, "AdvPanel2", U("平仓价"));
  AdvPanel2->setAlignment(Qt::AlignCenter);
  Label10 = NewLabel(sPanel3, "Label10");
  Label10->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  Label15 = NewLabel(sPanel3, "Label15");
  QFont Big = Label15->font();
  Big.setPointSize(Big.pointSize() + 14);
  Big.setBold(true);
  Label15->setFont(Big);
  Label15->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  PanelGrid->addWidget(AdvPanel2, 0, 0, 1, 2);
  PanelGrid->addWidget(Label10, 1, 0);
  PanelGrid->addWidget(Label15, 1, 1);
  int Row = 0;
  Grid->addWidget(NewLabel(Page, "Label2", U("账户:")), Row, 0);
  Grid->addWidget(Label5, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label6", U("订单号:")), Row, 2);
  Grid->addWidget(sEdit2, Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label3", U("平仓数量：")), Row, 0);
  Grid->addWidget(cmbQty, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label4", U("合约数：")), Row, 2);
  Grid->addWidget(edtAmount, Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label7", U("类型：")), Row, 0);
  Grid->addWidget(cmbBS, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label8", U("开仓价:")), Row, 2);
  Grid->addWidget(sEdit5, Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label9", U("浮动盈亏:")), Row, 0);
  Grid->addWidget(sEdit1, Row++, 1);
  Grid->addWidget(sPanel3, Row, 0, 1, 4);
  connect(sPanel3, &TPricePanel::clicked, this, &TfrmOrderSellDlgEx::CloseClick);
  connect(cmbQty, &QComboBox::currentIndexChanged, this, &TfrmOrderSellDlgEx::QtyChange);
  PageControl1->addTab(Page, U("市价平仓"));
  return Page;
}

QWidget* TfrmOrderSellDlgEx::CreateModifyPage() {
  auto* Page = new QWidget(PageControl1);
  Page->setObjectName("tbsUpdate");
  auto* Grid = new QGridLayout(Page);
  Label23 = NewLabel(Page, "Label23");
  lblTickCaption = NewLabel(Page, "lblTickCaption");
  sEdit3 = NewReadOnlyEdit(Page, "sEdit3");
  cmbBS2 = new QComboBox(Page);
  cmbBS2->setObjectName("cmbBS2");
  cmbBS2->setEnabled(false);
  sEdit4 = NewReadOnlyEdit(Page, "sEdit4");
  cmbQty2 = new QComboBox(Page);
  cmbQty2->setObjectName("cmbQty2");
  cmbQty2->setEnabled(false);
  chbStop = NewCheckBox(Page, "chbStop", "止损");
  edtStop = NewPriceEdit(Page, "edtStop");
  edtStopHint = NewReadOnlyEdit(Page, "edtStopHint");
  chbLimit = NewCheckBox(Page, "chbLimit", "止盈");
  edtLimit = NewPriceEdit(Page, "edtLimit");
  edtLimitHint = NewReadOnlyEdit(Page, "edtLimitHint");
  AdvGlowButton4 = new QPushButton(U("提交"), Page);
  AdvGlowButton4->setObjectName("AdvGlowButton4");
  AdvGlowButton6 = new QPushButton(U("取消"), Page);
  AdvGlowButton6->setObjectName("AdvGlowButton6");
  int Row = 0;
  Grid->addWidget(NewLabel(Page, "Label12", U("账户:")), Row, 0);
  Grid->addWidget(Label23, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label13", U("平仓价:")), Row, 2);
  Grid->addWidget(lblTickCaption, Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label14", U("订单号:")), Row, 0);
  Grid->addWidget(sEdit3, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label17", U("类型：")), Row, 2);
  Grid->addWidget(cmbBS2, Row++, 3);
  Grid->addWidget(NewLabel(Page, "Label18", U("开仓价:")), Row, 0);
  Grid->addWidget(sEdit4, Row, 1);
  Grid->addWidget(NewLabel(Page, "Label19", U("数量：")), Row, 2);
  Grid->addWidget(cmbQty2, Row++, 3);
  Grid->addWidget(chbStop, Row, 0);
  Grid->addWidget(edtStop, Row, 1);
  Grid->addWidget(edtStopHint, Row++, 2, 1, 2);
  Grid->addWidget(chbLimit, Row, 0);
  Grid->addWidget(edtLimit, Row, 1);
  Grid->addWidget(edtLimitHint, Row++, 2, 1, 2);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(AdvGlowButton4);
  Buttons->addWidget(AdvGlowButton6);
  Grid->addLayout(Buttons, Row, 0, 1, 4);
  edtStop->setEnabled(false);
  edtLimit->setEnabled(false);
  connect(chbStop, &QCheckBox::toggled, this, &TfrmOrderSellDlgEx::chbStopClick);
  connect(chbLimit, &QCheckBox::toggled, this, &TfrmOrderSellDlgEx::chbLimitClick);
  connect(AdvGlowButton4, &QPushButton::clicked, this, &TfrmOrderSellDlgEx::SubmitClick);
  connect(AdvGlowButton6, &QPushButton::clicked, this, &QDialog::reject);
  PageControl1->addTab(Page, U("委托平仓"));
  return Page;
}

bool TfrmOrderSellDlgEx::ShowClose(const std::string& Id) { return Open(Id, false) && exec() == QDialog::Accepted; }

bool TfrmOrderSellDlgEx::ShowModify(const std::string& Id) { return Open(Id, true) && exec() == QDialog::Accepted; }

bool TfrmOrderSellDlgEx::Open(const std::string& Id, bool Modify) {
  if (Trading()) Trading()->OrderResultReceiver = this;
  setWindowTitle(QStringLiteral("Order # %1").arg(GbkToQString(Id)));
  BillId = Id;
  const TCustBillItem* Position = Bill();
  if (!Position) return false;
  Fill(*Position);
  ShowPage(Modify ? tbsUpdate : tbsCT);
  return true;
}

TCustBillItem* TfrmOrderSellDlgEx::Bill() const {
  TCustBillItem* Found = nullptr;
  return AppDM().Session->Bills.FindBill(BillId, Found) ? Found : nullptr;
}

TProductItem* TfrmOrderSellDlgEx::Product() const { return Products() ? Products()->FindItem(Symbol_) : nullptr; }

double TfrmOrderSellDlgEx::LotFactor() const { return Customer() ? Customer()->LotFactor() : 0; }

void TfrmOrderSellDlgEx::Fill(const TCustBillItem& Position) {
  Symbol_ = Position.Symbol;
  const TProductItem* P = Product();
  if (P) {
    Label1->setText(GbkToQString(P->sName));
    for (QDoubleSpinBox* Edit : {edtStop, edtLimit}) SetPriceEditDigits(Edit, P->Digit, 1.0);
    edtStopHint->setText(DistanceHint(Words_[owFromMarket], P->StopPips * P->dUnit, P->Digit));
    edtLimitHint->setText(DistanceHint(Words_[owFromMarket], P->LimitPips * P->dUnit, P->Digit));
  }
  const int Digit = P ? P->Digit : 4;
  Label5->setText(GbkToQString(Position.CustId));
  Label23->setText(Label5->text());
  sEdit2->setText(GbkToQString(Position.BillId));
  sEdit3->setText(sEdit2->text());
  sEdit1->setText(MoneyText(Position.MTMpl));
  cmbBS->setCurrentIndex(Position.itype == 0 ? 0 : 1);
  cmbBS2->setCurrentIndex(cmbBS->currentIndex());
  const int Open = Position.Qty - Position.CloseQty;
  const std::string QtyList = AppDM().Session->Company.QtyList;
  const std::vector<TQtyChoice> Choices = QtyChoices(QtyList, LotFactor(), Open);
  const int Index = IndexOfLots(Choices, LotFactor(), Open * LotFactor());
  FillQtyCombo(cmbQty, Choices, Index);
  FillQtyCombo(cmbQty2, Choices, Index);
  edtAmount->setText(QString::number(Position.Amount - Position.CloseAmount));
  sEdit4->setText(PriceText(Position.OpenPrice, Digit));
  sEdit5->setText(sEdit4->text());
  {
    const QSignalBlocker QuietStop(chbStop), QuietLimit(chbLimit);
    edtStop->setValue(Position.Stop);
    edtLimit->setValue(Position.Limit);
    chbStop->setChecked(Position.Stop != 0);
    chbLimit->setChecked(Position.Limit != 0);
    edtStop->setEnabled(chbStop->isChecked());
    edtLimit->setEnabled(chbLimit->isChecked());
  }
  AdvPanel2->setStyleSheet(Position.itype == 1
                               ? "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(74,185,2), "
                                 "stop:1 rgb(61,149,3)); color: white; font-weight: bold;"
                               : "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(255,11,0), "
                                 "stop:1 rgb(203,33,78)); color: white; font-weight: bold;");
  ShowClosingPrice();
}

void TfrmOrderSellDlgEx::ShowClosingPrice() {
  const TProductItem* P = Product();
  if (!P) return;
  const bool Buy = cmbBS->currentIndex() == 1;
  const double Price = P->PriceBySide(Buy);
  lblTickCaption->setText(PriceText(Price, P->Digit, false, true));
  QString Head, Tail;
  SplitPrice(Price, P->Digit, Head, Tail);
  Label10->setText(Head);
  Label15->setText(Tail);
}

void TfrmOrderSellDlgEx::DoTick(QObject*, const TTick&) {
  ShowClosingPrice();
  TListLock Lock(AppDM().Session->Bills);
  if (const TCustBillItem* Position = Bill()) sEdit1->setText(MoneyText(Position->MTMpl));
}

// The amount the close will carry: lots times DAmount in floating point could fall a unit short.
void TfrmOrderSellDlgEx::QtyChange() {
  if (const TCustBillItem* Position = Bill())
    edtAmount->setText(QString::number(int64_t(SelectedUnits(cmbQty)) * Position->UnitSize));
}

void TfrmOrderSellDlgEx::chbStopClick(bool Checked) {
  edtStop->setEnabled(Checked);
  const TProductItem* P = Product();
  if (!Checked || !P || edtStop->value() != 0) return;
  const double Distance = P->StopPips * std::pow(10.0, -P->Digit);
  edtStop->setValue(cmbBS->currentIndex() == 1 ? P->Bid - Distance : P->Ask + Distance);
}

void TfrmOrderSellDlgEx::chbLimitClick(bool Checked) {
  edtLimit->setEnabled(Checked);
  const TProductItem* P = Product();
  if (!Checked || !P || edtLimit->value() != 0) return;
  const double Distance = P->LimitPips * std::pow(10.0, -P->Digit);
  edtLimit->setValue(cmbBS->currentIndex() == 1 ? P->Bid + Distance : P->Ask - Distance);
}

void TfrmOrderSellDlgEx::ShowFailure(const std::string& Text) {
  Label26->setText(GbkToQString(Text));
  ShowPage(tbsFailed);
}

void TfrmOrderSellDlgEx::CloseClick() {
  const TCustBillItem* Position = Bill();
  if (!Position || !Trading()) {
    ShowFailure(Trading() ? Trading()->TextById(MsgPositionClosed) : std::string());
    return;
  }
  CloseOrder->Assign(*Position);
  Closed_ = std::make_unique<TCustBillItem>();
  Closed_->Assign(*Position);
  CloseOrder->FId = 0;
  CloseOrder->BillId.clear();
  CloseOrder->stype = "CT";
  CloseOrder->itype = Position->itype == 0 ? 1 : 0;
  CloseOrder->Qty = cmbQty->currentData().toInt();
  CloseOrder->CloseQty = 0;
  CloseOrder->Amount = CloseOrder->Qty * CloseOrder->UnitSize;
  CloseOrder->CloseAmount = 0;
  CloseOrder->RefBillId = Position->BillId;
  std::string ErrorText;
  if (Trading()->CloseOrder(*CloseOrder, ErrorText))
    ShowPage(tbsWaiting);
  else
    ShowFailure(ErrorText);
}

bool TfrmOrderSellDlgEx::ValidLevels(const TCustBillItem& Position) {
  SetEditAlarm(edtStop, false);
  SetEditAlarm(edtLimit, false);
  const TProductItem* P = Product();
  if (!P) return true;
  const bool Sell = Position.itype == 0;
  bool AtLeast = false;
  const double Stop = edtStop->value();
  const double StopBound = P->StopLimitBound(Sell, true, AtLeast);
  if (Stop != Position.Stop && Stop != 0 && !WithinBound(Stop, StopBound, AtLeast, P->Digit)) {
    SetEditAlarm(edtStop, true);
    return false;
  }
  const double Limit = edtLimit->value();
  const double LimitBound = P->StopLimitBound(Sell, false, AtLeast);
  if (Limit != Position.Limit && Limit != 0 && !WithinBound(Limit, LimitBound, AtLeast, P->Digit)) {
    SetEditAlarm(edtLimit, true);
    return false;
  }
  return true;
}

void TfrmOrderSellDlgEx::SubmitClick() {
  const TCustBillItem* Position = Bill();
  if (!Position || !Trading()) {
    ShowInfo(this, GbkToQString(Trading() ? Trading()->TextById(MsgPositionClosed) : std::string()));
    return;
  }
  const double Stop = chbStop->isChecked() ? edtStop->value() : 0;
  const double Limit = chbLimit->isChecked() ? edtLimit->value() : 0;
  if (Stop == Position->Stop && Limit == Position->Limit) {
    TfrmBaseDlgEx::reject();
    return;
  }
  if (!ValidLevels(*Position)) return;
  // A copy travels: the list's record may be replaced while the request waits.
  TCustBillItem Changed;
  Changed.Assign(*Position);
  Changed.Stop = Stop;
  Changed.Limit = Limit;
  std::string ErrorText;
  bool Done = false;
  {
    TWaitCursor Wait;
    Done = Trading()->ModifyOrder(Changed, ErrorText);
  }
  if (Done)
    accept();
  else
    ShowInfo(this, GbkToQString(ErrorText));
}

void TfrmOrderSellDlgEx::ShowPage(QWidget* Page) {
  const bool Entry = Page == tbsCT || Page == tbsUpdate;
  for (QWidget* Each : {tbsCT, tbsUpdate, tbsWaiting, tbsOK, tbsFailed}) {
    const bool Visible = Entry ? (Each == tbsCT || Each == tbsUpdate) : Each == Page;
    PageControl1->setTabVisible(PageControl1->indexOf(Each), Visible);
  }
  PageControl1->setCurrentWidget(Page);
}

void TfrmOrderSellDlgEx::reject() {
  if (PageControl1->currentWidget() == tbsWaiting) return;
  TfrmBaseDlgEx::reject();
}

void TfrmOrderSellDlgEx::DoOrderResult(const TOrderResult& Result) {
  if (!Result.Succeeded()) {
    ShowFailure(Trading()->TextById(Result.MsgId, MsgOrderUnknown));
    return;
  }
  Label11->setText(ResultSentence(Result));
  ShowPage(tbsOK);
}

QString TfrmOrderSellDlgEx::ResultSentence(const TOrderResult& Result) const {
  const TProductItem* P = Product();
  const TCustBillItem& Position = Closed_ ? *Closed_ : *CloseOrder;
  return QStringLiteral("%1 #%2 \n%3 %4 %5 %6 %7 %8\n%9 %10 %11 %12")
      .arg(Words_[owMarketOrder], GbkToQString(Result.BillId),
           GbkToQString(GetText(Position.itype == 0 ? "Sell" : "Buy", "")), DialogLotsText(Position.Amount, P),
           GbkToQString(P ? P->sName : Position.Symbol), Words_[owAtPrice], DialogPriceText(Position.OpenPrice, P),
           Words_[owSucceeded], Words_[owClose])
      .arg(DialogLotsText(CloseOrder->Amount, P), Words_[owAt], DialogPriceText(Result.Price, P));
}
