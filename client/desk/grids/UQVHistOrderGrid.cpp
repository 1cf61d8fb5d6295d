#include "client/desk/grids/UQVHistOrderGrid.h"

#include "client/desk/base/UDeskPictures.h"
#include "client/desk/base/UDeskUtils.h"
#include "client/desk/base/UGridTexts.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UProducts.h"

namespace {

constexpr const char* kDefaultTitle[] = {"订单", "商品", "类型", "数量", "开仓时间", "建仓价", "止损",
                                         "止盈", "平仓时间", "平仓价", "利润", "加工费", "利息"};
static_assert(std::size(kDefaultTitle) == TQVHistOrderGrid::kColumns, "a title for every column");

}  // namespace

TQVHistOrderGrid::TQVHistOrderGrid(QWidget* Parent)
    : TQVColGrid("TQVHistOrderGrid", Parent),
      ArrowUp_(DeskPicture(QStringLiteral("ARROW_UP3"))),
      ArrowDown_(DeskPicture(QStringLiteral("ARROW_DOWN3"))) {
  SetDataColCount(kColumns);
  SetColumnWidths({84, 76, 44, 48, 128, 72, 72, 72, 128, 72, 83, 60, 56});
  for (int c = 0; c < kColumns; ++c) {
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

void TQVHistOrderGrid::Reload() {
  ClearRows();
  if (!Historys_) return;
  {
    TListLock lock(*Historys_);
    SetDataRowCount(Historys_->Count());
    for (int i = 0; i < Historys_->Count(); ++i) FillRow(i);
  }
  viewport()->update();
}

void TQVHistOrderGrid::FillRow(int Row) {
  const TCustHistoryItem& h = *Historys_->Items(Row);
  const TProductItem* product = Products ? Products->FindItem(h.SYMBOL) : nullptr;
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
  SetDataCellPicture(colBillId, Row, h.MTMPL >= 0 ? ArrowUp_ : ArrowDown_);
}
