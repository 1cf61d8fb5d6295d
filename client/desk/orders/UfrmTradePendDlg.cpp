#include "client/desk/orders/UfrmTradePendDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <stdexcept>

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
#include "client/session/UOrderEntry.h"

namespace {

QString U(const char* Utf8) { return QString::fromUtf8(Utf8); }

class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TfrmTradePendDlg::TfrmTradePendDlg(TAppDM& AppDM, QWidget* Parent) : TfrmTradeBaseDlg(AppDM, Parent) {
  setObjectName("frmTradePendDlg");
  auto* Page = new QWidget(PageControl1);
  Page->setObjectName("tbsPend");
  auto* PageLayout = new QVBoxLayout(Page);
  auto* Group = new QGroupBox(U("未决订单"), Page);
  Group->setObjectName("GroupBox1");
  PageLayout->addWidget(Group);
  auto* Grid = new QGridLayout(Group);
  cmbBS2 = new QComboBox(Group);
  cmbBS2->setObjectName("cmbBS2");
  cmbBS2->setEnabled(false);
  cmbQty = new QComboBox(Group);
  cmbQty->setObjectName("cmbQty");
  cmbQty->setEnabled(false);
  edtAmount = NewReadOnlyEdit(Group, "edtAmount");
  edtOpenPrice = NewReadOnlyEdit(Group, "edtOpenPrice");
  auto* Stop = NewPriceEdit(Group, "edtStop2");
  auto* Limit = NewPriceEdit(Group, "edtLimit2");
  edtStop2 = Stop;
  edtLimit2 = Limit;
  edtStopHint = NewReadOnlyEdit(Group, "edtStopHint");
  edtLimitHint = NewReadOnlyEdit(Group, "edtLimitHint");
  btnSubmit2 = new QPushButton(U("删除订单"), Page);
  btnSubmit2->setObjectName("btnSubmit2");
  btnSubmit6 = new QPushButton(U("修改订单"), Page);
  btnSubmit6->setObjectName("btnSubmit6");
  btnCancel2 = new QPushButton(U("取消"), Page);
  btnCancel2->setObjectName("btnCancel2");
  int Row = 0;
  Grid->addWidget(NewLabel(Group, "Label1", U("类型：")), Row, 0);
  Grid->addWidget(cmbBS2, Row++, 1);
  Grid->addWidget(NewLabel(Group, "Label2", U("数量：")), Row, 0);
  Grid->addWidget(cmbQty, Row, 1);
  Grid->addWidget(edtAmount, Row++, 2);
  Grid->addWidget(NewLabel(Group, "Label3", U("价格：")), Row, 0);
  Grid->addWidget(edtOpenPrice, Row++, 1);
  Grid->addWidget(NewLabel(Group, "Label4", U("止损：")), Row, 0);
  Grid->addWidget(edtStop2, Row, 1);
  Grid->addWidget(NewLabel(Group, "Label5", U("参考：")), Row, 2);
  Grid->addWidget(edtStopHint, Row++, 3);
  Grid->addWidget(NewLabel(Group, "Label6", U("止盈：")), Row, 0);
  Grid->addWidget(edtLimit2, Row, 1);
  Grid->addWidget(NewLabel(Group, "Label7", U("参考：")), Row, 2);
  Grid->addWidget(edtLimitHint, Row++, 3);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnSubmit2);
  Buttons->addStretch();
  Buttons->addWidget(btnSubmit6);
  Buttons->addWidget(btnCancel2);
  PageLayout->addLayout(Buttons);
  PageControl1->addTab(Page, U("未决订单"));
  cmbPro->setEnabled(false);
  connect(Stop, &TPriceSpinEdit::stepped, this, [this] { SpinStepped(edtStop2, StopBound); });
  connect(Limit, &TPriceSpinEdit::stepped, this, [this] { SpinStepped(edtLimit2, LimitBound); });
  connect(btnSubmit6, &QPushButton::clicked, this, &TfrmTradePendDlg::ModifyClick);
  connect(btnSubmit2, &QPushButton::clicked, this, &TfrmTradePendDlg::DeleteClick);
  connect(btnCancel2, &QPushButton::clicked, this, &QDialog::reject);
  BaseCreate();
}

void TfrmTradePendDlg::InitDialog() {
  cmbType->addItem(GbkToQString(GetText("PendingBill", "")));
  for (const char* Key : {"SellEL", "SellES", "BuyEL", "BuyES"}) cmbBS2->addItem(GbkToQString(GetText(Key, "")));
  cmbType->setCurrentIndex(0);
  cmbBS2->setCurrentIndex(0);
}

void TfrmTradePendDlg::ProductChanged() {
  TfrmTradeBaseDlg::ProductChanged();
  const TProductItem* P = Product();
  if (!P) return;
  for (QDoubleSpinBox* Edit : {edtStop2, edtLimit2}) {
    SetPriceEditDigits(Edit, P->Digit, std::pow(10.0, -P->Digit));
    Edit->setValue(0);
  }
}

TCustBillItem* TfrmTradePendDlg::Bill() const {
  TCustBillItem* Found = nullptr;
  return AppDM().Session->PendBills.FindBill(BillId, Found) ? Found : nullptr;
}

bool TfrmTradePendDlg::ShowPendingBill(const std::string& Id) {
  Open(Id);
  return exec() == QDialog::Accepted;
}

void TfrmTradePendDlg::Open(const std::string& Id) {
  BillId = Id;
  const TCustBillItem* Order = Bill();
  if (!Order) throw std::runtime_error("not Found Bill");
  setWindowTitle(QStringLiteral("Pending Order # %1").arg(GbkToQString(Order->BillId)));
  SelectSymbol(Order->Symbol);
  const bool Buy = Order->itype == 1;
  const bool StopEntry = Order->stype != "EL";
  cmbBS2->setCurrentIndex((Buy ? 2 : 0) + (StopEntry ? 1 : 0));
  const double LotFactor = Customer() ? Customer()->LotFactor() : 0;
  const int Open = Order->Qty - Order->CloseQty;
  const std::string QtyList = AppDM().Session->Company.QtyList;
  const std::vector<TQtyChoice> Choices = QtyChoices(QtyList, LotFactor, Open);
  FillQtyCombo(cmbQty, Choices, IndexOfLots(Choices, LotFactor, Open * LotFactor));
  edtAmount->setText(QString::number(Order->Amount - Order->CloseAmount));
  const TProductItem* P = Product();
  const int Digit = P ? P->Digit : 4;
  edtOpenPrice->setText(PriceText(Order->OpenPrice, Digit, true, true));
  if (P) {
    bool StopAtLeast = false, LimitAtLeast = false;
    StopBound = PendingLevelBound(*P, Order->itype, true, Order->OpenPrice, StopAtLeast);
    LimitBound = PendingLevelBound(*P, Order->itype, false, Order->OpenPrice, LimitAtLeast);
    // The edits keep their full range: 0 means no level and must stay enterable.
    edtStopHint->setText((StopAtLeast ? ">= " : "<= ") + PriceText(StopBound, Digit, false, true));
    edtLimitHint->setText((LimitAtLeast ? ">= " : "<= ") + PriceText(LimitBound, Digit, false, true));
  }
  edtStop2->setValue(Order->Stop);
  edtLimit2->setValue(Order->Limit);
  PageControl1->setCurrentIndex(0);
}

void TfrmTradePendDlg::SpinStepped(QDoubleSpinBox* Edit, double Bound) {
  const double Value = Edit->value();
  if (Value == 0 || std::abs(Value - Edit->singleStep()) < Edit->singleStep() / 1000) Edit->setValue(Bound);
}

bool TfrmTradePendDlg::ValidLevels(bool Buy) {
  SetEditAlarm(edtStop2, false);
  SetEditAlarm(edtLimit2, false);
  const int Digit = Product() ? Product()->Digit : 4;
  // A buy's stop lies below its entry and its limit above; a sell's the reverse.
  const double Stop = edtStop2->value();
  if (Stop != 0 && !WithinBound(Stop, StopBound, !Buy, Digit)) {
    SetEditAlarm(edtStop2, true);
    return false;
  }
  const double Limit = edtLimit2->value();
  if (Limit != 0 && !WithinBound(Limit, LimitBound, Buy, Digit)) {
    SetEditAlarm(edtLimit2, true);
    return false;
  }
  return true;
}

bool TfrmTradePendDlg::Send(bool Delete, std::string& ErrorText) {
  TCustBillItem* Order = Bill();
  if (!Order || !Trading()) {
    ErrorText = Trading() ? Trading()->TextById(MsgPendingGone) : std::string();
    return false;
  }
  if (!Delete) {
    // The list's record shows the new levels until the next update of the list.
    Order->Stop = edtStop2->value();
    Order->Limit = edtLimit2->value();
  }
  // A copy travels: the list's record may be replaced while the request waits.
  TCustBillItem Sent;
  Sent.Assign(*Order);
  TWaitCursor Wait;
  return Delete ? Trading()->CancelPendingOrder(Sent, ErrorText) : Trading()->ModifyOrder(Sent, ErrorText);
}

void TfrmTradePendDlg::ModifyClick() {
  const TCustBillItem* Order = Bill();
  if (Order && !ValidLevels(Order->itype == 1)) return;
  std::string ErrorText;
  if (Send(false, ErrorText))
    accept();
  else
    ShowInfo(this, GbkToQString(ErrorText));
}

void TfrmTradePendDlg::DeleteClick() {
  std::string ErrorText;
  if (Send(true, ErrorText))
    accept();
  else
    ShowInfo(this, GbkToQString(ErrorText));
}
