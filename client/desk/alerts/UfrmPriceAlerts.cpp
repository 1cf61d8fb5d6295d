/*
 * Lists the alerts held by TDeskAlerts in a three-column table and sends new, change and delete
 * back to it. The table's row index is the index into Alerts().Items(), so the change and delete
 * handlers pass ChosenRow straight to Store or Remove. The table only fills itself: Fill runs once
 * at construction and again whenever TDeskAlerts signals OnAlertsChanged. Changing an alert goes
 * through a TfrmPriceAlert dialog that works on a copy.
 */
#include "client/desk/alerts/UfrmPriceAlerts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Public/AnsiCodec.h"
#include "client/desk/alerts/UDeskAlerts.h"
#include "client/desk/alerts/UfrmPriceAlert.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/model/UProducts.h"

TfrmPriceAlerts::TfrmPriceAlerts(TAppDM& DM, TDeskAlerts& Alerts, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent), Alerts_(Alerts) {
  setObjectName("frmPriceAlerts");
  setWindowTitle(QStringLiteral("价格提醒"));
  // Each text is looked up by key in the form's texts, with the Chinese default converted to GBK
  // for the lookup and the result back to QString for the widgets.
  const auto Text = [this](const char* Key, const char* Default) {
    return GbkToQString(GetText(Key, Utf8ToGbk(Default)));
  };
  // The four state words are looked up once here, because Fill writes them into every row on each
  // refill.
  Repeats_ = Text("AlertRepeats", "重复");
  Once_ = Text("AlertOnce", "一次");
  Waiting_ = Text("AlertWaiting", "等待中");
  Done_ = Text("AlertDone", "已提醒");
  List_ = new QTableWidget(0, 3, this);
  List_->setObjectName("lstPriceAlerts");
  List_->setHorizontalHeaderLabels(
      {Text("AlertTitle", "提醒"), Text("AlertRepeatTitle", "次数"), Text("AlertStateTitle", "状态")});
  List_->setSelectionBehavior(QAbstractItemView::SelectRows);
  List_->setSelectionMode(QAbstractItemView::SingleSelection);
  List_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List_->verticalHeader()->hide();
  List_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  List_->setMinimumSize(460, 220);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(List_, 1);
  auto* Buttons = new QHBoxLayout;
  const auto NewButton = [&](const char* Name, const char* Caption) {
    auto* Button = new QPushButton(QString::fromUtf8(Caption), this);
    Button->setObjectName(Name);
    Buttons->addWidget(Button);
    return Button;
  };
  QPushButton* Add = NewButton("btnAlertAdd", "新建...");
  QPushButton* Edit = NewButton("btnAlertEdit", "修改...");
  QPushButton* Delete = NewButton("btnAlertDelete", "删除");
  Buttons->addStretch();
  QPushButton* Close = NewButton("btnAlertClose", "关闭");
  Layout->addLayout(Buttons);
  connect(Add, &QPushButton::clicked, this, &TfrmPriceAlerts::AddClick);
  connect(Edit, &QPushButton::clicked, this, &TfrmPriceAlerts::EditClick);
  connect(Delete, &QPushButton::clicked, this, &TfrmPriceAlerts::DeleteClick);
  connect(Close, &QPushButton::clicked, this, &QDialog::accept);
  connect(List_, &QTableWidget::cellDoubleClicked, this, &TfrmPriceAlerts::EditClick);
  // None of the button handlers calls Fill itself; the table is refilled only through this signal
  // and the first fill below.
  connect(&Alerts_, &TDeskAlerts::OnAlertsChanged, this, &TfrmPriceAlerts::Fill);
  FormCreate();
  Fill();
}

void TfrmPriceAlerts::Fill() {
  // The chosen row is read before the items are replaced and selected again afterwards, so a
  // refill keeps the selection where that row still exists; deleting row 2 of three leaves index 2
  // beyond rowCount 2, so nothing is selected.
  const int Chosen = ChosenRow();
  const auto& Items = Alerts_.Alerts().Items();
  List_->setRowCount(int(Items.size()));
  for (int Row = 0; Row < int(Items.size()); ++Row) {
    const TPriceAlert& Alert = Items[size_t(Row)];
    const QString Texts[] = {Alerts_.Describe(Alert), Alert.Repeat ? Repeats_ : Once_, Alert.Armed ? Waiting_ : Done_};
    for (int Col = 0; Col < 3; ++Col) List_->setItem(Row, Col, new QTableWidgetItem(Texts[Col]));
  }
  // The columns are fitted to their contents and then the first column is set to stretch again, so
  // the description takes the remaining width.
  List_->resizeColumnsToContents();
  List_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  if (Chosen >= 0 && Chosen < List_->rowCount()) List_->selectRow(Chosen);
}

int TfrmPriceAlerts::ChosenRow() const {
  const QList<QTableWidgetItem*> Selected = List_->selectedItems();
  // With single row selection, any selected item's row is the chosen row; -1 when nothing is
  // chosen.
  return Selected.isEmpty() ? -1 : Selected.first()->row();
}

// A new alert starts on the chosen alert's product, else on the first product, at its bid.
void TfrmPriceAlerts::AddClick() {
  // With a row chosen, the product is looked up by that alert's symbol; with none, the first
  // product is used; a null product, or no products at all, adds nothing.
  const int Row = ChosenRow();
  const TProductItem* Product = Row >= 0 ? Products()->FindItem(Alerts_.Alerts().Items()[size_t(Row)].Symbol)
                                         : (Products()->Count() > 0 ? Products()->Items(0) : nullptr);
  // The new alert watches the Bid side and starts at the product's current bid.
  if (Product) Alerts_.NewAlert(Product->Symbol, TPriceAlert::Bid, Product->Bid);
}

void TfrmPriceAlerts::EditClick() {
  const int Row = ChosenRow();
  if (Row < 0) return;
  // The alert is copied, so a cancelled dialog leaves the stored one untouched; only a confirmed
  // Edit writes it back at the same index.
  TPriceAlert Alert = Alerts_.Alerts().Items()[size_t(Row)];
  TfrmPriceAlert Dialog(AppDM(), Alerts_, this);
  if (Dialog.Edit(Alert)) Alerts_.Store(size_t(Row), Alert);
}

void TfrmPriceAlerts::DeleteClick() {
  const int Row = ChosenRow();
  // Removal happens at once, without asking.
  if (Row >= 0) Alerts_.Remove(size_t(Row));
}
