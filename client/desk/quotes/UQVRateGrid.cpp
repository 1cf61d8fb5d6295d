#include "client/desk/quotes/UQVRateGrid.h"

#include <QMetaMethod>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>
#include <algorithm>

#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskSkin.h"
#include "client/desk/base/UDeskPictures.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UProducts.h"

namespace {

constexpr const char* kDefaultTitle[] = {"", "商品", "卖价", "买价", "图表"};
static_assert(std::size(kDefaultTitle) == TQVRateGrid::kColumns, "a title for every column");

}  // namespace

bool IsChartlessSymbol(const std::string& Symbol, bool CaseSensitive) {
  if (CaseSensitive) return Symbol == "USDCNY" || Symbol == "USDX";
  return SameSymbol(Symbol, "USDCNY") || SameSymbol(Symbol, "USDX");
}

TQVRateGrid::TQVRateGrid(QWidget* Parent) : TQVColGrid("TQVRateGrid", Parent) {
  SetDataColCount(kColumns);
  SetColumnWidths({20, 90, 78, 78, 28});
  const Qt::Alignment aligns[kColumns] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight,
                                          Qt::AlignHCenter};
  for (int c = 0; c < kColumns; ++c) SetColumnAlignment(c, aligns[c]);
  SetColumnFlicker(colBid, true);
  SetColumnFlicker(colAsk, true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Bands = true;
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
  const std::string chosen = CurrentSymbol_;
  {
    TListLock products(*Products_);
    ClearRows();
    const QPixmap chart = DeskPicture(QStringLiteral("CHART"));
    SetDataRowCount(Products_->Count());
    for (int r = 0; r < Products_->Count(); ++r) {
      const TProductItem& p = *Products_->Items(r);
      TRowDatas row;
      row.Symbol = p.Symbol;
      row.DisplayName = p.sName;
      row.Tradable = uint8_t(p.State & 0xFF);
      row.Digits = uint8_t(p.Digit);
      Rows_.push_back(row);
      SetDataCell(colName, r, GbkToQString(p.sName));
      if (!IsChartlessSymbol(p.Symbol)) SetDataCellPicture(colChart, r, chart, true);
    }
  }
  FlickerActive = true;
  FlashTimer.start();
  if (!Rows_.empty()) SelectDataRow(std::max(IndexOfSymbol(chosen), 0));
}

void TQVRateGrid::SelectSymbol(const std::string& Symbol) {
  const int row = IndexOfSymbol(Symbol);
  if (row < 0) return;
  const QSignalBlocker quiet(this);
  SelectDataRow(row);
}

void TQVRateGrid::ApplyTick(const TTick& Tick) {
  const int r = IndexOfSymbol(std::string(TickSymbol(Tick)));
  if (r < 0) return;
  TRowDatas& row = Rows_[size_t(r)];
  const bool turned = row.Direction != Tick.Direction;
  row.Direction = Tick.Direction;
  row.FlashCounter = kFlashStart;
  // The highlight changes the colours even when a price text stays the same.
  if (!SetDataCell(colBid, r, PriceText(Tick.Bid, row.Digits, false))) RepaintCell(colBid, r);
  if (!SetDataCell(colAsk, r, PriceText(Tick.Ask, row.Digits, true))) RepaintCell(colAsk, r);
  if (turned) RepaintCell(colArrow, r);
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
  return row.Tradable == 1 ? row.Direction : kNotTradable;
}

void TQVRateGrid::DataCellDblClick(int DataRow, int DataCol) {
  if (DataRow < 0 || DataRow >= int(Rows_.size())) return;
  const TRowDatas row = Rows_[size_t(DataRow)];
  if (DataCol == colChart && isSignalConnected(QMetaMethod::fromSignal(&TQVRateGrid::OnSymbolNewChart))) {
    if (!IsChartlessSymbol(row.Symbol)) emit OnSymbolNewChart(this, row.Symbol);
    return;
  }
  if (row.Tradable == 0) return;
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
    Back = QColor(Col == colBid ? DeskColors::BidCell : DeskColors::AskCell);
    if (Lit(row)) {
      Back = QColor(row.Direction >= 1 ? DeskColors::RiseFlash : DeskColors::FallFlash);
      Text = QColor(DeskColors::FlashText);
    }
  } else if (row.Tradable == 0) {
    Text = InactiveTextColor();
  }
}

void TQVRateGrid::DrawCell(QPainter& Painter, const QRect& Rect, int Col, int Row) const {
  if (Col != colArrow || Row < 0 || Row >= int(Rows_.size())) return;
  const int cx = Rect.left() + Rect.width() / 2, cy = Rect.top() + Rect.height() / 2;
  const bool up = Rows_[size_t(Row)].Direction > 0;
  const QColor colour = up ? FlickerUpColor : FlickerDownColor;
  const QPolygon triangle = up ? QPolygon({{cx, cy - 5}, {cx - 5, cy + 5}, {cx + 5, cy + 5}})
                               : QPolygon({{cx - 5, cy - 5}, {cx + 5, cy - 5}, {cx, cy + 5}});
  Painter.setPen(colour);
  Painter.setBrush(colour);
  Painter.drawPolygon(triangle);
}
