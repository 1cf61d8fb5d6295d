// The pending orders: rebuilt when the list changes; a quote writes the market price of the
// orders in its product, the price each order waits for (a buy's ask, a sell's bid).
#pragma once

#include <string>

#include "client/desk/grids/UQVBillGrid.h"

class TQVPendOrderGridS : public TQVBillGrid {
  Q_OBJECT

 public:
  explicit TQVPendOrderGridS(QWidget* Parent = nullptr);

  void DataCellDblClick(int DataRow, int DataCol) override;

 signals:
  void OnBillPendViewEvent(QObject* Sender, const std::string& BillId);

 protected:
  QString TypeText(const TCustBillItem& Bill) override;
  bool ShowsValuation() const override { return false; }
};
