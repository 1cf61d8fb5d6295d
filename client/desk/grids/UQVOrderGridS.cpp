#include "client/desk/grids/UQVOrderGridS.h"

#include <QMetaMethod>

#include "client/desk/base/UDeskSkin.h"
#include "client/model/UCustBills.h"

TQVOrderGridS::TQVOrderGridS(QWidget* Parent)
    : TQVBillGrid("TQVOrderGridS", {72, 76, 44, 48, 72, 72, 72, 72, 76, 76, 66, 56, 136}, Parent) {}

QString TQVOrderGridS::TypeText(const TCustBillItem& Bill) { return SideText(Bill.itype); }

void TQVOrderGridS::Reload() {
  TQVBillGrid::Reload();
  if (DataRowCount() > 0 && !currentIndex().isValid()) SelectDataRow(0);
}

void TQVOrderGridS::DataCellDblClick(int DataRow, int DataCol) {
  const TCustBillItem* bill = BillAt(DataRow);
  if (!bill) return;
  const std::string id = bill->BillId;
  if (DataCol == colStop || DataCol == colLimit) {
    emit OnBillStopLimit(this, id, DataCol == colStop ? TTradePendType::tpStop : TTradePendType::tpLimit);
    return;
  }
  emit OnBillCloseTradeEvent(this, id);
}

void TQVOrderGridS::DataRowSelected(int DataRow) {
  if (const TCustBillItem* bill = BillAt(DataRow)) emit OnBillSelected(this, bill->BillId, bill->stype);
}

void TQVOrderGridS::ApplyLook() {
  TQVColGrid::ApplyLook();
  SetSelectionColor(QColor(DeskColors::PositionSelection));
}
