/*
 * Shows one row per product of a TProducts list and keeps each row current from ticks. Reload
 * rebuilds Rows_ from the product list, and from then on a row's index in Rows_ is its data row in
 * the grid. The vertical header's visual order carries the trader's order, and row hiding carries
 * the hidden products and the filter. ApplyTick finds a row by symbol, stores the tick and writes
 * the bid, the ask and any optional columns in view. FlashTimer, started by Reload, fades each
 * row's FlashCounter, which GetCellColor reads to light the bid and ask cells. The mouse handlers
 * turn a left-button drag on a row into MoveRow, and double clicks and selections become the three
 * signals.
 */
#include "client/desk/quotes/UQVRateGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/base/UDeskPictures.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UProducts.h"

namespace {

// Column titles in TColumn order; the arrow column has none.
constexpr const char* kDefaultTitle[] = {"", "商品", "卖价", "买价", "图表", "点差", "最高", "最低", "涨跌%", "时间"};
// Default widths in pixels in the same order; SetColumnShown gives an optional column its width
// from here again.
constexpr int kWidths[] = {20, 90, 78, 78, 28, 44, 78, 78, 70, 84};
static_assert(std::size(kWidths) == TQVRateGrid::kColumns, "a width for every column");
constexpr int64_t kDaySeconds = 86400;

// Floor division by a day, so negative seconds fall on the day before: -1 gives 0/86400 - 1 = -1,
// where plain division would give 0, and -86401 gives -86400/86400 - 1 = -2.
int64_t DayOf(int64_t Seconds) { return Seconds >= 0 ? Seconds / kDaySeconds : (Seconds + 1) / kDaySeconds - 1; }

// The day's change in percent of the day's first bid, to the hundredth shown; none before a first
// bid. Adding 0 turns a change rounded to -0 into 0.
double DayChange(const TQVRateGrid::TRowDatas& Row) {
  if (Row.DayOpen <= 0) return 0;
  // With a DayOpen of 1.2000 and a bid of 1.2030: 0.003 / 1.2 * 100 * 100 = 25, rounded to 25,
  // then / 100 = 0.25 percent.
  return std::round((Row.LastTick.Bid - Row.DayOpen) / Row.DayOpen * 100 * 100) / 100 + 0.0;
}
static_assert(std::size(kDefaultTitle) == TQVRateGrid::kColumns, "a title for every column");

}  // namespace

bool IsChartlessSymbol(const std::string& Symbol, bool CaseSensitive) {
  // Case-sensitive matching compares exactly; otherwise SameSymbol decides.
  if (CaseSensitive) return Symbol == "USDCNY" || Symbol == "USDX";
  return SameSymbol(Symbol, "USDCNY") || SameSymbol(Symbol, "USDX");
}

TQVRateGrid::TQVRateGrid(QWidget* Parent) : TQVColGrid("TQVRateGrid", Parent) {
  SetDataColCount(kColumns);
  SetColumnWidths(std::vector<int>(std::begin(kWidths), std::end(kWidths)));
  const Qt::Alignment aligns[kColumns] = {Qt::AlignHCenter, Qt::AlignLeft,  Qt::AlignRight, Qt::AlignRight,
                                          Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                                          Qt::AlignRight,   Qt::AlignHCenter};
  for (int c = 0; c < kColumns; ++c) SetColumnAlignment(c, aligns[c]);
  // The quote list as the dealer lays it out until the trader asks for more; what is asked for
  // is never cut.
  for (int c = kFirstOptional; c < kColumns; ++c) {
    setColumnHidden(c, true);
    SetColumnFitsCells(c, true);
  }
  // A right click on the header opens ShowColumnMenu, where the optional columns are switched on
  // and off.
  horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, &TQVRateGrid::ShowColumnMenu);
  SetColumnFlicker(colBid, true);
  SetColumnFlicker(colAsk, true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Bands = true;
  // The timer fires every kFlashStep ms, the same amount FlashTimerTimer takes off each counter,
  // so the counters track elapsed milliseconds.
  FlashTimer.setInterval(kFlashStep);
  connect(&FlashTimer, &QTimer::timeout, this, &TQVRateGrid::FlashTimerTimer);
}

void TQVRateGrid::SetProducts(TProducts* Value) {
  Products_ = Value;
  Reload();
}

// The chosen product stays chosen through a new product list that still holds it; otherwise
// the first row is chosen. The choice is reported either way: the host may have lost its record.
void TQVRateGrid::Reload() {
  if (!Products_) return;
  // Copied because ClearRows below empties CurrentSymbol_; the copy is chosen again once the rows
  // are rebuilt.
  const std::string chosen = CurrentSymbol_;
  const std::vector<std::string> order = SymbolOrder();
  {
    // The product list is held by TListLock while the loop reads Count and Items.
    TListLock products(*Products_);
    ClearRows();
    const QPixmap chart = DeskPicture(QStringLiteral("CHART"));
    SetDataRowCount(Products_->Count());
    for (int r = 0; r < Products_->Count(); ++r) {
      const TProductItem& p = *Products_->Items(r);
      TRowDatas row;
      row.Symbol = p.Symbol;
      row.DisplayName = p.sName;
      // Only the low byte of State is kept; GetRowDirection counts only 1 as tradable, and
      // DataCellDblClick refuses 0.
      row.Tradable = uint8_t(p.State & 0xFF);
      row.Digits = uint8_t(p.Digit);
      Rows_.push_back(row);
      SetDataCell(colName, r, GbkToQString(p.sName));
      // Reference-rate symbols get no chart icon, and a double click on their chart cell asks for
      // no chart.
      if (!IsChartlessSymbol(p.Symbol)) SetDataCellPicture(colChart, r, chart, true);
    }
  }
  // Reapplied after the rebuild so the new rows take the trader's order, then hidden and filtered
  // rows are hidden again.
  SetSymbolOrder(order);
  ApplyRowFilter();
  FlickerActive = true;
  FlashTimer.start();
  // IndexOfSymbol returns -1 for a product no longer listed or an empty choice, and max turns that
  // into data row 0.
  if (!Rows_.empty()) SelectDataRow(std::max(IndexOfSymbol(chosen), 0));
}

void TQVRateGrid::SelectSymbol(const std::string& Symbol) {
  const int row = IndexOfSymbol(Symbol);
  if (row < 0) return;
  // While this object's signals are blocked, the selection sends out no OnSymbolSelected.
  const QSignalBlocker quiet(this);
  SelectDataRow(row);
}

void TQVRateGrid::ApplyTick(const TTick& Tick) {
  const int r = IndexOfSymbol(std::string(TickSymbol(Tick)));
  if (r < 0) return;
  TRowDatas& row = Rows_[size_t(r)];
  // The arrow cell needs repainting only when the direction changed.
  const bool turned = row.Direction != Tick.Direction;
  row.Direction = Tick.Direction;
  // Each tick restarts the highlight: 1200 is lit, after one timer step 700 is still lit, and
  // after the next it stops at the 200 floor, below kLitFrom.
  row.FlashCounter = kFlashStart;
  row.LastTick = Tick;
  row.Quoted = true;
  // The day is counted on the dealer's clock (tick time plus ClockShift). The first positive bid
  // of a new day becomes DayOpen, the base of the change column.
  const int64_t day = DayOf(int64_t(Tick.Time) + ClockShift);
  if (day != row.OpenDay && Tick.Bid > 0) {
    row.OpenDay = day;
    row.DayOpen = Tick.Bid;
  }
  // The highlight changes the colours even when a price text stays the same.
  if (!SetDataCell(colBid, r, PriceText(Tick.Bid, row.Digits, false))) RepaintCell(colBid, r);
  if (!SetDataCell(colAsk, r, PriceText(Tick.Ask, row.Digits, true))) RepaintCell(colAsk, r);
  if (turned) RepaintCell(colArrow, r);
  WriteOptional(r);
}

// Only the columns in view are written: a quote costs nothing for the others.
void TQVRateGrid::WriteOptional(int Row) {
  const TRowDatas& row = Rows_[size_t(Row)];
  if (!row.Quoted) return;
  const TTick& tick = row.LastTick;
  if (ColumnShown(colSpread))
    SetDataCell(colSpread, Row,
                tick.Ask > 0 ? QString::number(std::llround((tick.Ask - tick.Bid) * std::pow(10.0, row.Digits)))
                             : QString());
  if (ColumnShown(colHigh)) SetDataCell(colHigh, Row, PriceText(tick.High, row.Digits, true));
  if (ColumnShown(colLow)) SetDataCell(colLow, Row, PriceText(tick.Low, row.Digits, true));
  if (ColumnShown(colChange))
    SetDataCell(colChange, Row,
                row.DayOpen > 0 ? QString::asprintf("%+.2f%%", DayChange(row)) : QString());
  if (ColumnShown(colTime))
    SetDataCell(colTime, Row, QString::fromStdString(FormatUnixTime(int64_t(tick.Time) + ClockShift)));
}

bool TQVRateGrid::ColumnShown(int Col) const { return !isColumnHidden(Col); }

void TQVRateGrid::SetColumnShown(int Col, bool Shown) {
  // Only optional columns may be switched, and asking for the state a column already has changes
  // nothing.
  if (Col < kFirstOptional || Col >= kColumns || Shown == ColumnShown(Col)) return;
  setColumnHidden(Col, !Shown);
  // The dealer's columns fit the quote area; the trader's may need scrolling to.
  bool anyShown = false;
  for (int c = kFirstOptional; c < kColumns; ++c) anyShown = anyShown || ColumnShown(c);
  setHorizontalScrollBarPolicy(anyShown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (!Shown) return;
  // A hidden column was given no room: it takes its own width and its title's, then its texts'.
  setColumnWidth(Col, kWidths[Col]);
  SetColumnTitle(Col, ColumnTitle(Col));
  // WriteOptional skips hidden columns, so the texts are written now from each row's last tick,
  // before the column is fitted to them.
  for (size_t r = 0; r < Rows_.size(); ++r) WriteOptional(int(r));
  FitColumnToCells(Col);
}

void TQVRateGrid::ShowColumnMenu(const QPoint& At) {
  QMenu Menu(this);
  Menu.setObjectName("pmQuoteColumns");
  for (int c = kFirstOptional; c < kColumns; ++c) {
    // The menu is built anew on each request, so its check marks show the columns as they are now.
    QAction* Column = Menu.addAction(ColumnTitle(c));
    Column->setCheckable(true);
    Column->setChecked(ColumnShown(c));
    connect(Column, &QAction::toggled, this, [this, c](bool Shown) { SetColumnShown(c, Shown); });
  }
  Menu.exec(horizontalHeader()->mapToGlobal(At));
}

void TQVRateGrid::SetFilter(const QString& Text) {
  Filter_ = Text.trimmed();
  ApplyRowFilter();
}

void TQVRateGrid::ApplyRowFilter() {
  for (size_t r = 0; r < Rows_.size(); ++r) {
    const TRowDatas& row = Rows_[r];
    const bool hidden = IsHidden(row.Symbol);
    // An empty filter matches every row; otherwise the symbol or the name cell must contain the
    // text, ignoring case. A product in Hidden_ stays hidden whatever the filter.
    const bool found = Filter_.isEmpty() || QString::fromStdString(row.Symbol).contains(Filter_, Qt::CaseInsensitive) ||
                       GetDataCell(colName, int(r)).contains(Filter_, Qt::CaseInsensitive);
    setRowHidden(int(r), hidden || !found);
  }
}

void TQVRateGrid::HideSymbol(const std::string& Symbol) {
  const int hiddenRow = IndexOfSymbol(Symbol);
  if (hiddenRow < 0 || IsHidden(Symbol)) return;
  // The row's own spelling is stored; the IsHidden check above keeps a symbol from being listed
  // twice.
  Hidden_.push_back(Rows_[size_t(hiddenRow)].Symbol);
  ApplyRowFilter();
  ChooseShownRow();
}

// The window acts on the chosen product: one the trader hid passes the choice to the first row
// in view.
void TQVRateGrid::ChooseShownRow() {
  // Nothing changes when the chosen product is not listed or not in Hidden_; a chosen row hidden
  // only by the filter keeps the choice.
  if (IndexOfSymbol(CurrentSymbol_) < 0 || !IsHidden(CurrentSymbol_)) return;
  // Rows are tried in visual order, so the top row in view is chosen; when every row is hidden the
  // choice stays as it was.
  for (int v = 0; v < int(Rows_.size()); ++v) {
    const int r = verticalHeader()->logicalIndex(v);
    if (!isRowHidden(r)) return SelectDataRow(r);
  }
}

bool TQVRateGrid::IsHidden(const std::string& Symbol) const {
  return std::any_of(Hidden_.begin(), Hidden_.end(), [&](const std::string& S) { return SameSymbol(S, Symbol); });
}

void TQVRateGrid::ShowAllSymbols() {
  Hidden_.clear();
  ApplyRowFilter();
}

void TQVRateGrid::SetHiddenSymbols(const std::vector<std::string>& Symbols) {
  Hidden_ = Symbols;
  ApplyRowFilter();
  ChooseShownRow();
}

// Returns a copy; Order_ stays empty until SetSymbolOrder or MoveRow fills it.
std::vector<std::string> TQVRateGrid::SymbolOrder() const { return Order_; }

// The rows are placed on the view's own row order, so that the row table and every cell keep
// their places (and a quote its one row to touch) whatever order the trader sees.
void TQVRateGrid::SetSymbolOrder(const std::vector<std::string>& Symbols) {
  Order_ = Symbols;
  QHeaderView* rows = verticalHeader();
  int place = 0;
  // placed ignores a symbol named twice and records which rows still need a place.
  std::vector<bool> placed(Rows_.size(), false);
  for (const std::string& Symbol : Symbols) {
    const int r = IndexOfSymbol(Symbol);
    if (r < 0 || placed[size_t(r)]) continue;
    placed[size_t(r)] = true;
    // moveSection takes visual positions. With the order {B, A} over rows A (0) and B (1), B moves
    // to place 0 and then A to place 1.
    rows->moveSection(rows->visualIndex(r), place++);
  }
  // Rows named nowhere follow the named ones, in data-row order.
  for (size_t r = 0; r < Rows_.size(); ++r)
    if (!placed[r]) rows->moveSection(rows->visualIndex(int(r)), place++);
}

void TQVRateGrid::MoveRow(int DataRow, int Place) {
  if (DataRow < 0 || DataRow >= int(Rows_.size())) return;
  QHeaderView* rows = verticalHeader();
  const int from = rows->visualIndex(DataRow);
  // Place counts the gaps before the row is taken out, and places below it move up by one once it
  // is gone. Dropping visual row 1 at place 4 moves it to visual 3, while place 0 stays 0; the
  // clamp keeps the target among the rows.
  rows->moveSection(from, std::clamp(Place > from ? Place - 1 : Place, 0, int(Rows_.size()) - 1));
  Order_.clear();
  // Order_ is rebuilt from the visual order, so SymbolOrder returns what the trader now sees.
  for (int v = 0; v < int(Rows_.size()); ++v) Order_.push_back(Rows_[size_t(rows->logicalIndex(v))].Symbol);
}

int TQVRateGrid::PlaceAt(const QPoint& At) const {
  const int row = rowAt(At.y());
  // A point above the rows gives place 0; a point below them gives the row count, meaning after
  // the last row.
  if (row < 0 || row >= int(Rows_.size())) return At.y() < 0 ? 0 : int(Rows_.size());
  const int visual = verticalHeader()->visualIndex(row);
  // The lower half of a row drops after it, the upper half before it.
  return At.y() > rowViewportPosition(row) + rowHeight(row) / 2 ? visual + 1 : visual;
}

void TQVRateGrid::mousePressEvent(QMouseEvent* Event) {
  const QModelIndex at = indexAt(Event->position().toPoint());
  // Only a left-button press on a data row can start a drag.
  const bool onRow = Event->button() == Qt::LeftButton && at.isValid() && at.row() < int(Rows_.size());
  DragRow_ = onRow ? at.row() : -1;
  DragStart_ = Event->position().toPoint();
  TQVColGrid::mousePressEvent(Event);
}

void TQVRateGrid::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint at = Event->position().toPoint();
  // A drag begins once the mouse has moved the platform's drag distance from the press; after it
  // has begun (DropPlace_ set), any movement continues it.
  const bool dragging = DragRow_ >= 0 && (Event->buttons() & Qt::LeftButton) &&
                        (DropPlace_ >= 0 || (at - DragStart_).manhattanLength() >= QApplication::startDragDistance());
  if (!dragging) return TQVColGrid::mouseMoveEvent(Event);
  DropPlace_ = PlaceAt(at);
  viewport()->setCursor(Qt::SizeVerCursor);
  viewport()->update();
}

void TQVRateGrid::mouseReleaseEvent(QMouseEvent* Event) {
  const int row = DragRow_, place = DropPlace_;
  // The drag state is cleared first, so a release without a drag reaches the base class as an
  // ordinary click.
  DragRow_ = DropPlace_ = -1;
  if (place < 0) return TQVColGrid::mouseReleaseEvent(Event);
  viewport()->unsetCursor();
  // The base class never sees this release, so the view's interaction state from the press is
  // reset here.
  setState(NoState);
  MoveRow(row, place);
  viewport()->update();
}

// While a row is dragged, a line in the skin's accent shows where it will go.
void TQVRateGrid::paintEvent(QPaintEvent* Event) {
  TQVColGrid::paintEvent(Event);
  if (DropPlace_ < 0 || Rows_.empty()) return;
  const QHeaderView* rows = verticalHeader();
  const int count = int(Rows_.size());
  // The line sits at the top of the row now at DropPlace_, or at the bottom of the last row when
  // DropPlace_ equals the row count.
  const int below = rows->logicalIndex(std::min(DropPlace_, count - 1));
  const int y = rows->sectionViewportPosition(below) + (DropPlace_ >= count ? rows->sectionSize(below) : 0);
  QPainter painter(viewport());
  painter.setPen(QPen(QColor(DeskColors::Accent), 2));
  painter.drawLine(0, y, viewport()->width(), y);
}

int TQVRateGrid::IndexOfSymbol(const std::string& Symbol) const {
  for (size_t i = 0; i < Rows_.size(); ++i)
    if (SameSymbol(Rows_[i].Symbol, Symbol)) return int(i);
  return -1;
}

void TQVRateGrid::FlashTimerTimer() {
  for (size_t i = 0; i < Rows_.size(); ++i) {
    TRowDatas& row = Rows_[i];
    const bool wasLit = Lit(row);
    // A row with no direction goes dark at once; the others lose kFlashStep per tick down to
    // kFlashFloor, which stays below kLitFrom and so is unlit.
    row.FlashCounter = row.Direction != 0 ? std::max(row.FlashCounter - kFlashStep, kFlashFloor) : 0;
    // Only a highlight that went out needs new paint.
    if (wasLit != Lit(row)) {
      RepaintCell(colBid, int(i));
      RepaintCell(colAsk, int(i));
    }
  }
}

int16_t TQVRateGrid::GetRowDirection(int DataRow) const {
  if (DataRow < 0 || DataRow >= int(Rows_.size())) return 0;
  const TRowDatas& row = Rows_[size_t(DataRow)];
  // A row whose Tradable is not 1 reports kNotTradable instead of its direction.
  return row.Tradable == 1 ? row.Direction : kNotTradable;
}

void TQVRateGrid::DataCellDblClick(int DataRow, int DataCol) {
  if (DataRow < 0 || DataRow >= int(Rows_.size())) return;
  // The row is copied, so its symbol stays valid even if a receiver of the signals below reloads
  // the rows.
  const TRowDatas row = Rows_[size_t(DataRow)];
  // The chart column asks for a chart only when a receiver listens for OnSymbolNewChart; otherwise
  // the double click falls through to a trade request like any other column.
  if (DataCol == colChart && isSignalConnected(QMetaMethod::fromSignal(&TQVRateGrid::OnSymbolNewChart))) {
    if (!IsChartlessSymbol(row.Symbol)) emit OnSymbolNewChart(this, row.Symbol);
    return;
  }
  if (row.Tradable == 0) return;
  // The bid column means sell, the ask column means buy, and any other column leaves the side
  // open.
  const TTradeType type = DataCol == colBid ? TTradeType::ttSell
                          : DataCol == colAsk ? TTradeType::ttBuy
                                              : TTradeType::ttAll;
  emit OnSymbolTrade(this, row.Symbol, type);
}

void TQVRateGrid::DataRowSelected(int DataRow) {
  if (DataRow < 0 || DataRow >= int(Rows_.size())) return;
  CurrentSymbol_ = Rows_[size_t(DataRow)].Symbol;
  emit OnSymbolSelected(this, CurrentSymbol_);
}

void TQVRateGrid::ClearRows() {
  TQVColGrid::ClearRows();
  Rows_.clear();
  // The choice goes with the rows; Reload keeps its own copy so it can choose the product again.
  CurrentSymbol_.clear();
}

void TQVRateGrid::ApplyLook() {
  TQVColGrid::ApplyLook();
  SetRowHeights(30, 18);
  QFont font(QStringLiteral("宋体"), 12);
  font.setBold(true);
  for (int c = 0; c < kColumns; ++c) SetColumnFont(c, font);
}

void TQVRateGrid::LoadTitles() { LoadTitlesFrom(kDefaultTitle); }

void TQVRateGrid::GetCellColor(int Col, int Row, QColor& Back, QColor& Text) const {
  TQVColGrid::GetCellColor(Col, Row, Back, Text);
  if (Row < 0 || Row >= int(Rows_.size())) return;
  const TRowDatas& row = Rows_[size_t(Row)];
  if (Col == colBid || Col == colAsk) {
    // Bid and ask have their own backgrounds; while lit, a rise (Direction 1 or more) or a fall
    // colours both the cell and its text.
    Back = QColor(Col == colBid ? DeskColors::BidCell : DeskColors::AskCell);
    if (Lit(row)) {
      Back = QColor(row.Direction >= 1 ? DeskColors::RiseFlash : DeskColors::FallFlash);
      Text = QColor(DeskColors::FlashText);
    }
  } else if (Col == colChange && DayChange(row) != 0) {
    Text = DayChange(row) > 0 ? FlickerUpColor : FlickerDownColor;
  } else if (row.Tradable == 0) {
    Text = InactiveTextColor();
  }
}

void TQVRateGrid::DrawCell(QPainter& Painter, const QRect& Rect, int Col, int Row) const {
  // Only the arrow column is drawn here.
  if (Col != colArrow || Row < 0 || Row >= int(Rows_.size())) return;
  const int cx = Rect.left() + Rect.width() / 2, cy = Rect.top() + Rect.height() / 2;
  // A Direction of 0 or less draws the downward triangle.
  const bool up = Rows_[size_t(Row)].Direction > 0;
  const QColor colour = up ? FlickerUpColor : FlickerDownColor;
  const QPolygon triangle = up ? QPolygon({{cx, cy - 5}, {cx - 5, cy + 5}, {cx + 5, cy + 5}})
                               : QPolygon({{cx - 5, cy - 5}, {cx + 5, cy - 5}, {cx, cy + 5}});
  Painter.setPen(colour);
  Painter.setBrush(colour);
  Painter.drawPolygon(triangle);
}
