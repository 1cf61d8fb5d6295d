/*
 * Runs one-click trading: a checkable action whose state is kept in the trading file's settings,
 * and lots lists that all share one chosen index. The first switch-on asks for confirmation, and
 * the answer is saved. A click is held back for the double-click interval so that it can be told
 * apart from a double click. Send checks the link and the product, builds the order with
 * PrepareOrder and sends it with this object as its result receiver; DoOrderResult then raises any
 * refusal. The destructor withdraws that receiver.
 */
#include "client/desk/main/UDeskOneClick.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/desk/main/UDeskTradingFile.h"
#include "client/desk/orders/UOrderDlgParts.h"
#include "client/desk/orders/UOrderSend.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

// Looked up all at once when the switch is made, so that a harvesting run asks for every one.
enum TOneClickText {
  // The order must match the rows of kOneClickTexts, since Texts_ is indexed by these values;
  // ocCount is checked by the static_assert.
  ocConfirmTitle, ocConfirm, ocOn, ocOff, ocOrder, ocSent, ocNotSent, ocRefused, ocNoSession, ocNotTradable,
  ocBadLots, ocCount
};
const char* const kOneClickTexts[][2] = {
    {"ConfirmTitle", "一键交易"},
    {"Confirm",
     "开启一键交易后，点击图表上的卖出、买入按钮或报价格子的卖价、买价，将立即按所选手数以市价下单，"
     "不再弹出订单窗口确认。\n双击仍然打开订单窗口。\n\n确定要开启一键交易吗？"},
    {"SwitchedOn", "一键交易已开启"},
    {"SwitchedOff", "一键交易已关闭"},
    {"Order", "%1 %2 手 %3"},
    {"Sent", "一键交易: %1 已发出"},
    {"NotSent", "一键交易: %1 未发出: %2"},
    {"Refused", "一键交易订单被拒绝: %1"},
    {"NoSession", "交易连接未就绪"},
    {"NotTradable", "该产品不可交易"},
    {"BadLots", "手数无效"},
};
static_assert(std::size(kOneClickTexts) == ocCount, "a text for every TOneClickText");

QString Text(const std::string& Gbk) { return GbkToQString(Gbk); }

}  // namespace

TDeskOneClick::TDeskOneClick(TAppDM& DM, TDeskTradingFile& File, TDeskJournal& Journal, QWidget* Window)
    : QObject(Window), DM_(DM), File_(File), Journal_(Journal), Window_(Window) {
  for (const auto& [Key, Default] : kOneClickTexts) Texts_ << Text(DM.Resources->GetText("OneClick", Key, Utf8ToGbk(Default)));
  actOneClick_ = new QAction(QStringLiteral("一键交易"), Window);
  actOneClick_->setObjectName("actOneClick");
  actOneClick_->setToolTip(Text(DM.Resources->GetText(
      "frmExplorer", "actOneClick.Hint", Utf8ToGbk("一键交易：点击卖出或买入即按市价下单，不再弹出订单窗口"))));
  actOneClick_->setCheckable(true);
  // An account that may not trade has nothing to send: the switch stays off, whatever the file says.
  const TCustomerItem& Customer = DM.Session->Customer;
  actOneClick_->setEnabled(Customer.bCanTrade == 1);
  // The state is set before toggled is connected, so restoring it from the file does not save,
  // does not add a journal line and does not ask again.
  actOneClick_->setChecked(Customer.bCanTrade == 1 && File_.Settings().OneClick);
  connect(actOneClick_, &QAction::toggled, this, &TDeskOneClick::Toggled);

  Choices_ = QtyChoices(DM.Session->Company.QtyList, Customer.LotFactor(), 0);
  // The default quantity is searched for among the choices; if it is absent, the -1 becomes 0, the
  // first choice.
  LotsIndex_ = std::max(IndexOfLots(Choices_, Customer.LotFactor(), Customer.DefaultQty * Customer.LotFactor()), 0);
  ClickTimer_ = new QTimer(this);
  ClickTimer_->setSingleShot(true);
  connect(ClickTimer_, &QTimer::timeout, this, &TDeskOneClick::ClickTimeout);
}

// Orders sent name this object as their result receiver; the destructor withdraws it from the
// trading session.
TDeskOneClick::~TDeskOneClick() { DM_.Trading->ReleaseOrderResults(this); }

bool TDeskOneClick::On() const { return actOneClick_->isChecked(); }

QWidget* TDeskOneClick::NewLotsBox(const char* CaptionName, const char* ListName) {
  auto* Box = new QWidget(Window_);
  auto* Layout = new QHBoxLayout(Box);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Caption = new QLabel(QStringLiteral("手数"), Box);
  Caption->setObjectName(CaptionName);
  auto* List = new QComboBox(Box);
  List->setObjectName(ListName);
  // Each new box opens on the current shared choice.
  FillQtyCombo(List, Choices_, LotsIndex_);
  Layout->addWidget(Caption);
  Layout->addWidget(List);
  connect(List, &QComboBox::currentIndexChanged, this, &TDeskOneClick::ChooseLots);
  // Boxes start hidden while the switch is off; Toggled shows and hides all of them later.
  Box->setVisible(On());
  LotsBoxes_.push_back(Box);
  LotsLists_.push_back(List);
  return Box;
}

void TDeskOneClick::ChooseLots(int Index) {
  // A combo reports -1 when it is emptied, and that must not replace the shared choice.
  if (Index < 0) return;
  LotsIndex_ = Index;
  for (QComboBox* List : LotsLists_) {
    // Without the blocker, each setCurrentIndex would call ChooseLots again for every list.
    const QSignalBlocker Quiet(List);
    List->setCurrentIndex(Index);
  }
}

void TDeskOneClick::SetSessionCurrent(bool Current) {
  for (QWidget* Box : LotsBoxes_) Box->setEnabled(Current);
}

void TDeskOneClick::Toggled(bool On) {
  TTradingSettings& Settings = File_.Settings();
  // Confirmation is asked only until one yes is saved in OneClickConfirmed; after that, switching
  // on is immediate.
  if (On && !Settings.OneClickConfirmed) {
    if (!Confirmed()) {
      // The switch is unchecked under the blocker, so Toggled is not re-entered: a refused
      // switch-on saves nothing, adds no journal line and emits nothing.
      const QSignalBlocker Quiet(actOneClick_);
      actOneClick_->setChecked(false);
      return;
    }
    Settings.OneClickConfirmed = true;
  }
  Settings.OneClick = On;
  File_.Save();
  // A click still waiting on the timer is dropped, so switching off never sends it.
  if (!On) ClickTimer_->stop();
  for (QWidget* Box : LotsBoxes_) Box->setVisible(On);
  Journal_.Add(Texts_[On ? ocOn : ocOff]);
  emit OnSwitched(On);
}

// A warning, No by default: a slip of the hand must not leave the switch on.
bool TDeskOneClick::Confirmed() {
  QMessageBox Box(QMessageBox::Warning, Texts_[ocConfirmTitle], Texts_[ocConfirm], QMessageBox::Yes | QMessageBox::No,
                  Window_);
  Box.setDefaultButton(QMessageBox::No);
  return Box.exec() == QMessageBox::Yes;
}

// The first click waits the double-click time: a second click on the same side makes it a
// double click, for the dialog; a click elsewhere sends the waiting one at once.
void TDeskOneClick::Click(const std::string& Symbol, int Side) {
  // An active timer means a first click is still waiting.
  if (ClickTimer_->isActive()) {
    ClickTimer_->stop();
    if (Symbol == ClickSymbol_ && Side == ClickSide_) {
      emit OnDialog(Symbol);
      return;
    }
    // A click on another symbol or side sends the waiting order at once; the new click then waits
    // in its place.
    Send(ClickSymbol_, ClickSide_);
  }
  ClickSymbol_ = Symbol;
  ClickSide_ = Side;
  ClickTimer_->start(QApplication::doubleClickInterval());
}

void TDeskOneClick::ClickTimeout() { Send(ClickSymbol_, ClickSide_); }

void TDeskOneClick::Send(const std::string& Symbol, int Side) {
  const TCustomerItem& Customer = DM_.Session->Customer;
  const TProductItem* Product = DM_.Session->Products.FindItem(Symbol);
  // Lots is the choice's units times the account's lot factor, for example 5 units with a factor
  // of 0.1 give 0.5; an index outside the choices gives 0.
  const double Lots = LotsIndex_ < int(Choices_.size()) ? Choices_[size_t(LotsIndex_)].Units * Customer.LotFactor() : 0;
  const QString What = Texts_[ocOrder].arg(Text(DM_.Resources->GetText("", Side == 0 ? "Sell" : "Buy", "")),
                                           Text(LotsListText(Lots)), Text(Product ? Product->sName : Symbol));
  // The click waited: the session may have gone meanwhile.
  if (DM_.Trading->LinkState() != TClientTrading::TLinkState::Online)
    return Tell(Texts_[ocNotSent].arg(What, Texts_[ocNoSession]));
  // Only a product whose State is 1 is traded; an unknown symbol is refused the same way.
  if (!Product || Product->State != 1) return Tell(Texts_[ocNotSent].arg(What, Texts_[ocNotTradable]));
  TOrderInput Input;
  Input.Side = Side;
  Input.Lots = Lots;
  TCustBillItem Order;
  // Any fault from PrepareOrder is reported as invalid lots.
  if (PrepareOrder(Input, *Product, Customer, Order) != TOrderFault::None)
    return Tell(Texts_[ocNotSent].arg(What, Texts_[ocBadLots]));
  std::string ErrorText;
  // Passing this makes the dealer's answer come back through DoOrderResult.
  if (!SendNewOrder(*DM_.Trading, this, Order, ErrorText))
    return Tell(Texts_[ocNotSent].arg(What, Text(ErrorText)));
  Journal_.Add(Texts_[ocSent].arg(What));
}

// A fill is told by the journal with every fill; a refusal the journal only lists, so it is
// raised here with the dealer's reason.
void TDeskOneClick::DoOrderResult(const TOrderResult& Result) {
  // Results that succeeded are ignored here.
  if (!Result.Succeeded()) emit OnNotice(Texts_[ocRefused].arg(Text(DM_.Trading->TextById(Result.MsgId, MsgOrderUnknown))));
}

void TDeskOneClick::Tell(const QString& Line) {
  Journal_.Add(Line);
  emit OnNotice(Line);
}
