#include "client/desk/main/UDeskQuoteArea.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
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
#include "client/session/UAppDM.h"
#include "client/session/USessionData.h"

TDeskQuoteArea::TDeskQuoteArea(TAppDM& DM, QWidget* Parent) : QWidget(Parent), DM_(DM) {
  setObjectName("pnQuotes");
  const TBandedPanel Panel = NewBandedPanel(this, "pnQuoteHeader");
  const auto Global = [this](const char* Key, const char* Default) {
    return GbkToQString(DM_.Resources->GetText("", Key, Utf8ToGbk(Default)));
  };
  auto* cmbProListType = new QComboBox(Panel.Band);
  cmbProListType->setObjectName("cmbProListType");
  cmbProListType->addItems({Global("ProductList", "产品列表"), Global("ProductTiles", "产品格子")});
  auto* lblTickHint = new QLabel(Panel.Band);
  lblTickHint->setObjectName("lblTickHint");
  lblTickHint->setTextFormat(Qt::RichText);
  Panel.BandLayout->addWidget(cmbProListType);
  Panel.BandLayout->addWidget(lblTickHint, 1);
  QuoteStack_ = new QStackedWidget(this);
  QuoteStack_->setObjectName("QuoteStack");
  pnRateGrid_ = NewGridHost(QuoteStack_, "pnRateGrid");
  QuoteStack_->addWidget(pnRateGrid_);
  Panel.Layout->addWidget(QuoteStack_, 1);
  connect(cmbProListType, &QComboBox::activated, this, &TDeskQuoteArea::ViewChosen);
}

void TDeskQuoteArea::CreateViews(QMenu* Popup) {
  TSYSResources* Resources = DM_.Resources.get();
  TProducts* Products = &DM_.Session->Products;
  RateGrid_ = NewGrid<TQVRateGrid>(pnRateGrid_, Resources, [&](TQVRateGrid& G) { G.SetProducts(Products); });
  BindPopup(RateGrid_, Popup);

  RatePanel_ = new TQVRatePanel(QuoteStack_);
  RatePanel_->setObjectName("RatePanel");
  RatePanel_->SYSResources = Resources;
  RatePanel_->ClockShift = (DM_.Session->Params.ServerTimeZone() - LocalZoneHours()) * 3600;
  RatePanel_->SetProducts(Products);
  RatePanel_->GroupTradable = false;
  QuoteStack_->addWidget(RatePanel_);

  ChosenSymbol_ = RateGrid_->CurrentSymbol();
  const auto Selected = [this](QObject*, const std::string& Symbol) { Choose(Symbol); };
  connect(RateGrid_, &TQVRateGrid::OnSymbolSelected, this, Selected);
  connect(RatePanel_, &TQVRatePanel::OnSymbolSelected, this, Selected);
  // Only an account that may trade has the views' trade requests bound; the side the quote
  // board offers does not preset the order dialog.
  if (DM_.Session->Customer.bCanTrade == 1) {
    const auto Trade = [this](QObject*, const std::string& Symbol, TTradeType) {
      Choose(Symbol);
      emit OnSymbolTrade(Symbol);
    };
    connect(RateGrid_, &TQVRateGrid::OnSymbolTrade, this, Trade);
    connect(RatePanel_, &TQVRatePanel::OnSymbolTrade, this, Trade);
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

void TDeskQuoteArea::Choose(const std::string& Symbol) {
  ChosenSymbol_ = Symbol;
  RateGrid_->SelectSymbol(Symbol);
  RatePanel_->SelectSymbol(Symbol);
}

// The trader sized the quote area for the quotes, not for one of their two views: switching
// views leaves it as wide as it was.
void TDeskQuoteArea::ViewChosen(int Index) { QuoteStack_->setCurrentIndex(Index == 1 ? 1 : 0); }
