// The pending orders: rebuilt when the list changes; quotes do not change it.
#pragma once

#include <string>

#include "client/desk/grids/UQVBillGrid.h"
#include "client/model/UTick.h"

class TQVPendOrderGridS : public TQVBillGrid {
  Q_OBJECT

 public:
  explicit TQVPendOrderGridS(QWidget* Parent = nullptr);

  void ApplyTick(const TTick&) {}
  void DataCellDblClick(int DataRow, int DataCol) override;

 signals:
  void OnBillPendViewEvent(QObject* Sender, const std::string& BillId);

 protected:
  QString TypeText(const TCustBillItem& Bill) override;
  bool ShowsValuation() const override { return false; }
};
