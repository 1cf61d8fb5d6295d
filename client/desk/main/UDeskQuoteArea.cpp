/*
 * The quote area has a header band and a stack of two views: the rate grid at index 0 and the
 * tiles panel at index 1. The constructor builds the header and the grid's host. CreateViews must
 * run before Reload, ApplyTick, SetTileTrading, the workspace calls or ViewChosen, because it
 * creates both views, binds the popup and connects their signals. Selection in either view goes
 * through Choose, which keeps ChosenSymbol_ and both views on the same product. The workspace
 * stores which view is shown, the grid's optional columns, and its hidden products and their
 * order.
 */
#include "client/desk/main/UDeskQuoteArea.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/main/UDeskPanels.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/desk/quotes/UQVRatePanel.h"
#include "client/model/UCustomer.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/model/UWorkspace.h"
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

TDeskQuoteArea::TDeskQuoteArea(TAppDM& DM, QWidget* Parent) : QWidget(Parent), DM_(DM) {
  setObjectName("pnQuotes");
  const TBandedPanel Panel = NewBandedPanel(this, "pnQuoteHeader");
  // Global reads texts from the resources' unnamed section, converting the UTF-8 default to GBK
  // for the lookup.
  const auto Global = [this](const char* Key, const char* Default) {
    return GbkToQString(DM_.Resources->GetText("", Key, Utf8ToGbk(Default)));
  };
  cmbProListType_ = new QComboBox(Panel.Band);
  cmbProListType_->setObjectName("cmbProListType");
  cmbProListType_->addItems({Global("ProductList", "产品列表"), Global("ProductTiles", "产品格子")});
  auto* lblTickHint = new QLabel(Panel.Band);
  lblTickHint->setObjectName("lblTickHint");
  lblTickHint->setTextFormat(Qt::RichText);
  edtQuoteSearch_ = new QLineEdit(Panel.Band);
  edtQuoteSearch_->setObjectName("edtQuoteSearch");
  edtQuoteSearch_->setPlaceholderText(Global("QuoteSearch", "搜索商品"));
  edtQuoteSearch_->setClearButtonEnabled(true);
  edtQuoteSearch_->setMaximumWidth(140);
  // The layout is kept for AddToHeader, which inserts widgets right after the view combo.
  Header_ = Panel.BandLayout;
  Panel.BandLayout->addWidget(cmbProListType_);
  // The stretch of 1 lets the hint take the spare width and pushes the search box to the right
  // edge.
  Panel.BandLayout->addWidget(lblTickHint, 1);
  Panel.BandLayout->addWidget(edtQuoteSearch_);
  // Named for the window's localization, which runs before the list's menu is made.
  actHideProduct_ = new QAction(QStringLiteral("隐藏商品"), this);
  actHideProduct_->setObjectName("actHideProduct");
  actShowProducts_ = new QAction(QStringLiteral("显示隐藏的商品"), this);
  actShowProducts_->setObjectName("actShowProducts");
  QuoteStack_ = new QStackedWidget(this);
  QuoteStack_->setObjectName("QuoteStack");
  pnRateGrid_ = NewGridHost(QuoteStack_, "pnRateGrid");
  QuoteStack_->addWidget(pnRateGrid_);
  Panel.Layout->addWidget(QuoteStack_, 1);
  connect(cmbProListType_, &QComboBox::activated, this, &TDeskQuoteArea::ViewChosen);
}

void TDeskQuoteArea::CreateViews(QMenu* Popup) {
  TSYSResources* Resources = DM_.Resources.get();
  TProducts* Products = &DM_.Session->Products;
  // The offset is the server's zone minus the local zone, in seconds; for example, zones 8 and 2
  // give 6 * 3600 = 21600.
  const int ClockShift = (DM_.Session->Params.ServerTimeZone() - LocalZoneHours()) * 3600;
  // The lambda captures locals by reference; this is fine because NewGrid calls it before
  // returning.
  RateGrid_ = NewGrid<TQVRateGrid>(pnRateGrid_, Resources, [&](TQVRateGrid& G) {
    G.ClockShift = ClockShift;
    G.SetProducts(Products);
  });
  BindPopup(RateGrid_, Popup);
  Popup->addSeparator();
  Popup->addActions({actHideProduct_, actShowProducts_});
  // The base caption is saved here, after localization, so RefreshShowProducts appends the count
  // to it and not to an earlier count.
  ShowProductsText_ = actShowProducts_->text();
  // The product hidden is the last one chosen in either view.
  connect(actHideProduct_, &QAction::triggered, this, [this] { RateGrid_->HideSymbol(ChosenSymbol_); });
  connect(actShowProducts_, &QAction::triggered, RateGrid_, &TQVRateGrid::ShowAllSymbols);
  // The menu serves the tiles' products too; only the list hides them.
  connect(Popup, &QMenu::aboutToShow, this, [this] {
    // Page 0 is the list; on the tiles the hide action is greyed out.
    actHideProduct_->setEnabled(QuoteStack_->currentIndex() == 0);
    RefreshShowProducts();
  });
  // Search only filters the list; ViewChosen hides the box while the tiles are shown.
  connect(edtQuoteSearch_, &QLineEdit::textChanged, RateGrid_, &TQVRateGrid::SetFilter);

  RatePanel_ = new TQVRatePanel(QuoteStack_);
  RatePanel_->setObjectName("RatePanel");
  RatePanel_->SYSResources = Resources;
  RatePanel_->ClockShift = ClockShift;
  RatePanel_->SetProducts(Products);
  RatePanel_->GroupTradable = false;
  QuoteStack_->addWidget(RatePanel_);

  // The chosen symbol starts as the grid's current row, so the hide action has a target before any
  // selection.
  ChosenSymbol_ = RateGrid_->CurrentSymbol();
  const auto Selected = [this](QObject*, const std::string& Symbol) { Choose(Symbol); };
  connect(RateGrid_, &TQVRateGrid::OnSymbolSelected, this, Selected);
  connect(RatePanel_, &TQVRatePanel::OnSymbolSelected, this, Selected);
  // Only an account that may trade has the views' trade requests bound; the side the quote
  // board offers does not preset the order dialog.
  if (DM_.Session->Customer.bCanTrade == 1) {
    // The trade type is ignored here; only the tiles pass a side on.
    const auto Trade = [this](QObject*, const std::string& Symbol, TTradeType) {
      Choose(Symbol);
      emit OnSymbolTrade(Symbol);
    };
    connect(RateGrid_, &TQVRateGrid::OnSymbolTrade, this, Trade);
    connect(RatePanel_, &TQVRatePanel::OnSymbolTrade, this, [this](QObject*, const std::string& Symbol, TTradeType Type) {
      Choose(Symbol);
      // A sell gives side 0 and any other type gives 1, which matches TDeskOneClick's side
      // numbering.
      emit OnTileTrade(Symbol, Type == TTradeType::ttSell ? 0 : 1);
    });
  }
  // The list's chart column and the tiles' chart box both open the product's chart.
  const auto NewChart = [this](QObject*, const std::string& Symbol) { emit OnSymbolNewChart(Symbol); };
  connect(RateGrid_, &TQVRateGrid::OnSymbolNewChart, this, NewChart);
  connect(RatePanel_, &TQVRatePanel::OnSymbolNewChart, this, NewChart);
}

void TDeskQuoteArea::Reload() {
  RateGrid_->Reload();
  RatePanel_->Reload();
}

void TDeskQuoteArea::ApplyTick(const TTick& Tick) {
  RateGrid_->ApplyTick(Tick);
  RatePanel_->ApplyTick(Tick);
}

void TDeskQuoteArea::SetTileTrading(bool OneClick, bool Enabled) { RatePanel_->SetTrading(OneClick, Enabled); }

// Position 1 puts the widget between the view combo and the stretching hint.
void TDeskQuoteArea::AddToHeader(QWidget* Widget) { Header_->insertWidget(1, Widget); }

void TDeskQuoteArea::Choose(const std::string& Symbol) {
  ChosenSymbol_ = Symbol;
  RateGrid_->SelectSymbol(Symbol);
  RatePanel_->SelectSymbol(Symbol);
}

// The trader sized the quote area for the quotes, not for one of their two views: switching
// views leaves it as wide as it was. The search box finds products of the list.
void TDeskQuoteArea::ViewChosen(int Index) {
  // Index 1 shows the tiles; any other value shows the list.
  QuoteStack_->setCurrentIndex(Index == 1 ? 1 : 0);
  edtQuoteSearch_->setVisible(Index != 1);
}

// The menu tells how many products the trader hid, and offers them back only when there are some.
void TDeskQuoteArea::RefreshShowProducts() {
  const int Hidden = int(RateGrid_->HiddenSymbols().size());
  actShowProducts_->setEnabled(Hidden > 0);
  // For example, with 3 hidden products the caption becomes the base text followed by " (3)"; with
  // none, it is the base text alone.
  actShowProducts_->setText(ShowProductsText_ + (Hidden > 0 ? QStringLiteral(" (%1)").arg(Hidden) : QString()));
}

void TDeskQuoteArea::SaveWorkspace(TWorkspace& Workspace) const {
  Workspace.QuoteTiles = QuoteStack_->currentIndex() == 1;
  Workspace.QuoteColumns.clear();
  // Optional columns run from kFirstOptional up to kColumns, and each maps to
  // kWorkspaceQuoteColumns at its offset, so column kFirstOptional uses entry 0.
  for (int C = TQVRateGrid::kFirstOptional; C < TQVRateGrid::kColumns; ++C)
    if (RateGrid_->ColumnShown(C)) Workspace.QuoteColumns << kWorkspaceQuoteColumns[C - TQVRateGrid::kFirstOptional];
  Workspace.HiddenSymbols.clear();
  for (const std::string& Symbol : RateGrid_->HiddenSymbols()) Workspace.HiddenSymbols << QString::fromStdString(Symbol);
  Workspace.SymbolOrder.clear();
  for (const std::string& Symbol : RateGrid_->SymbolOrder()) Workspace.SymbolOrder << QString::fromStdString(Symbol);
}

void TDeskQuoteArea::RestoreWorkspace(const TWorkspace& Workspace) {
  const int View = Workspace.QuoteTiles ? 1 : 0;
  // Setting the index does not emit activated, so ViewChosen is called directly to switch the
  // stack and the search box.
  cmbProListType_->setCurrentIndex(View);
  ViewChosen(View);
  // Every optional column is set, either shown or hidden, so a column missing from the workspace
  // ends up hidden.
  for (int C = TQVRateGrid::kFirstOptional; C < TQVRateGrid::kColumns; ++C)
    RateGrid_->SetColumnShown(C, Workspace.QuoteColumns.contains(kWorkspaceQuoteColumns[C - TQVRateGrid::kFirstOptional]));
  const auto Symbols = [](const QStringList& List) {
    std::vector<std::string> Out;
    for (const QString& Symbol : List) Out.push_back(Symbol.toStdString());
    return Out;
  };
  RateGrid_->SetSymbolOrder(Symbols(Workspace.SymbolOrder));
  RateGrid_->SetHiddenSymbols(Symbols(Workspace.HiddenSymbols));
}
