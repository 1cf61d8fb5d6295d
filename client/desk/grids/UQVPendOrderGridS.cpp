/*
 * Lists pending orders through TQVBillGrid, naming each order's type from its side and stop or
 * limit code, and turns a double-click on any cell into a request to view that order.
 */
#include "client/desk/grids/UQVPendOrderGridS.h"

#include "client/desk/base/UDeskUtils.h"
#include "client/model/UCustBills.h"

namespace {

struct TOrderTypeText {
  bool Buy;
  const char* stype;
  const char* Key;
  const char* Default;
};

// Matched on side (itype 0 is sell, any other value buy) and stype; GlobalText looks up Key and
// falls back to Default.
const TOrderTypeText kOrderTypes[] = {
    {true, "ES", "BuyES", "买入止损"},
    {true, "EL", "BuyEL", "买入限价"},
    {false, "ES", "SellES", "卖出止损"},
    {false, "EL", "SellEL", "卖出限价"},
};

}  // namespace

TQVPendOrderGridS::TQVPendOrderGridS(QWidget* Parent)
    : TQVBillGrid("TQVPendOrderGridS", {72, 76, 72, 48, 72, 72, 72, 72, 76, 76, 66, 56, 136}, Parent) {}

QString TQVPendOrderGridS::TypeText(const TCustBillItem& Bill) {
  for (const auto& t : kOrderTypes) {
    if (t.Buy == (Bill.itype != 0) && Bill.stype == t.stype)
      return GbkToQString(GlobalText(t.Key, QStringToGbk(QString::fromUtf8(t.Default))));
  }
  // A side and stype with no entry leave the type cell empty.
  return {};
}

void TQVPendOrderGridS::DataCellDblClick(int DataRow, int) {
  if (const TCustBillItem* bill = BillAt(DataRow)) emit OnBillPendViewEvent(this, bill->BillId);
}
