/*
 * Builds a header of product list, type list and quote line over a tab control whose tab bar is
 * hidden, and keeps the selected symbol in Symbol_. Descendants add their pages and then call
 * BaseCreate, which lists only products with State 1, keeping ProductList_ and Symbols_ side by
 * side. A change of the list's entry, or a call to SelectSymbol, sets Symbol_ and runs the virtual
 * ProductChanged. Each tick rewrites the bid and ask line from the product list.
 */
#include "client/desk/orders/UfrmTradeBaseDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/desk/orders/UOrderDlgParts.h"
#include "client/model/UProducts.h"

TfrmTradeBaseDlg::TfrmTradeBaseDlg(TAppDM& AppDM, QWidget* Parent) : TfrmBaseDlgEx(AppDM, Parent) {
  auto* Layout = new QVBoxLayout(this);
  auto* Header = new QGridLayout;
  ProductList_ = new QComboBox(this);
  ProductList_->setObjectName("cmbPro");
  TypeList_ = new QComboBox(this);
  TypeList_->setObjectName("cmbType");
  Quotes_ = NewLabel(this, "lblTickCaption");
  Header->addWidget(NewLabel(this, "lblPro", QString::fromUtf8("交易品种：")), 0, 0);
  Header->addWidget(ProductList_, 0, 1);
  Header->addWidget(NewLabel(this, "lblType", QString::fromUtf8("类型：")), 0, 2);
  Header->addWidget(TypeList_, 0, 3);
  Header->addWidget(Quotes_, 1, 1, 1, 3);
  Layout->addLayout(Header);
  Pages_ = new QTabWidget(this);
  Pages_->setObjectName("PageControl1");
  Pages_->tabBar()->hide();
  Layout->addWidget(Pages_);
  connect(ProductList_, &QComboBox::currentIndexChanged, this, [this](int Index) {
    // An index out of range, such as -1 when nothing is selected, leaves Symbol_ empty, and
    // Product() then returns null.
    Symbol_ = Index >= 0 && Index < int(Symbols_.size()) ? Symbols_[Index] : std::string();
    ProductChanged();
  });
}

void TfrmTradeBaseDlg::AddPage(QWidget* Page, const QString& Caption) { Pages_->addTab(Page, Caption); }

void TfrmTradeBaseDlg::ShowFirstPage() { Pages_->setCurrentIndex(0); }

void TfrmTradeBaseDlg::LockProduct() { ProductList_->setEnabled(false); }

void TfrmTradeBaseDlg::ShowType(const QString& Type) {
  TypeList_->addItem(Type);
  TypeList_->setCurrentIndex(0);
}

void TfrmTradeBaseDlg::BaseCreate() {
  FormCreate();
  ShowFirstPage();
  {
    // Signals are blocked while the list is filled, so no ProductChanged runs before a symbol is
    // chosen; index -1 leaves nothing selected.
    const QSignalBlocker Quiet(ProductList_);
    if (TProducts* List = Products()) {
      TListLock Lock(*List);
      for (int i = 0; i < List->Count(); ++i) {
        const TProductItem& P = *List->Items(i);
        // Only products whose State is 1 are offered, and a symbol is pushed only alongside its
        // entry, so the indexes match.
        if (P.State != 1) continue;
        ProductList_->addItem(GbkToQString(P.sName));
        Symbols_.push_back(P.Symbol);
      }
    }
    ProductList_->setCurrentIndex(-1);
  }
  StartTicks();
}

// The match ignores case; a symbol that is not listed leaves the selection as it was.
void TfrmTradeBaseDlg::SelectSymbol(const std::string& Symbol) {
  for (size_t i = 0; i < Symbols_.size(); ++i)
    if (SameText(Symbols_[i], Symbol)) {
      // When the index changes, the list's signal has already set Symbol_ and run ProductChanged,
      // so the test below finds the two equal.
      ProductList_->setCurrentIndex(int(i));
      // Selecting the entry already shown runs no change.
      if (Symbol_ != Symbols_[i]) Symbol_ = Symbols_[i], ProductChanged();
      return;
    }
}

TProductItem* TfrmTradeBaseDlg::Product() const {
  return Products() && !Symbol_.empty() ? Products()->FindItem(Symbol_) : nullptr;
}

void TfrmTradeBaseDlg::ProductChanged() { ShowQuotes(); }

void TfrmTradeBaseDlg::ShowQuotes() {
  // Nothing is written while no product is selected, so the line keeps its last text.
  if (const TProductItem* P = Product())
    Quotes_->setText(QStringLiteral(" %1 / %2").arg(PriceText(P->Bid, P->Digit), PriceText(P->Ask, P->Digit)));
}

void TfrmTradeBaseDlg::DoTick(QObject*, const TTick&) { ShowQuotes(); }
