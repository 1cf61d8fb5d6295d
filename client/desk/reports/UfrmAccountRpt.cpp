/*
 * Builds a modal dialog that shows the session customer's account and name read-only and offers a
 * start and an end date picker. The start defaults to the first day of the server's current month
 * and the end to the server's today. Submit accepts only when the end is not before the start.
 * Callers then read the range through StartDate and EndDate, which turn the pickers' whole days
 * back into TDateTime day counts.
 */
#include "client/desk/reports/UfrmAccountRpt.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Public/AnsiCodec.h"
#include "client/desk/base/ULocalizeForm.h"
#include "client/model/UCustomer.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

namespace {

// TDateTime's whole part counts days from this day: ToDate(2.0) is two days after it, and FromDate
// of that day gives 2.0 again.
const QDate kDayZero(1899, 12, 30);

// The cast drops the time of day, so 2.75 maps to the same day as 2.0.
QDate ToDate(TDateTime T) { return kDayZero.addDays(qint64(T)); }
TDateTime FromDate(const QDate& D) { return TDateTime(kDayZero.daysTo(D)); }

QLineEdit* ReadOnlyField(const std::string& Gbk, const char* Name, QWidget* Parent) {
  // The stored text is GBK and is converted to UTF-8 before Qt sees it.
  auto* Edit = new QLineEdit(QString::fromStdString(GbkToUtf8(Gbk)), Parent);
  Edit->setObjectName(Name);
  Edit->setReadOnly(true);
  return Edit;
}

QDateEdit* DatePicker(const QDate& Date, const char* Name, QWidget* Parent) {
  auto* Edit = new QDateEdit(Date, Parent);
  Edit->setObjectName(Name);
  Edit->setCalendarPopup(true);
  Edit->setDisplayFormat("yyyy-MM-dd");
  return Edit;
}

}  // namespace

TfrmAccountRpt::TfrmAccountRpt(TAppDM& DM, const QString& Title, QWidget* Parent) : TfrmBaseDlgEx(DM, Parent) {
  setObjectName("frmAccountRpt");
  setWindowTitle(Title);
  setProperty("Tag", kKeepCaptionTag);
  const QDate Today = ToDate(DM.Session->Params.ServerNow());
  auto* Grid = new QGridLayout(this);
  auto AddRow = [&](int Row, const char* Name, const char* Caption, QWidget* Field) {
    auto* Label = new QLabel(QString::fromUtf8(Caption), this);
    Label->setObjectName(Name);
    Grid->addWidget(Label, Row, 0);
    Grid->addWidget(Field, Row, 1);
  };
  AddRow(0, "lblCustId", "账户：", ReadOnlyField(DM.Session->Customer.CustId, "edtCustId", this));
  AddRow(1, "lblCustName", "客户名称：", ReadOnlyField(DM.Session->Customer.FirstName, "edtCustName", this));
  dtpStart = DatePicker(QDate(Today.year(), Today.month(), 1), "dtpStart", this);
  dtpEnd = DatePicker(Today, "dtpEnd", this);
  AddRow(2, "lblStart", "起始日期：", dtpStart);
  AddRow(3, "lblEnd", "截止日期：", dtpEnd);
  auto* btnSubmit = new QPushButton(QStringLiteral("提交"), this);
  btnSubmit->setObjectName("btnSubmit");
  btnSubmit->setDefault(true);
  auto* btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName("btnCancel");
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(btnSubmit);
  Buttons->addWidget(btnCancel);
  Grid->addLayout(Buttons, 4, 0, 1, 2);
  connect(btnSubmit, &QPushButton::clicked, this, &TfrmAccountRpt::btnSubmitClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate();
}

TDateTime TfrmAccountRpt::StartDate() const { return FromDate(dtpStart->date()); }
// 86399/86400 of a day is 23:59:59, so picked day N ends at about N + 0.99998843.
TDateTime TfrmAccountRpt::EndDate() const { return FromDate(dtpEnd->date()) + 86399.0 / 86400.0; }

void TfrmAccountRpt::btnSubmitClick() {
  // An end before the start leaves the dialog open without a message.
  if (dtpEnd->date() < dtpStart->date()) return;
  accept();
}
