/*
 * Fills a table of closed trades and exports the same trades as CSV text. Reload walks the trade
 * list under its lock, keeps in Shown_ the list index of each trade the filter passes, sizes the
 * grid to them and writes each row through FillRow. ShownTrade maps a row back to its trade, and
 * Totals and CsvText read the trades through it. Setting the list or the filter reloads at once,
 * and a row is written only when its trade's product is found in Products.
 */
#include "client/desk/grids/UQVHistOrderGrid.h"

#include <QStringList>

#include "Public/ToolsUtils.h"
#include "client/desk/base/UDeskPictures.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UProducts.h"

namespace {

// Default titles, one per TColumn in enum order; LoadTitlesFrom uses each one where the resources
// give no text for that column.
constexpr const char* kDefaultTitle[] = {"订单", "商品", "类型", "数量", "开仓时间", "建仓价", "止损",
                                         "止盈", "平仓时间", "平仓价", "利润", "加工费", "利息"};
static_assert(std::size(kDefaultTitle) == TQVHistOrderGrid::kColumns, "a title for every column");

// A field quoted when it holds a separator, a quote or a line break, its quotes doubled.
QString CsvField(const QString& Text) {
  // A text with none of these four characters is returned unchanged; otherwise it is wrapped in
  // quotes, e.g. a,b becomes "a,b" and 5"x becomes "5""x".
  if (!Text.contains(QLatin1Char(',')) && !Text.contains(QLatin1Char('"')) && !Text.contains(QLatin1Char('\n')) &&
      !Text.contains(QLatin1Char('\r')))
    return Text;
  return QLatin1Char('"') + QString(Text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString CsvTime(TDateTime Value) {
  // A zero time gives an empty field, not a formatted date.
  return Value == 0 ? QString() : QString::fromStdString(FormatDateTime("yyyy-mm-dd hh:nn:ss", Value));
}

QString CsvMoney(double Value) { return PriceText(Value, 2); }

}  // namespace

TQVHistOrderGrid::TQVHistOrderGrid(QWidget* Parent)
    : TQVColGrid("TQVHistOrderGrid", Parent),
      ArrowUp_(DeskPicture(QStringLiteral("ARROW_UP3"))),
      ArrowDown_(DeskPicture(QStringLiteral("ARROW_DOWN3"))) {
  SetDataColCount(kColumns);
  // One width per column, in TColumn order.
  SetColumnWidths({84, 76, 44, 48, 128, 72, 72, 72, 128, 72, 83, 60, 56});
  for (int c = 0; c < kColumns; ++c) {
    // Only the bill id and product name are left-aligned; every later column is right-aligned, and
    // every column widens to fit the texts written into it.
    SetColumnAlignment(c, c <= colName ? Qt::AlignLeft : Qt::AlignRight);
    SetColumnFitsCells(c, true);
  }
  Bands = true;
}

void TQVHistOrderGrid::SetHistorys(TCustHistorys* Value) {
  Historys_ = Value;
  Reload();
}

void TQVHistOrderGrid::LoadTitles() { LoadTitlesFrom(kDefaultTitle); }

void TQVHistOrderGrid::SetFilter(const THistoryFilter& Filter) {
  Filter_ = Filter;
  Reload();
}

void TQVHistOrderGrid::Reload() {
  // Rows and indices are cleared first, so with no list set the grid ends up empty, and it is
  // still repainted and OnReloaded still emitted.
  ClearRows();
  Shown_.clear();
  if (Historys_) {
    // The lock is held across both the filtering and the filling, so each index stored in Shown_
    // still names the same trade while FillRow reads it.
    TListLock lock(*Historys_);
    for (int i = 0; i < Historys_->Count(); ++i)
      if (Filter_.Matches(*Historys_->Items(i))) Shown_.push_back(i);
    SetDataRowCount(int(Shown_.size()));
    for (int Row = 0; Row < int(Shown_.size()); ++Row) FillRow(Row);
  }
  viewport()->update();
  emit OnReloaded();
}

const TCustHistoryItem* TQVHistOrderGrid::ShownTrade(int Row) const {
  // Besides the row range, the stored index is checked against the list's current count, because
  // the list can shrink after the last Reload.
  if (!Historys_ || Row < 0 || Row >= int(Shown_.size()) || Shown_[size_t(Row)] >= Historys_->Count()) return nullptr;
  return Historys_->Items(Shown_[size_t(Row)]);
}

THistoryTotals TQVHistOrderGrid::Totals() const {
  THistoryTotals Totals;
  // Without a products list nothing is added, so the totals keep their default values.
  if (!Products) return Totals;
  for (int Row = 0; Row < int(Shown_.size()); ++Row)
    if (const TCustHistoryItem* Trade = ShownTrade(Row)) Totals.Add(*Trade, *Products);
  return Totals;
}

QString TQVHistOrderGrid::CsvText() const {
  QStringList Fields;
  for (int c = 0; c < kColumns; ++c) Fields << CsvField(ColumnTitle(c));
  QString Text = Fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
  for (int Row = 0; Row < int(Shown_.size()); ++Row) {
    const TCustHistoryItem& h = *ShownTrade(Row);
    const TProductItem* product = Products ? Products->FindItem(h.SYMBOL) : nullptr;
    // A trade whose product is not found gets no line, so the CSV can have fewer data lines than
    // the grid has rows.
    if (!product) continue;
    const int digits = product->Digit;
    // The side is copied from the grid's type cell as FillRow wrote it; lots and prices are formed
    // without the final true argument FillRow passes, and times and money go through CsvTime and
    // CsvMoney.
    const QString texts[] = {
        GbkToQString(h.OPENBILLID),
        GbkToQString(product->sName),
        GetDataCell(colType, Row),
        LotsText(*product, h.AMOUNT),
        CsvTime(h.OPENDT),
        PriceText(h.OPENPRICE, digits),
        PriceText(h.Stop, digits, true),
        PriceText(h.Limit, digits, true),
        CsvTime(h.CLOSEDT),
        PriceText(h.CLOSEPRICE, digits, true),
        CsvMoney(h.MTMPL),
        CsvMoney(h.Comm),
        CsvMoney(h.Prms),
    };
    static_assert(std::size(texts) == kColumns, "a field for every column");
    Fields.clear();
    for (const QString& Field : texts) Fields << CsvField(Field);
    Text += Fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
  }
  return Text;
}

void TQVHistOrderGrid::FillRow(int Row) {
  const TCustHistoryItem& h = *ShownTrade(Row);
  const TProductItem* product = Products ? Products->FindItem(h.SYMBOL) : nullptr;
  // A row whose product is not found gets no texts and no arrow.
  if (!product) return;
  const int digits = product->Digit;
  const QString texts[] = {
      GbkToQString(h.OPENBILLID),
      GbkToQString(product->sName),
      SideText(h.ITYPE),
      LotsText(*product, h.AMOUNT, true),
      DateTimeText(h.OPENDT, true),
      PriceText(h.OPENPRICE, digits, false, true),
      PriceText(h.Stop, digits, true, true),
      PriceText(h.Limit, digits, true, true),
      DateTimeText(h.CLOSEDT, true),
      PriceText(h.CLOSEPRICE, digits, true, true),
      MoneyText(h.MTMPL),
      MoneyText(h.Comm, true),
      MoneyText(h.Prms, true),
  };
  static_assert(std::size(texts) == kColumns, "a text for every column");
  for (int c = 0; c < kColumns; ++c) SetDataCell(c, Row, texts[c]);
  // A zero result takes the up arrow: MTMPL 0.00 shows up, -0.01 shows down.
  SetDataCellPicture(colBillId, Row, h.MTMPL >= 0 ? ArrowUp_ : ArrowDown_);
}
