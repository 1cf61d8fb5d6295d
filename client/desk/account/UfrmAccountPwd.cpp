/*
 * Changes the account's password through three masked fields. Validate compares the old password
 * with the account's stored digest and requires a non-empty new password that matches the
 * confirmation, marking the labels of the failing fields. btnSubmitClick sends the digest of the
 * new password through the trading session and reports the outcome. On success it closes the
 * dialog as accepted.
 */
#include "client/desk/account/UfrmAccountPwd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UFieldAlarm.h"
#include "client/desk/base/UWaitGuard.h"
#include "client/model/UCustomer.h"
#include "client/session/UClientTrading.h"

TfrmAccountPwd::TfrmAccountPwd(TAppDM& DM, QWidget* Parent) : TfrmBaseDlgEx(DM, Parent) {
  setObjectName("frmAccountPwd");
  setWindowTitle(QStringLiteral("设置密码"));
  auto* Grid = new QGridLayout(this);
  Grid->setHorizontalSpacing(12);
  edtOldPwd = AddField("lblOldPwd", "旧密码：", "edtOldPwd", 0, lblOldPwd);
  edtNewPwd = AddField("lblNewPwd", "新密码：", "edtNewPwd", 1, lblNewPwd);
  edtConfirmPwd = AddField("lblConfirmPwd", "确认密码：", "edtConfirmPwd", 2, lblConfirmPwd);

  auto* btnSubmit = new QPushButton(QStringLiteral("提交"), this);
  btnSubmit->setObjectName("btnSubmit");
  btnSubmit->setDefault(true);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(btnSubmit);
  Grid->addLayout(Buttons, 3, 0, 1, 2);
  connect(btnSubmit, &QPushButton::clicked, this, &TfrmAccountPwd::btnSubmitClick);
  FormCreate();
}

// Puts a caption and a masked edit on Row of the dialog's layout, handing the label back through
// Label. The constructor must have installed the QGridLayout first, because the layout is cast to
// one without a check.
QLineEdit* TfrmAccountPwd::AddField(const char* LabelName, const char* Caption, const char* EditName,
                                    int Row, QLabel*& Label) {
  Label = new QLabel(QString::fromUtf8(Caption), this);
  Label->setObjectName(LabelName);
  auto* Edit = new QLineEdit(this);
  Edit->setObjectName(EditName);
  Edit->setEchoMode(QLineEdit::Password);
  Edit->setMinimumWidth(200);
  auto* Grid = static_cast<QGridLayout*>(layout());
  Grid->addWidget(Label, Row, 0);
  Grid->addWidget(Edit, Row, 1);
  return Edit;
}

bool TfrmAccountPwd::Validate() {
  // Marks from an earlier attempt are cleared first, so only the current failure is shown.
  for (QLabel* Label : {lblOldPwd, lblNewPwd, lblConfirmPwd}) SetFieldAlarm(Label, false);
  // The digest upper-cases the password, so the old one may be typed in any letter case.
  if (!SameText(PasswordDigest(QStringToGbk(edtOldPwd->text())), Customer()->password)) {
    RaiseFieldAlarm(lblOldPwd, edtOldPwd);
    return false;
  }
  // Surrounding spaces are dropped from both the new password and the confirmation, so a new
  // password of only spaces counts as empty.
  const std::string NewPwd = Trim(QStringToGbk(edtNewPwd->text()));
  if (NewPwd.empty() || NewPwd != Trim(QStringToGbk(edtConfirmPwd->text()))) {
    // A mismatch marks both the new and the confirmation labels.
    SetFieldAlarm(lblConfirmPwd, true);
    RaiseFieldAlarm(lblNewPwd, edtNewPwd);
    return false;
  }
  return true;
}

void TfrmAccountPwd::btnSubmitClick() {
  if (!Validate()) return;
  // This is trimmed exactly as in Validate, so the digest is taken from the same text that was
  // checked.
  const std::string NewPwd = Trim(QStringToGbk(edtNewPwd->text()));
  std::string ErrorText;
  bool Changed = false;
  if (Trading()) {
    TWaitGuard Wait;
    // The account record keeps the old digest until the server sends the account again.
    Changed = Trading()->ChangePassword(Customer()->CustId, 0, PasswordDigest(NewPwd), ErrorText);
  }
  // The server's error text is shown when it gave one, and the dialog stays open for another try.
  if (!Changed) {
    ShowInfo(this, GbkToQString(ErrorText.empty() ? Utf8ToGbk("修改密码失败") : ErrorText));
    return;
  }
  ShowInfo(this, GbkToQString(GetText("ChangePasswordSucc", Utf8ToGbk("修改密码成功。"))));
  accept();
}
