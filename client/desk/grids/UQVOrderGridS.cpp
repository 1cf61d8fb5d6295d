/*
 * Shows open positions through TQVBillGrid and adds a marker and tooltip for trailed stops.
 * ShowTrailing stores a tip per bill id, and MarkTrailing puts a small "T" picture into the stop
 * cell of each row whose bill has a tip. Reload redoes the marking on the rebuilt rows and selects
 * the first row when no cell is current. Double-clicks and selections become signals that carry
 * the bill id.
 */
#include "client/desk/grids/UQVOrderGridS.h"

#include <QHelpEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QToolTip>

#include "client/desk/base/UDeskSkin.h"
#include "client/model/UCustBills.h"

TQVOrderGridS::TQVOrderGridS(QWidget* Parent)
    : TQVBillGrid("TQVOrderGridS", {72, 76, 44, 48, 72, 72, 72, 72, 76, 76, 66, 56, 136}, Parent) {}

QString TQVOrderGridS::TypeText(const TCustBillItem& Bill) { return SideText(Bill.itype); }

void TQVOrderGridS::Reload() {
  TQVBillGrid::Reload();
  MarkTrailing();
  // The first row is selected only when rows exist and no cell is current; a valid current index
  // is left as it is.
  if (DataRowCount() > 0 && !currentIndex().isValid()) SelectDataRow(0);
}

namespace {

// A white "T" on the skin's highlight blue, the size of a cell's text: it reads on both bands and
// on the chosen row's amber.
QPixmap NewTrailingMarker(const QFont& Font) {
  // The marker is a square as tall as a line of the font's text, so it fits a row; the half-pixel
  // inset keeps the antialiased edge inside the pixmap.
  const int Side = QFontMetrics(Font).height();
  QPixmap Marker(Side, Side);
  Marker.fill(Qt::transparent);
  QPainter P(&Marker);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(47, 111, 179));
  P.drawRoundedRect(QRectF(0.5, 0.5, Side - 1, Side - 1), 3, 3);
  QFont Bold = Font;
  Bold.setBold(true);
  P.setFont(Bold);
  P.setPen(Qt::white);
  P.drawText(Marker.rect(), Qt::AlignCenter, QStringLiteral("T"));
  return Marker;
}

}  // namespace

void TQVOrderGridS::ShowTrailing(std::map<std::string, QString> Tips) {
  TrailingTips_ = std::move(Tips);
  MarkTrailing();
}

void TQVOrderGridS::MarkTrailing() {
  // Built once, at first use, from the grid's font at that moment; a later font change does not
  // rebuild it.
  if (TrailingMarker_.isNull()) TrailingMarker_ = NewTrailingMarker(font());
  for (int Row = 0; Row < DataRowCount(); ++Row) {
    const TCustBillItem* bill = BillAt(Row);
    const bool trailing = bill && TrailingTips_.count(bill->BillId) > 0;
    // Rows without a tip get a null pixmap, which removes a marker left from an earlier call.
    SetDataCellPicture(colStop, Row, trailing ? TrailingMarker_ : QPixmap());
  }
}

// The stop cell of a trailed position explains its marker.
bool TQVOrderGridS::viewportEvent(QEvent* Event) {
  // Only tooltip events are handled here; for them true is returned whether or not a tip is shown.
  if (Event->type() != QEvent::ToolTip) return TQVBillGrid::viewportEvent(Event);
  auto* help = static_cast<QHelpEvent*>(Event);
  const QModelIndex at = indexAt(help->pos());
  const TCustBillItem* bill = at.column() == colStop ? BillAt(at.row()) : nullptr;
  const auto tip = bill ? TrailingTips_.find(bill->BillId) : TrailingTips_.end();
  // Outside a stop cell with a tip, any tip already shown is hidden and the event ignored.
  if (tip == TrailingTips_.end()) {
    QToolTip::hideText();
    Event->ignore();
  } else {
    // Passing the cell's rectangle makes the tip disappear once the mouse leaves that cell.
    QToolTip::showText(help->globalPos(), tip->second, viewport(), visualRect(at));
  }
  return true;
}

void TQVOrderGridS::DataCellDblClick(int DataRow, int DataCol) {
  const TCustBillItem* bill = BillAt(DataRow);
  if (!bill) return;
  // The id is copied out of the bill before any signal, so the emitted reference does not point
  // into the bill.
  const std::string id = bill->BillId;
  // A stop or limit cell asks to edit that kind of order; any other cell asks to close the
  // position.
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
