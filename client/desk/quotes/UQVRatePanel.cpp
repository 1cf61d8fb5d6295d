/*
 * Lays out one TQVTickControl tile per product on a scrolling canvas and turns the tiles' actions
 * into the panel's own signals. Reload rebuilds the tiles from the product list. ArrangeTiles
 * places them in columns sized to the viewport and runs again on every resize, and ApplyTick
 * passes each tick to the tile with that symbol. CurrentSymbol_ is the chosen product; Choose,
 * SelectSymbol and Reload set it, and MarkChosen repaints only the tiles whose Chosen flag
 * changes. SetTrading updates every tile, while NewTile gives each new tile the stored trading
 * flags and ClockShift.
 */
#include "client/desk/quotes/UQVRatePanel.h"

#include <QResizeEvent>
#include <algorithm>

#include "client/desk/base/UDeskSkin.h"
#include "client/desk/base/UDeskPictures.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/quotes/UQVTickControl.h"
#include "client/model/UProducts.h"
#include "client/model/USYSResources.h"

namespace {

constexpr int kMargin = 3;
constexpr int kGap = 1;
// The vertical distance from the top of one row of tiles to the top of the next.
constexpr int kRowStep = TQVTickControl::kHeight + kGap;

}  // namespace

TQVRatePanel::TQVRatePanel(QWidget* Parent) : QScrollArea(Parent) {
  auto* canvas = new QWidget;
  canvas->setAutoFillBackground(true);
  QPalette pal = canvas->palette();
  pal.setColor(QPalette::Window, QColor(DeskColors::Frame));
  pal.setColor(QPalette::WindowText, QColor(DeskColors::FrameText));
  canvas->setPalette(pal);
  canvas->setFont(QFont(QStringLiteral("Microsoft Sans Serif"), 8));
  setWidget(canvas);
  // The scroll area does not resize the canvas; ArrangeTiles sizes it to the tiles.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  UpImage = DeskPicture(QStringLiteral("TICK_UP"));
  DownImage = DeskPicture(QStringLiteral("TICK_DOWN"));
}

void TQVRatePanel::SetProducts(TProducts* Value) {
  Products_ = Value;
  Reload();
}

QString TQVRatePanel::Caption(const char* Key, const char* Default) const {
  // Without a resource table the built-in default is used; otherwise the default goes to GetText
  // in GBK and the result is converted back.
  if (!SYSResources) return QString::fromUtf8(Default);
  return GbkToQString(SYSResources->GetText(ResourceOwner, Key, QStringToGbk(QString::fromUtf8(Default))));
}

// A tile may be replaced from inside its own click (an order dialog's wait brings a product
// push): the old tiles go once the event that is running has returned.
void TQVRatePanel::Reload() {
  for (TQVTickControl* tile : Tiles_) {
    // Hidden at once, so the old tiles stop showing and taking clicks before they are deleted.
    tile->hide();
    tile->deleteLater();
  }
  Tiles_.clear();
  if (!Products_) return;
  {
    TListLock products(*Products_);
    for (int i = 0; i < Products_->Count(); ++i) {
      TProductItem* p = Products_->Items(i);
      // A symbol that already has a tile is skipped, so duplicates in the product list give a
      // single tile.
      if (IndexOfSymbol(p->Symbol) >= 0) continue;
      TQVTickControl* tile = NewTile(p->Symbol);
      tile->DisplayName = GbkToQString(p->sName);
      tile->BidCaption = Caption("Bid", "卖");
      tile->AskCaption = Caption("Ask", "买");
      tile->LowCaption = Caption("Low", "最低");
      tile->HighCaption = Caption("High", "最高");
      tile->Digits = p->Digit;
      SetTickSymbol(tile->CurrentTick, p->Symbol);
      tile->CurrentTick.Bid = p->Bid;
      tile->CurrentTick.Ask = p->Ask;
      // High and low both start at the current bid until the tile receives ticks.
      tile->CurrentTick.High = p->Bid;
      tile->CurrentTick.Low = p->Bid;
      // Only a State of 1 counts as tradable; ArrangeTiles groups the tiles by this flag.
      tile->Tradable = p->State == 1;
      tile->show();
      Tiles_.push_back(tile);
    }
  }
  ArrangeTiles();
  // The chosen product stays chosen through a new product list that still holds it.
  if (IndexOfSymbol(CurrentSymbol_) < 0) CurrentSymbol_ = Tiles_.empty() ? std::string() : Tiles_.front()->Symbol();
  MarkChosen();
}

void TQVRatePanel::SelectSymbol(const std::string& Symbol) {
  if (IndexOfSymbol(Symbol) < 0) return;
  CurrentSymbol_ = Symbol;
  MarkChosen();
}

void TQVRatePanel::SetTrading(bool OneClick, bool Enabled) {
  OneClick_ = OneClick;
  TradeEnabled_ = Enabled;
  for (TQVTickControl* tile : Tiles_) {
    tile->OneClick = OneClick;
    tile->TradeEnabled = Enabled;
    tile->update();
  }
}

void TQVRatePanel::Choose(TQVTickControl* Tile) {
  CurrentSymbol_ = Tile->Symbol();
  MarkChosen();
  // The tile, not the panel, is reported as the sender.
  emit OnSymbolSelected(Tile, CurrentSymbol_);
}

void TQVRatePanel::MarkChosen() {
  for (TQVTickControl* tile : Tiles_) {
    const bool chosen = SameSymbol(tile->Symbol(), CurrentSymbol_);
    if (tile->Chosen == chosen) continue;
    tile->Chosen = chosen;
    tile->update();
  }
}

TQVTickControl* TQVRatePanel::NewTile(const std::string& Symbol) {
  auto* tile = new TQVTickControl(Symbol, widget());
  tile->UpImage = UpImage;
  tile->DownImage = DownImage;
  tile->ClockShift = ClockShift;
  tile->OneClick = OneClick_;
  tile->TradeEnabled = TradeEnabled_;
  // Each tile action first makes its tile the chosen one, which emits OnSymbolSelected, and then
  // passes the request on with the tile as sender.
  connect(tile, &TQVTickControl::OnTrade, this, [this, tile](const std::string& Symbol, TTradeType Type) {
    Choose(tile);
    emit OnSymbolTrade(tile, Symbol, Type);
  });
  connect(tile, &TQVTickControl::OnNewChart, this, [this, tile](const std::string& Symbol) {
    Choose(tile);
    emit OnSymbolNewChart(tile, Symbol);
  });
  connect(tile, &TQVTickControl::OnSelected, this, [this, tile](const std::string&) { Choose(tile); });
  return tile;
}

// As many columns as tiles of the narrowest width fit (one when not even one fits); the columns
// share the whole width, so no strip is left empty beside them.
void TQVRatePanel::ArrangeTiles() {
  // One kGap is added back because n tiles need only n - 1 gaps, so n fit when n * (kMinWidth +
  // kGap) <= span. For a viewport of 400 and a kMinWidth of 120, span is 395 and fit is 3.
  const int span = viewport()->width() - 2 * kMargin + kGap;
  const int fit = span / (TQVTickControl::kMinWidth + kGap);
  const int columns = std::max(fit, 1);
  // Column edges are spread over the span by integer division, so column widths differ by at most
  // a pixel and the last column ends at the right margin.
  const auto columnLeft = [&](int Col) { return kMargin + Col * span / columns; };
  const auto place = [&](TQVTickControl* Tile, int Col, int Row) {
    const int left = columnLeft(Col);
    // No tile is narrower than kMinWidth, so when not even one fits, the tile and the canvas grow
    // wider than the viewport.
    const int width = std::max(columnLeft(Col + 1) - kGap - left, TQVTickControl::kMinWidth);
    Tile->setGeometry(left, kMargin + kRowStep * Row, width, TQVTickControl::kHeight);
  };
  // With exactly two columns and GroupTradable set, tradable tiles fill the left column and the
  // others the right, each from the top.
  if (fit == 2 && GroupTradable) {
    int left = 0, right = 0;
    for (TQVTickControl* tile : Tiles_) {
      if (tile->Tradable) place(tile, 0, left++);
      else place(tile, 1, right++);
    }
  } else if (fit == 1) {
    // A single column lists the tradable tiles first, then the others.
    int k = 0;
    for (TQVTickControl* tile : Tiles_) if (tile->Tradable) place(tile, 0, k++);
    for (TQVTickControl* tile : Tiles_) if (!tile->Tradable) place(tile, 0, k++);
  } else {
    // Otherwise row by row in product order, also when not even one tile fits.
    for (size_t i = 0; i < Tiles_.size(); ++i) place(Tiles_[i], int(i) % columns, int(i) / columns);
  }
  // The canvas covers every tile plus the margin and is at least the viewport's size, so it
  // scrolls vertically only when the tiles reach past the viewport.
  QRect used;
  for (TQVTickControl* tile : Tiles_) used |= tile->geometry();
  widget()->resize(std::max(viewport()->width(), used.right() + 1 + kMargin),
                   std::max(viewport()->height(), used.bottom() + 1 + kMargin));
}

void TQVRatePanel::ApplyTick(const TTick& Tick) {
  const int i = IndexOfSymbol(std::string(TickSymbol(Tick)));
  if (i >= 0) Tiles_[size_t(i)]->ApplyTick(Tick);
}

int TQVRatePanel::IndexOfSymbol(const std::string& Symbol) const {
  for (size_t i = 0; i < Tiles_.size(); ++i)
    if (SameSymbol(Tiles_[i]->Symbol(), Symbol)) return int(i);
  return -1;
}

void TQVRatePanel::resizeEvent(QResizeEvent* Event) {
  QScrollArea::resizeEvent(Event);
  // The layout depends on the viewport width, so each resize places the tiles again.
  ArrangeTiles();
}
