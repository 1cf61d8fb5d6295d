/*
 * Adds a product filter, a side filter and an export button to a band the caller supplies, plus a
 * totals label the caller places through TotalsLine(). The constructor looks up the texts, builds
 * the widgets and fills the product list. Attach must follow before filtering or export can reach
 * a grid, since FilterChanged returns early while there is none. Either combo, or a change in the
 * dealer's product list, sends a THistoryFilter to the grid. Each reload of the grid refreshes the
 * totals, and an export writes the grid's CSV through QSaveFile and reports the result in the
 * journal.
 */
#include "client/desk/main/UDeskHistoryBar.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <algorithm>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/base/ULocalizeForm.h"
#include "client/desk/grids/UQVHistOrderGrid.h"
#include "client/desk/main/UDeskJournal.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/session/UAppDM.h"
#include "client/session/UClientTrading.h"
#include "client/session/USessionData.h"

namespace {

// Looked up all at once when the bar is made, so that a harvesting run asks for every one.
enum THistoryText {
  // Texts_ is indexed by these values, so their order must match the rows of kHistoryTexts;
  // htCount is the row count that the static_assert checks.
  htAllProducts, htAllSides, htSell, htBuy, htExport, htTotals, htSaveTitle, htSaved, htNotSaved, htCount
};
// Each row holds a resource key and a UTF-8 default; the default is turned into GBK for the
// lookup, and the result is turned back into a QString.
const char* const kHistoryTexts[][2] = {
    {"AllProducts", "全部商品"},
    {"AllSides", "全部买卖"},
    {"SellOnly", "卖出"},
    {"BuyOnly", "买入"},
    {"ExportCsv", "导出CSV"},
    {"Totals", "共 %1 笔&nbsp;&nbsp;&nbsp;&nbsp;手数 <B>%2</B>&nbsp;&nbsp;&nbsp;&nbsp;利润 <B>%3</B>"
               "&nbsp;&nbsp;&nbsp;&nbsp;加工费 <B>%4</B>&nbsp;&nbsp;&nbsp;&nbsp;利息 <B>%5</B>"},
    {"SaveTitle", "导出交易记录"},
    {"Saved", "交易记录已导出: %1 笔，%2"},
    {"NotSaved", "交易记录没有导出: %1"},
};
static_assert(std::size(kHistoryTexts) == htCount, "a text for every THistoryText");

}  // namespace

TDeskHistoryBar::TDeskHistoryBar(TAppDM& DM, QWidget* Band, QHBoxLayout* BandLayout) : QObject(Band), DM_(DM) {
  for (const auto& [Key, Default] : kHistoryTexts)
    Texts_ << GbkToQString(DM_.Resources->GetText("HistoryBar", Key, Utf8ToGbk(Default)));
  Product_ = new QComboBox(Band);
  Product_->setObjectName("cmbHistProduct");
  Side_ = new QComboBox(Band);
  Side_->setObjectName("cmbHistSide");
  // The side's entries in the order of THistoryFilter's sides after "any".
  Side_->addItems({Texts_[htAllSides], Texts_[htSell], Texts_[htBuy]});
  Export_ = new QPushButton(Texts_[htExport], Band);
  Export_->setObjectName("btnHistExport");
  Export_->setProperty("Tag", kKeepCaptionTag);
  // It has no parent here; it gets one when the caller puts TotalsLine() into a layout.
  Totals_ = new QLabel;
  Totals_->setObjectName("lblHistTotals");
  Totals_->setTextFormat(Qt::RichText);
  Totals_->setContentsMargins(6, 2, 6, 2);
  Totals_->setProperty("Tag", kKeepCaptionTag);
  for (QWidget* W : std::initializer_list<QWidget*>{Product_, Side_, Export_}) BandLayout->addWidget(W);
  FillProducts();
  // The list is rebuilt before the filter is re-sent, so a product the dealer dropped falls back
  // to all products and the grid stops filtering on it.
  connect(DM_.Trading.get(), &TClientTrading::OnProductsChanged, this, [this] {
    FillProducts();
    FilterChanged();
  });
  connect(Product_, &QComboBox::activated, this, &TDeskHistoryBar::FilterChanged);
  connect(Side_, &QComboBox::activated, this, &TDeskHistoryBar::FilterChanged);
  connect(Export_, &QPushButton::clicked, this, &TDeskHistoryBar::ExportClick);
}

// The product chosen stays chosen while the dealer still lists it.
void TDeskHistoryBar::FillProducts() {
  const QVariant Chosen = Product_->currentData();
  Product_->clear();
  Product_->addItem(Texts_[htAllProducts]);
  const TProducts& Products = DM_.Session->Products;
  for (int I = 0; I < Products.Count(); ++I)
    Product_->addItem(GbkToQString(Products.Items(I)->sName), QString::fromStdString(Products.Items(I)->Symbol));
  // A symbol that is no longer listed gives -1, and std::max turns that into row 0, the
  // all-products entry.
  Product_->setCurrentIndex(std::max(0, Product_->findData(Chosen)));
}

void TDeskHistoryBar::Attach(TQVHistOrderGrid* Grid, TDeskJournal* Journal) {
  Grid_ = Grid;
  Journal_ = Journal;
  connect(Grid_, &TQVHistOrderGrid::OnReloaded, this, &TDeskHistoryBar::RefreshTotals);
  RefreshTotals();
}

void TDeskHistoryBar::FilterChanged() {
  if (!Grid_) return;
  THistoryFilter Filter;
  Filter.Symbol = Product_->currentData().toString().toStdString();
  // For example, Buy at index 2 gives Side 1, and the all-sides entry at index 0 gives -1.
  Filter.Side = Side_->currentIndex() - 1;
  Grid_->SetFilter(Filter);
}

void TDeskHistoryBar::RefreshTotals() {
  const THistoryTotals T = Grid_->Totals();
  // The first arg fills %1 with the trade count; the multi-argument arg then fills %2 to %5 in
  // order, with lots shown to 2 decimals.
  Totals_->setText(Texts_[htTotals].arg(T.Trades).arg(PriceText(T.Lots, 2, false, true), MoneyText(T.Profit),
                                                       MoneyText(T.Comm), MoneyText(T.Prms)));
}

void TDeskHistoryBar::ExportClick() {
  // The file name carries the dealer's date as eight digits, so it matches the day the grid's
  // trades are booked on.
  const std::string Today = FormatDateTime("yyyymmdd", DM_.Session->Params.ServerNow());
  const QString Name = QStringLiteral("history-%1-%2.csv")
                           .arg(GbkToQString(DM_.Session->Customer.CustId), QString::fromStdString(Today));
  const QString Suggested = QDir::home().filePath(Name);
  const QString Path = QFileDialog::getSaveFileName(Export_->window(), Texts_[htSaveTitle], Suggested,
                                                    QStringLiteral("CSV (*.csv)"));
  // A cancelled dialog returns an empty path, so nothing is written and nothing is journaled.
  if (!Path.isEmpty()) ExportTo(Path);
}

bool TDeskHistoryBar::ExportTo(const QString& Path) {
  // QSaveFile writes to a temporary file and replaces Path only on commit, so a failed export
  // leaves any file already there unchanged.
  QSaveFile File(Path);
  const QByteArray Bytes = Grid_ ? Grid_->CsvText().toUtf8() : QByteArray();
  // A short write counts as a failure just as a failed open or commit does, and each case is
  // reported with the file's errorString.
  if (!Grid_ || !File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit()) {
    const QString Why = Texts_[htNotSaved].arg(QDir::toNativeSeparators(Path) + ": " + File.errorString());
    Journal_->Add(Why);
    ShowInfo(Export_->window(), Why);
    return false;
  }
  // The success line gives the number of data rows that were written and the path in native form.
  Journal_->Add(Texts_[htSaved].arg(Grid_->DataRowCount()).arg(QDir::toNativeSeparators(Path)));
  return true;
}
