/*
 * Collects a new customer's details, checks them, then connects and asks the server to register an
 * account. The constructor puts a heading, one label and edit per field, and the buttons into one
 * grid. Validate marks the first invalid field; btnSubmitClick fills a TCustomerItem, connects and
 * registers under a wait guard, then shows the new account number in the read-only fields and
 * accepts the dialog.
 */
#include "client/desk/login/UfrmCustRegister.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UFieldAlarm.h"
#include "client/desk/base/UWaitGuard.h"
#include "client/model/UCustomer.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"

namespace {

std::string Gbk(const QLineEdit* Edit) { return QStringToGbk(Edit->text()); }

}  // namespace

TfrmCustRegister::TfrmCustRegister(TAppDM& DM, QWidget* Parent) : TfrmBaseDlgEx(DM, Parent) {
  setObjectName("frmCustRegister");
  setWindowTitle(QStringLiteral("Customer Register"));

  // Created with this dialog as parent, the grid becomes its layout; AddField fetches it through
  // layout(), so fields can only be added after this line.
  auto* Grid = new QGridLayout(this);
  Grid->setHorizontalSpacing(12);
  auto* Label1 = new QLabel(QStringLiteral("个人资料"), this);
  Label1->setObjectName("Label1");
  QFont Heading = Label1->font();
  Heading.setBold(true);
  Heading.setPointSize(Heading.pointSize() + 2);
  Label1->setFont(Heading);
  auto* Label2 = new QLabel(QStringLiteral("请填写下列所有字段以开设账户"), this);
  Label2->setObjectName("Label2");
  Grid->addWidget(Label1, 0, 0, 1, 2);
  Grid->addWidget(Label2, 1, 0, 1, 2);

  // Fields take rows 2 to 10, below the heading rows 0 and 1; the buttons take row 11.
  edtName = AddField("lblName", "名称:", "edtName", 2, lblName);
  edtArea = AddField("lblArea", "地区:", "edtArea", 3, lblArea);
  edtIDCard = AddField("lblIDCard", "身份证号:", "edtIDCard", 4, lblIDCard);
  const QString IDCardHint = Hint("IDCardHint", "18位身份证号码");
  edtIDCard->setPlaceholderText(IDCardHint);
  edtIDCard->setToolTip(IDCardHint);
  edtEmail = AddField("lblEmail", "E-mail:", "edtEmail", 5, lblEmail);
  edtAddress = AddField("lblAddress", "地址:", "edtAddress", 6, lblAddress);
  edtTel = AddField("lblTel", "电话:", "edtTel", 7, lblTel);
  edtTel->setToolTip(Hint("TelHint", "电话号码"));
  edtMobile = AddField("lblMobile", "手机：", "edtMobile", 8, lblMobile);
  // These two labels stay local because Validate never marks them.
  QLabel* lblCustId = nullptr;
  QLabel* lblPassword = nullptr;
  edtCustId = AddField("lblCustId", "帐号ID", "edtCustId", 9, lblCustId);
  edtPassword = AddField("lblPassword", "密码", "edtPassword", 10, lblPassword);
  // Read-only: only a successful registration writes into them.
  edtCustId->setReadOnly(true);
  edtPassword->setReadOnly(true);

  btnSubmit = new QPushButton(QStringLiteral("提交"), this);
  btnSubmit->setObjectName("btnSubmit");
  btnSubmit->setDefault(true);
  auto* btnClose = new QPushButton(QStringLiteral("关闭"), this);
  btnClose->setObjectName("btnClose");
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(btnSubmit);
  Buttons->addWidget(btnClose);
  Grid->addLayout(Buttons, 11, 0, 1, 2);
  connect(btnSubmit, &QPushButton::clicked, this, &TfrmCustRegister::btnSubmitClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

  // FormCreate runs last, after every widget it may look up by name exists.
  FormCreate();
}

QLineEdit* TfrmCustRegister::AddField(const char* LabelName, const char* Caption, const char* EditName,
                                      int Row, QLabel*& Label) {
  Label = new QLabel(QString::fromUtf8(Caption), this);
  Label->setObjectName(LabelName);
  auto* Edit = new QLineEdit(this);
  Edit->setObjectName(EditName);
  Edit->setMinimumWidth(260);
  auto* Grid = static_cast<QGridLayout*>(layout());
  Grid->addWidget(Label, Row, 0);
  Grid->addWidget(Edit, Row, 1);
  return Edit;
}

// A field's hint is no caption: looked up under the dialog's name by a key of its own.
QString TfrmCustRegister::Hint(const char* Key, const char* Default) const {
  // The default is UTF-8 source text converted to GBK to serve as the lookup's fallback; with no
  // resources that default is shown.
  const std::string Text = Utf8ToGbk(Default);
  return GbkToQString(Resources() ? Resources()->GetText("frmCustRegister", Key, Text) : Text);
}

QString TfrmCustRegister::NewCustId() const { return edtCustId->text().trimmed(); }

bool TfrmCustRegister::Validate() {
  // All seven alarms are cleared first, so a field corrected since the last try is no longer
  // marked.
  for (QLabel* Label : {lblName, lblArea, lblIDCard, lblEmail, lblAddress, lblTel, lblMobile})
    SetFieldAlarm(Label, false);
  struct TRule {
    QLabel* Label;
    QLineEdit* Edit;
    bool Valid;
  };
  // Every rule is evaluated while the array is built, but only the first failing one in this order
  // is marked before returning; e.g. an empty name and a bad mobile number mark only the name.
  const TRule Rules[] = {
      {lblName, edtName, !Trim(Gbk(edtName)).empty()},
      {lblArea, edtArea, !Trim(Gbk(edtArea)).empty()},
      {lblIDCard, edtIDCard, IsIdCardNumber(Gbk(edtIDCard))},
      {lblEmail, edtEmail, !Trim(Gbk(edtEmail)).empty()},
      {lblAddress, edtAddress, !Trim(Gbk(edtAddress)).empty()},
      {lblTel, edtTel, IsPhoneNumber(Gbk(edtTel))},
      {lblMobile, edtMobile, IsPhoneNumber(Gbk(edtMobile))},
  };
  for (const TRule& Rule : Rules) {
    if (Rule.Valid) continue;
    RaiseFieldAlarm(Rule.Label, Rule.Edit);
    return false;
  }
  return true;
}

void TfrmCustRegister::btnSubmitClick() {
  if (!Validate()) return;
  TCustomerItem Account;
  // Only the name is trimmed; the other fields are stored as typed.
  Account.FirstName = Trim(Gbk(edtName));
  Account.itype = 0;
  Account.IDCard = Gbk(edtIDCard);
  Account.Area = Gbk(edtArea);
  Account.Address = Gbk(edtAddress);
  Account.Tel = Gbk(edtTel);
  Account.Mobile = Gbk(edtMobile);
  Account.Email = Gbk(edtEmail);
  Account.bCanFund = 1;
  Account.bCanTrade = 1;
  std::string ErrorText;
  bool Connected = false;
  bool Registered = false;
  {
    // The wait guard covers only connecting and registering, so it ends before any message box
    // opens.
    TWaitGuard Wait;
    Connected = AppDM().ConnectDefault(ErrorText);
    // Registration is tried only when the connection succeeded.
    Registered = Connected && Trading()->RegisterAccount(Account, ErrorText);
  }
  // A failed connection shows ConnectDefault's error text; a failed registration shows a fixed
  // resource text instead.
  if (!Connected) {
    ShowInfo(this, GbkToQString(ErrorText));
    return;
  }
  if (!Registered) {
    ShowInfo(this, GbkToQString(GetText("RegistCustFailed", Utf8ToGbk("注册账户失败,请稍后再试."))));
    return;
  }
  const QString CustId = GbkToQString(Account.CustId);
  edtCustId->setText(CustId);
  edtPassword->setText(CustId);
  // replace substitutes every %s, so a format with two of them gets the number in both places.
  const QString Format =
      GbkToQString(GetText("RegistCustSuccess", Utf8ToGbk("注册账户成功, 登录名: %s  密码: %s")));
  // The new account's number is both its login name and its first password.
  ShowInfo(this, QString(Format).replace("%s", CustId));
  // Submit is disabled before the dialog is accepted.
  btnSubmit->setEnabled(false);
  accept();
}
