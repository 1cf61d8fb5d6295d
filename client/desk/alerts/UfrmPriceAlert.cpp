/*
 * Edits a single price alert. The dialog has a product list, the four conditions, a level, a live
 * quote line, a repeat switch and a fault line. Edit loads an alert into the fields, starts the
 * ticks and runs the dialog modally, returning Chosen() only when it is accepted. ProductChosen
 * fits the level's decimals and step to the product. DoTick refreshes the quote for the chosen
 * product. OkClick refuses a missing level and one the current quote already meets.
 */
#include "client/desk/alerts/UfrmPriceAlert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "Public/AnsiCodec.h"
#include "client/desk/alerts/UDeskAlerts.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UFieldAlarm.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/base/ULocalizeForm.h"
#include "client/model/UProducts.h"

namespace {

constexpr double kMaxLevel = 1e9;
constexpr int kMinWidth = 380;

}  // namespace

TfrmPriceAlert::TfrmPriceAlert(TAppDM& DM, const TDeskAlerts& Alerts, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent), Alerts_(Alerts) {
  setObjectName("frmPriceAlert");
  setWindowTitle(QStringLiteral("价格提醒"));
  setMinimumWidth(kMinWidth);
  auto* Grid = new QGridLayout(this);
  const auto AddRow = [&](int Row, const char* Name, const char* Caption, QWidget* Field) {
    auto* Label = new QLabel(QString::fromUtf8(Caption), this);
    Label->setObjectName(Name);
    Grid->addWidget(Label, Row, 0);
    Grid->addWidget(Field, Row, 1);
    return Label;
  };
  Product_ = new QComboBox(this);
  Product_->setObjectName("cmbAlertProduct");
  for (int I = 0; I < Products()->Count(); ++I) {
    const TProductItem& P = *Products()->Items(I);
    // The item data holds the symbol, so lookups by symbol and ChosenSymbol work while the list
    // shows product names.
    Product_->addItem(GbkToQString(P.sName), QString::fromStdString(P.Symbol));
  }
  Condition_ = new QComboBox(this);
  Condition_->setObjectName("cmbAlertCondition");
  for (const auto Side : {TPriceAlert::Bid, TPriceAlert::Ask})
    for (const auto When : {TPriceAlert::AtOrAbove, TPriceAlert::AtOrBelow})
      Condition_->addItem(Alerts_.ConditionText(Side, When), int(Side) * 2 + int(When));
  Price_ = new QDoubleSpinBox(this);
  Price_->setObjectName("edtAlertPrice");
  Price_->setRange(0, kMaxLevel);
  QuoteFormat_ = GbkToQString(GetText("AlertQuote", Utf8ToGbk("卖出价 %1    买入价 %2")));
  Quote_ = new QLabel(this);
  Quote_->setObjectName("lblAlertQuote");
  Quote_->setProperty("Tag", kKeepCaptionTag);
  AddRow(0, "lblAlertProduct", "商品:", Product_);
  AddRow(1, "lblAlertCondition", "条件:", Condition_);
  PriceLabel_ = AddRow(2, "lblAlertPrice", "价格:", Price_);
  AddRow(3, "lblAlertNow", "现价:", Quote_);
  Repeat_ = new QCheckBox(QStringLiteral("价格回到另一侧后再次提醒"), this);
  Repeat_->setObjectName("chbAlertRepeat");
  Grid->addWidget(Repeat_, 4, 0, 1, 2);
  Fault_ = new QLabel(this);
  Fault_->setObjectName("lblAlertFault");
  Fault_->setWordWrap(true);
  Fault_->setStyleSheet(QStringLiteral("color: #ff6060;"));
  Grid->addWidget(Fault_, 5, 0, 1, 2);
  auto* Ok = new QPushButton(QStringLiteral("确定"), this);
  Ok->setObjectName("btnAlertOk");
  Ok->setDefault(true);
  auto* Cancel = new QPushButton(QStringLiteral("取消"), this);
  Cancel->setObjectName("btnAlertCancel");
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(Ok);
  Buttons->addWidget(Cancel);
  Grid->addLayout(Buttons, 6, 0, 1, 2);
  Grid->setColumnStretch(1, 1);
  connect(Product_, &QComboBox::currentIndexChanged, this, &TfrmPriceAlert::ProductChosen);
  connect(Ok, &QPushButton::clicked, this, &TfrmPriceAlert::OkClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate();
  SetNormalStyle(PriceLabel_, "");
  // This is called directly so the first product's format and quote apply before Edit runs.
  ProductChosen();
}

std::string TfrmPriceAlert::ChosenSymbol() const { return Product_->currentData().toString().toStdString(); }

TPriceAlert TfrmPriceAlert::Chosen() const {
  TPriceAlert Alert;
  Alert.Symbol = ChosenSymbol();
  const int Condition = Condition_->currentData().toInt();
  Alert.Side = TPriceAlert::TSide(Condition / 2);
  Alert.When = TPriceAlert::TWhen(Condition % 2);
  Alert.Price = Price_->value();
  Alert.Repeat = Repeat_->isChecked();
  return Alert;
}

bool TfrmPriceAlert::Edit(TPriceAlert& Alert) {
  const int Product = Product_->findData(QString::fromStdString(Alert.Symbol));
  // A symbol not in the list falls back to the first product.
  Product_->setCurrentIndex(Product < 0 ? 0 : Product);
  // Called explicitly because setCurrentIndex emits nothing when the index does not change. It
  // must come before setValue, because setting decimals afterwards would round the level.
  ProductChosen();
  Condition_->setCurrentIndex(Condition_->findData(int(Alert.Side) * 2 + int(Alert.When)));
  Price_->setValue(Alert.Price);
  Repeat_->setChecked(Alert.Repeat);
  // The quote line follows ticks only from here on, while the dialog runs.
  StartTicks();
  if (exec() != QDialog::Accepted) return false;
  Alert = Chosen();
  return true;
}

void TfrmPriceAlert::ProductChosen() {
  const TProductItem* Product = Products()->FindItem(ChosenSymbol());
  // An unknown product, or one with no positive unit, gets 4 decimals and a step of 0.0001.
  Price_->setDecimals(Product ? Product->Digit : 4);
  Price_->setSingleStep(Product && Product->dUnit > 0 ? Product->dUnit : 0.0001);
  ShowQuote();
}

void TfrmPriceAlert::ShowQuote() {
  const TProductItem* Product = Products()->FindItem(ChosenSymbol());
  if (!Product) return Quote_->clear();
  Quote_->setText(QuoteFormat_.arg(PriceText(Product->Bid, Product->Digit), PriceText(Product->Ask, Product->Digit)));
}

void TfrmPriceAlert::DoTick(QObject*, const TTick& Tick) {
  // Ticks for products other than the chosen one leave the quote line alone.
  if (SameSymbol(TickSymbol(Tick), ChosenSymbol())) ShowQuote();
}

void TfrmPriceAlert::OkClick() {
  SetFieldAlarm(PriceLabel_, false);
  Fault_->clear();
  const TProductItem* Product = Products()->FindItem(ChosenSymbol());
  const TPriceAlert Alert = Chosen();
  const auto Text = [this](const char* Key, const char* Default) {
    return GbkToQString(GetText(Key, Utf8ToGbk(Default)));
  };
  QString Fault;
  // The negated comparison also rejects a level of 0.
  if (!Product || !(Alert.Price > 0))
    Fault = Text("AlertNeedsPrice", "请选择商品并输入大于 0 的价格。");
  else if (Alert.Reached(Product->Bid, Product->Ask))
    Fault = Text("AlertAlreadyMet", "现价已经满足这个条件: 提醒只在价格穿过 %1 时响起，请输入另一侧的价格。")
                .arg(PriceText(Alert.Price, Product->Digit));
  // accept is only reached when no fault was found, so the caller's alert is replaced only by a
  // checked one.
  if (Fault.isEmpty()) return accept();
  Fault_->setText(Fault);
  // The reason wraps within the dialog's width; the dialog grows to its lines.
  adjustSize();
  // The level's label is marked whatever the fault, including when the product is missing.
  RaiseFieldAlarm(PriceLabel_, Price_);
}
