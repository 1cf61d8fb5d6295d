/*
 * Runs a modal dialog that reads a trailing-stop distance, in points, for one open position. Edit
 * looks up the position and its product, Load fills the labels and the spin box, and exec runs the
 * dialog. OkClick accepts only a distance of at least the product's minimum, and only while the
 * position is still among the session's bills. The texts come from the resource table under the
 * keys of kTrailingTexts, falling back to the built-in defaults. They are kept in Texts_ in
 * TTrailingText order, which Load and OkClick index.
 */
#include "client/desk/orders/UfrmTrailingStop.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/orders/UOrderDlgParts.h"
#include "client/model/UCustBills.h"
#include "client/model/UMessageIds.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/model/UTradingSettings.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"
#include "client/session/UTrailingLevel.h"

namespace {

// The enum values index both kTrailingTexts and Texts_, so a new text needs an entry at the same
// place in each; the static_assert below checks only that the counts agree.
enum TTrailingText { ttPosition, ttNoStop, ttLeast, ttTooNear, ttCount };
// Each entry is a resource key and its default text; the %1 to %4 markers are filled by
// QString::arg in Load and OkClick.
const char* const kTrailingTexts[][2] = {
    {"Position", "#%1  %2  %3 %4 手"},
    {"NoStop", "无"},
    {"Least", "最小 %1 点"},
    {"TooNear", "距离不能小于本产品的最小止损距离 %1 点。"},
};
static_assert(std::size(kTrailingTexts) == ttCount, "a text for every TTrailingText");

QString U(const char* Utf8) { return QString::fromUtf8(Utf8); }

}  // namespace

TfrmTrailingStop::TfrmTrailingStop(TAppDM& AppDM, QWidget* Parent) : TfrmBaseDlgEx(AppDM, Parent) {
  setObjectName("frmTrailingStop");
  setWindowTitle(U("移动止损"));
  // Each default is converted to GBK for GetText and the result converted back; without Resources
  // the defaults are used as they are. Appending in table order makes Texts_[ttX] the text for
  // ttX.
  for (const auto& [Key, Default] : kTrailingTexts)
    Texts_ << GbkToQString(Resources() ? Resources()->GetText("TrailingStop", Key, Utf8ToGbk(Default)) : Utf8ToGbk(Default));
  auto* Grid = new QGridLayout(this);
  Grid->setHorizontalSpacing(12);
  Position_ = NewLabel(this, "lblPosition");
  Stop_ = NewLabel(this, "lblStop");
  Distance_ = new QSpinBox(this);
  Distance_->setObjectName("edtDistance");
  // The spin box only keeps the value between 1 and MaxPoints; the product's own minimum is not
  // its lower bound but is checked in OkClick.
  Distance_->setRange(1, TTradingSettings::MaxPoints);
  LeastHint_ = NewLabel(this, "lblLeast");
  Fault_ = NewFaultLine(this, "lblLevelFault");
  QLabel* Note = NewLabel(this, "lblTerminalNote", U("移动止损由本终端执行: 终端关闭时止损不会移动。"));
  Note->setWordWrap(true);
  auto* Ok = new QPushButton(U("确定"), this);
  Ok->setObjectName("btnOK");
  Ok->setDefault(true);
  auto* Cancel = new QPushButton(U("取消"), this);
  Cancel->setObjectName("btnCancel");
  Grid->addWidget(NewLabel(this, "lblPositionCaption", U("订单:")), 0, 0);
  Grid->addWidget(Position_, 0, 1, 1, 2);
  Grid->addWidget(NewLabel(this, "lblStopCaption", U("当前止损:")), 1, 0);
  Grid->addWidget(Stop_, 1, 1, 1, 2);
  Grid->addWidget(NewLabel(this, "lblDistanceCaption", U("距离(点):")), 2, 0);
  Grid->addWidget(Distance_, 2, 1);
  Grid->addWidget(LeastHint_, 2, 2);
  Grid->addWidget(Fault_, 3, 0, 1, 3);
  Grid->addWidget(Note, 4, 0, 1, 3);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(Ok);
  Buttons->addWidget(Cancel);
  Grid->addLayout(Buttons, 5, 0, 1, 3);
  Grid->setColumnStretch(2, 1);
  // Wide enough for the note to read in two lines at most.
  setMinimumWidth(380);
  connect(Ok, &QPushButton::clicked, this, &TfrmTrailingStop::OkClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Any change of the distance clears a refusal shown by OkClick, so the fault line and the red
  // mark only ever describe the value that was refused.
  connect(Distance_, &QSpinBox::valueChanged, this, [this] {
    Fault_->clear();
    SetEditAlarm(Distance_, false);
  });
  FormCreate();
}

// Points is written only when the dialog is accepted; after a failed lookup or a cancel it keeps
// the value it came in with.
bool TfrmTrailingStop::Edit(const std::string& BillId, int& Points) {
  TCustBillItem* Position = nullptr;
  if (!AppDM().Session->Bills.FindBill(BillId, Position)) return false;
  const TProductItem* Product = Products()->FindItem(Position->Symbol);
  if (!Product) return false;
  BillId_ = BillId;
  Load(*Position, *Product, Points);
  if (exec() != QDialog::Accepted) return false;
  Points = Distance_->value();
  return true;
}

void TfrmTrailingStop::Load(const TCustBillItem& Position, const TProductItem& Product, int Points) {
  // Stored before the dialog runs because OkClick compares the chosen distance against it.
  Least_ = MinTrailingPoints(Product);
  // The open quantity is Amount less CloseAmount, taken as a double first; an itype of 0 picks the
  // Sell text and any other value Buy.
  Position_->setText(Texts_[ttPosition].arg(GbkToQString(Position.BillId), GbkToQString(Product.sName),
                                            GbkToQString(GetText(Position.itype == 0 ? "Sell" : "Buy", "")),
                                            LotsText(Product, double(Position.Amount) - Position.CloseAmount)));
  // A stop of 0 shows the no-stop text instead of a price.
  Stop_->setText(Position.Stop == 0 ? Texts_[ttNoStop] : PriceText(Position.Stop, Product.Digit));
  LeastHint_->setText(Texts_[ttLeast].arg(Least_));
  // A Points of 0 or less starts at the least allowed distance: Points 0 with a Least_ of 15 shows
  // 15. The selection lets the first keystroke replace the value.
  Distance_->setValue(Points > 0 ? Points : Least_);
  Distance_->selectAll();
}

// The position may have closed while the dialog was open: it is looked up again.
void TfrmTrailingStop::OkClick() {
  // A refused distance keeps the dialog open with the field marked and the minimum named: 10
  // against a Least_ of 15 shows the too-near text with 15.
  if (Distance_->value() < Least_) {
    SetEditAlarm(Distance_, true);
    Fault_->setText(Texts_[ttTooNear].arg(Least_));
    Distance_->setFocus();
    return;
  }
  TCustBillItem* Position = nullptr;
  if (!AppDM().Session->Bills.FindBill(BillId_, Position)) {
    ShowInfo(this, GbkToQString(Trading()->TextById(MsgPositionClosed)));
    reject();
    return;
  }
  accept();
}
