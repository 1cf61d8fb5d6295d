/*
 * Base for the position and pending-order grids: data row i always shows bill i of the list.
 * Reload clears and refills every row under the list's lock and keeps the chosen bill by its id.
 * ApplyTick rewrites only the price cells, and the valuation cells where shown, of rows whose bill
 * matches the tick's symbol. Subclasses supply the type text and whether valuation columns are
 * shown.
 */
#include "client/desk/grids/UQVBillGrid.h"

#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/model/UTick.h"

namespace {

constexpr const char* kDefaultTitle[] = {"订单", "商品", "类型", "数量", "建仓价", "平仓价", "止损",
                                         "止盈", "保证金", "利润", "加工费", "利息", "时间"};
static_assert(std::size(kDefaultTitle) == TQVBillGrid::kColumns, "a title for every column");

}  // namespace

TQVBillGrid::TQVBillGrid(const char* ResourceOwner, const std::vector<int>& Widths, QWidget* Parent)
    : TQVColGrid(ResourceOwner, Parent) {
  SetDataColCount(kColumns);
  SetColumnWidths(Widths);
  for (int c = 0; c < kColumns; ++c) {
    // Ticket and name are left-aligned; every numeric column is right-aligned.
    SetColumnAlignment(c, c <= colName ? Qt::AlignLeft : Qt::AlignRight);
    SetColumnFitsCells(c, true);
  }
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Bands = true;
}

void TQVBillGrid::SetBills(TCustBills* Bills, TCustomerItem* Customer) {
  Bills_ = Bills;
  Customer_ = Customer;
  Reload();
}

void TQVBillGrid::LoadTitles() { LoadTitlesFrom(kDefaultTitle); }

// The choice is kept by ticket, not by row: a push adds and removes bills anywhere in the list.
void TQVBillGrid::Reload() {
  // Read before ClearRows wipes the rows. With no current row the text is empty and nothing is
  // restored.
  const QString chosen = GetDataCell(colBillId, currentIndex().row());
  ClearRows();
  int chosenRow = -1;
  if (Bills_) {
    // The lock is held across Count and Items so that the list cannot change between them.
    TListLock bills(*Bills_);
    // An empty list still leaves one blank model row (see SetDataRowCount).
    SetDataRowCount(Bills_->Count());
    for (int i = 0; i < Bills_->Count(); ++i) {
      FillRow(i);
      if (!chosen.isEmpty() && GetDataCell(colBillId, i) == chosen) chosenRow = i;
    }
  }
  // -1, when the bill has gone, clears the selection.
  SelectDataRow(chosenRow);
}

void TQVBillGrid::ApplyTick(const TTick& Tick) {
  if (!Bills_) return;
  TListLock bills(*Bills_);
  const std::string_view symbol = TickSymbol(Tick);
  // Limited by both counts: rows added to the list since the last Reload wait for the next one.
  for (int i = 0; i < Bills_->Count() && i < DataRowCount(); ++i) {
    const TCustBillItem& bill = *Bills_->Items(i);
    if (!SameTickSymbol(bill.Symbol, symbol)) continue;
    const TProductItem* product = ProductOf(bill);
    // A bill whose product is unknown is left unchanged.
    if (!product) continue;
    SetDataCell(colClosePrice, i, PriceText(bill.ClosePrice, product->Digit, true));
    if (!ShowsValuation()) continue;
    SetDataCell(colUsedMrg, i, MoneyText(bill.usedMrg));
    SetDataCell(colMTMpl, i, MoneyText(bill.MTMpl));
  }
}

TProductItem* TQVBillGrid::ProductOf(const TCustBillItem& Bill) const {
  return Products ? Products->FindItem(Bill.Symbol) : nullptr;
}

TCustBillItem* TQVBillGrid::BillAt(int Row) const {
  if (!Bills_ || Row < 0 || Row >= Bills_->Count()) return nullptr;
  return Bills_->Items(Row);
}

void TQVBillGrid::FillRow(int Row) {
  const TCustBillItem* bill = BillAt(Row);
  const TProductItem* product = bill ? ProductOf(*bill) : nullptr;
  // The row stays blank when the product is unknown.
  if (!product) return;
  const int digits = product->Digit;
  const bool live = ShowsValuation();
  const QString texts[] = {
      GbkToQString(bill->BillId),
      GbkToQString(product->sName),
      TypeText(*bill),
      LotsText(*product, double(bill->Amount) - bill->CloseAmount),
      PriceText(bill->OpenPrice, digits),
      PriceText(bill->ClosePrice, digits, true),
      PriceText(bill->Stop, digits, true),
      PriceText(bill->Limit, digits, true),
      live ? MoneyText(bill->usedMrg) : QString(),
      live ? MoneyText(bill->MTMpl) : QString(),
      live ? MoneyText(bill->Comm) : QString(),
      live ? MoneyText(bill->Prms) : QString(),
      DateTimeText(bill->dtOpen),
  };
  static_assert(std::size(texts) == kColumns, "a text for every column");
  for (int c = 0; c < kColumns; ++c) SetDataCell(c, Row, texts[c]);
}
