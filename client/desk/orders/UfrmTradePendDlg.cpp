/*
 * Shows one pending order, held by its ticket in BillId_, and lets its stop and limit be changed
 * or the order be cancelled; either request completes before the dialog acts on it. The page is
 * built on the base's hidden tabs with the product locked, and then BaseCreate fills the product
 * list. Open selects the order's symbol, whose ProductChanged resets both level edits, and only
 * then writes the order's own levels. The bounds for each level are worked out from the entry
 * price into StopBound_ and LimitBound_, which the spin steps, the hints and ValidLevels all use.
 */
#include "client/desk/orders/UfrmTradePendDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <stdexcept>

#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/base/UWaitGuard.h"
#include "client/desk/orders/UOrderDlgParts.h"
#include "client/desk/orders/UPriceSpinEdit.h"
#include "client/desk/orders/UQtyBox.h"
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

}  // namespace

TfrmTradePendDlg::TfrmTradePendDlg(TAppDM& AppDM, QWidget* Parent)
    : TfrmTradeBaseDlg(AppDM, Parent), Words_(OrderWords(Resources())) {
  setObjectName("frmTradePendDlg");
  auto* Page = new QWidget(Pages());
  Page->setObjectName("tbsPend");
  auto* PageLayout = new QVBoxLayout(Page);
  auto* Group = new QGroupBox(U("未决订单"), Page);
  Group->setObjectName("GroupBox1");
  PageLayout->addWidget(Group);
  auto* Grid = new QGridLayout(Group);
  Side_ = new QComboBox(Group);
  Side_->setObjectName("cmbBS2");
  Side_->setEnabled(false);
  Qty_ = std::make_unique<TQtyBox>(Group, "cmbQty", "edtAmount");
  // The lots are shown but cannot be changed here.
  Qty_->List()->setEnabled(false);
  EntryPrice_ = NewReadOnlyEdit(Group, "edtOpenPrice");
  // The hints are made after both edits: the keyboard goes from one level to the other.
  StopEdit_ = new TPriceSpinEdit(Group, "edtStop2");
  LimitEdit_ = new TPriceSpinEdit(Group, "edtLimit2");
  StopHint_ = NewReadOnlyEdit(Group, "edtStopHint");
  LimitHint_ = NewReadOnlyEdit(Group, "edtLimitHint");
  FaultLine_ = NewFaultLine(Group, "lblLevelFault");
  auto* DeleteButton = new QPushButton(U("删除订单"), Page);
  DeleteButton->setObjectName("btnSubmit2");
  auto* ModifyButton = new QPushButton(U("修改订单"), Page);
  ModifyButton->setObjectName("btnSubmit6");
  auto* CancelButton = new QPushButton(U("取消"), Page);
  CancelButton->setObjectName("btnCancel2");
  int Row = 0;
  Grid->addWidget(NewLabel(Group, "Label1", U("类型：")), Row, 0);
  Grid->addWidget(Side_, Row++, 1);
  Grid->addWidget(NewLabel(Group, "Label2", U("数量：")), Row, 0);
  Grid->addWidget(Qty_->List(), Row, 1);
  Grid->addWidget(Qty_->Amount(), Row++, 2);
  Grid->addWidget(NewLabel(Group, "Label3", U("价格：")), Row, 0);
  Grid->addWidget(EntryPrice_, Row++, 1);
  Grid->addWidget(NewLabel(Group, "Label4", U("止损：")), Row, 0);
  Grid->addWidget(StopEdit_, Row, 1);
  Grid->addWidget(NewLabel(Group, "Label5", U("参考：")), Row, 2);
  Grid->addWidget(StopHint_, Row++, 3);
  Grid->addWidget(NewLabel(Group, "Label6", U("止盈：")), Row, 0);
  Grid->addWidget(LimitEdit_, Row, 1);
  Grid->addWidget(NewLabel(Group, "Label7", U("参考：")), Row, 2);
  Grid->addWidget(LimitHint_, Row++, 3);
  Grid->addWidget(FaultLine_, Row++, 0, 1, 4);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(DeleteButton);
  Buttons->addStretch();
  Buttons->addWidget(ModifyButton);
  Buttons->addWidget(CancelButton);
  PageLayout->addLayout(Buttons);
  AddPage(Page, U("未决订单"));
  LockProduct();
  // A step taken from an empty edit jumps to the level's bound; see SpinStepped.
  connect(StopEdit_, &TPriceSpinEdit::stepped, this, [this] { SpinStepped(StopEdit_, StopBound_.Price); });
  connect(LimitEdit_, &TPriceSpinEdit::stepped, this, [this] { SpinStepped(LimitEdit_, LimitBound_.Price); });
  // Every value change rechecks, but only while a refusal is on show.
  for (TPriceSpinEdit* Edit : {StopEdit_, LimitEdit_})
    connect(Edit, &QDoubleSpinBox::valueChanged, this, &TfrmTradePendDlg::RecheckLevels);
  connect(ModifyButton, &QPushButton::clicked, this, &TfrmTradePendDlg::ModifyClick);
  connect(DeleteButton, &QPushButton::clicked, this, &TfrmTradePendDlg::DeleteClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // BaseCreate runs last, once the page and all its connections exist.
  BaseCreate();
}

TfrmTradePendDlg::~TfrmTradePendDlg() = default;

void TfrmTradePendDlg::InitDialog() {
  ShowType(GbkToQString(GetText("PendingBill", "")));
  // The order of entries matters: Open picks index (buy ? 2 : 0) + (stop entry ? 1 : 0).
  for (const char* Key : {"SellEL", "SellES", "BuyEL", "BuyES"}) Side_->addItem(GbkToQString(GetText(Key, "")));
  Side_->setCurrentIndex(0);
}

void TfrmTradePendDlg::ProductChanged() {
  TfrmTradeBaseDlg::ProductChanged();
  const TProductItem* P = Product();
  if (!P) return;
  for (TPriceSpinEdit* Edit : {StopEdit_, LimitEdit_}) {
    // One step is one unit of the last digit, e.g. 0.00001 at 5 digits; both values go back to 0.
    Edit->SetDigits(P->Digit, std::pow(10.0, -P->Digit));
    Edit->setValue(0);
  }
}

TCustBillItem* TfrmTradePendDlg::Bill() const {
  TCustBillItem* Found = nullptr;
  return AppDM().Session->PendBills.FindBill(BillId_, Found) ? Found : nullptr;
}

bool TfrmTradePendDlg::ShowPendingBill(const std::string& Id) {
  Open(Id);
  return exec() == QDialog::Accepted;
}

void TfrmTradePendDlg::Open(const std::string& Id) {
  BillId_ = Id;
  const TCustBillItem* Order = Bill();
  // A ticket that is no longer pending throws instead of opening, and ShowPendingBill does not
  // catch it.
  if (!Order) throw std::runtime_error("not Found Bill");
  setWindowTitle(QStringLiteral("Pending Order # %1").arg(GbkToQString(Order->BillId)));
  SelectSymbol(Order->Symbol);
  const bool Buy = Order->itype == 1;
  // Every stype other than "EL" is taken as a stop entry.
  const bool StopEntry = Order->stype != "EL";
  // E.g. a buy stop entry gives 2 + 1 = 3, and a sell limit entry gives 0.
  Side_->setCurrentIndex((Buy ? 2 : 0) + (StopEntry ? 1 : 0));
  const double LotFactor = Customer() ? Customer()->LotFactor() : 0;
  const int Open = Order->Qty - Order->CloseQty;
  const std::string QtyList = AppDM().Session->Company.QtyList;
  const std::vector<TQtyChoice> Choices = QtyChoices(QtyList, LotFactor, Open);
  Qty_->Fill(Choices, IndexOfLots(Choices, LotFactor, Open * LotFactor));
  Qty_->ShowAmount(Order->Amount - Order->CloseAmount);
  const TProductItem* P = Product();
  const int Digit = P ? P->Digit : 4;
  EntryPrice_->setText(PriceText(Order->OpenPrice, Digit, true, true));
  if (P) {
    // PendingLevelBound also sets AtLeast, which picks the ">=" or "<=" written in the hint.
    StopBound_.Price = PendingLevelBound(*P, Order->itype, true, Order->OpenPrice, StopBound_.AtLeast);
    LimitBound_.Price = PendingLevelBound(*P, Order->itype, false, Order->OpenPrice, LimitBound_.AtLeast);
    // The edits keep their full range: 0 means no level and must stay enterable.
    ShowWholeText(StopHint_, (StopBound_.AtLeast ? ">= " : "<= ") + PriceText(StopBound_.Price, Digit, false, true));
    ShowWholeText(LimitHint_, (LimitBound_.AtLeast ? ">= " : "<= ") + PriceText(LimitBound_.Price, Digit, false, true));
  }
  // These are written after SelectSymbol, because its ProductChanged sets both edits to 0.
  StopEdit_->setValue(Order->Stop);
  LimitEdit_->setValue(Order->Limit);
  ShowFirstPage();
}

void TfrmTradePendDlg::PresetLevel(bool Stop, double Price) { (Stop ? StopEdit_ : LimitEdit_)->setValue(Price); }

void TfrmTradePendDlg::SpinStepped(TPriceSpinEdit* Edit, double Bound) {
  const double Value = Edit->value();
  // The value counts as stepped from empty when it is 0 or within a thousandth of a step of one
  // step: e.g. with step 0.00001, 0 stepped up gives 0.00001, and the edit is set to the bound.
  if (Value == 0 || std::abs(Value - Edit->singleStep()) < Edit->singleStep() / 1000) Edit->setValue(Bound);
}

bool TfrmTradePendDlg::ValidLevels() {
  SetEditAlarm(StopEdit_, false);
  SetEditAlarm(LimitEdit_, false);
  FaultLine_->clear();
  const int Digit = Product() ? Product()->Digit : 4;
  for (const bool Stop : {true, false}) {
    TPriceSpinEdit* Edit = Stop ? StopEdit_ : LimitEdit_;
    const TOrderBound& Bound = Stop ? StopBound_ : LimitBound_;
    // The first level that breaks its rule is marked and its rule shown; any level after it is not
    // checked.
    if (!LevelAllowed(Edit->value(), 0, Bound, Digit)) {
      SetEditAlarm(Edit, true);
      FaultLine_->setText(BoundRule(Words_, Stop, Bound, Digit));
      return false;
    }
  }
  return true;
}

// A refused level is checked again as it is edited: the red and the line go once it is right.
void TfrmTradePendDlg::RecheckLevels() {
  if (!FaultLine_->text().isEmpty()) ValidLevels();
}

bool TfrmTradePendDlg::Send(bool Delete, std::string& ErrorText) {
  TCustBillItem* Order = Bill();
  if (!Order || !Trading()) {
    // With no trading session the text is left empty.
    ErrorText = Trading() ? Trading()->TextById(MsgPendingGone) : std::string();
    return false;
  }
  if (!Delete) {
    // The list's record shows the new levels until the next update of the list.
    Order->Stop = StopEdit_->value();
    Order->Limit = LimitEdit_->value();
  }
  // A copy travels: the list's record may be replaced while the request waits.
  TCustBillItem Sent;
  Sent.Assign(*Order);
  // The guard lives until the return, so it covers the whole request.
  TWaitGuard Wait;
  return Delete ? Trading()->CancelPendingOrder(Sent, ErrorText) : Trading()->ModifyOrder(Sent, ErrorText);
}

void TfrmTradePendDlg::ModifyClick() {
  const TCustBillItem* Order = Bill();
  // When the order is gone the levels are not checked, and Send reports that the order is missing.
  if (Order && !ValidLevels()) return;
  std::string ErrorText;
  if (Send(false, ErrorText))
    accept();
  else
    ShowInfo(this, GbkToQString(ErrorText));
}

void TfrmTradePendDlg::DeleteClick() {
  std::string ErrorText;
  // Cancelling skips ValidLevels, and Send leaves the record's levels as they were.
  if (Send(true, ErrorText))
    accept();
  else
    ShowInfo(this, GbkToQString(ErrorText));
}
