#include "client/desk/account/UfrmAccountDlgX.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iterator>

#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UCustomer.h"
#include "client/session/UClientTrading.h"

namespace {

struct TFigure {
  const char* Name;
  const char* Caption;
  QString (*Text)(const TCustomerItem&);
};

// The figures in the order they are shown, down the first column and then the second; the
// account is looked up at every refresh, so a replaced record is never read through a stale
// pointer. A figure of nothing reads 0.00: a blank field looks like a figure not yet known.
const TFigure kFigures[] = {
    {"CustId", "账户：", [](const TCustomerItem& C) { return GbkToQString(C.CustId); }},
    {"FirstName", "客户名称：", [](const TCustomerItem& C) { return GbkToQString(C.FirstName); }},
    {"Leverage", "杠杆：",
     [](const TCustomerItem& C) { return C.Leverage > 0 ? QStringLiteral("1:%1").arg(C.Leverage) : QString(); }},
    {"Currency", "币种：", [](const TCustomerItem& C) { return GbkToQString(C.Currency); }},
    {"OpenTrades", "订单数：", [](const TCustomerItem& C) { return QString::number(C.OpenTrades); }},
    {"MTMpl", "浮动盈/亏：", [](const TCustomerItem& C) { return MoneyText(C.MTMpl); }},
    {"Comm", "加工费：", [](const TCustomerItem& C) { return MoneyText(C.Comm); }},
    {"Prms", "隔夜费：", [](const TCustomerItem& C) { return MoneyText(C.Prms); }},
    {"Netpl", "净值盈/亏：", [](const TCustomerItem& C) { return MoneyText(C.Netpl); }},
    {"usedMrg", "已用保证金：", [](const TCustomerItem& C) { return MoneyText(C.usedMrg); }},
    {"Balance", "余额：", [](const TCustomerItem& C) { return MoneyText(C.Balance); }},
    {"Equity", "净值：", [](const TCustomerItem& C) { return MoneyText(C.Equity); }},
    {"MC", "冻结：", [](const TCustomerItem& C) { return MoneyText(C.MC); }},
    {"usedMrgScale", "已用保证金%：", [](const TCustomerItem& C) { return PercentText(C.usedMrgScale); }},
    {"usblMrg", "可用保证金：", [](const TCustomerItem& C) { return MoneyText(C.usblMrg); }},
    {"usblMrgScale", "可用保证金%：", [](const TCustomerItem& C) { return PercentText(C.usblMrgScale); }},
};
constexpr int kRowsPerColumn = int(std::size(kFigures) + 1) / 2;

}  // namespace

TfrmAccountDlgX::TfrmAccountDlgX(TAppDM& DM, QWidget* Parent) : TfrmBaseDlgEx(DM, Parent) {
  setObjectName("frmAccountDlgX");
  setWindowTitle(QStringLiteral("账户信息"));
  auto* Grid = new QGridLayout(this);
  Grid->setHorizontalSpacing(12);
  int Row = 0;
  for (const TFigure& Figure : kFigures) {
    auto* Label = new QLabel(QString::fromUtf8(Figure.Caption), this);
    Label->setObjectName(QStringLiteral("lbl") + Figure.Name);
    Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("edt") + Figure.Name);
    Edit->setReadOnly(true);
    Edit->setMinimumWidth(180);
    Grid->addWidget(Label, Row % kRowsPerColumn, (Row / kRowsPerColumn) * 2);
    Grid->addWidget(Edit, Row % kRowsPerColumn, (Row / kRowsPerColumn) * 2 + 1);
    Fields_.push_back(Edit);
    ++Row;
  }
  auto* btnExit = new QPushButton(QStringLiteral("退出"), this);
  btnExit->setObjectName("btnExit");
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(btnExit);
  Grid->addLayout(Buttons, kRowsPerColumn, 0, 1, 4);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  // A new account record (a deposit, a closed trade) changes the balance without a tick.
  if (Trading()) connect(Trading(), &TClientTrading::OnCustomerChanged, this, &TfrmAccountDlgX::RefreshFields);
  FormCreate();
}

void TfrmAccountDlgX::InitDialog() {
  RefreshFields();
  StartTicks();
}

// The main window recomputes the totals before the dialog's observer hears the same tick.
void TfrmAccountDlgX::DoTick(QObject*, const TTick&) {
  const TCustomerItem* C = Customer();
  if (C && C->TotalsValid) RefreshFields();
}

void TfrmAccountDlgX::RefreshFields() {
  const TCustomerItem* C = Customer();
  if (!C) return;
  for (size_t I = 0; I < Fields_.size(); ++I) Fields_[I]->setText(kFigures[I].Text(*C));
}
