// What the open-position and pending-order grids share: the thirteen columns, the rebuild
// from a bill list in list order, the row texts and the market price of each bill at every quote.
#pragma once

#include <string>
#include <vector>

#include "client/desk/grids/UQVColGrid.h"
#include "client/model/UTick.h"

class TCustBills;
class TCustBillItem;
class TCustomerItem;
class TProducts;
class TProductItem;

class TQVBillGrid : public TQVColGrid {
  Q_OBJECT

 public:
  enum TColumn {
    colBillId, colName, colType, colLots, colOpenPrice, colClosePrice, colStop, colLimit,
    colUsedMrg, colMTMpl, colComm, colPrms, colOpenTime, kColumns
  };

  TQVBillGrid(const char* ResourceOwner, const std::vector<int>& Widths, QWidget* Parent);

  TProducts* Products = nullptr;  // not owned
  // The customer is kept for the host; the grid shows only the bills.
  void SetBills(TCustBills* Bills, TCustomerItem* Customer = nullptr);
  TCustBills* Bills() const { return Bills_; }
  // Rebuilds the rows; the bill chosen before stays chosen while it is in the list.
  virtual void Reload();
  // The list has already repriced its bills from the same tick.
  void ApplyTick(const TTick& Tick);
  void LoadTitles() override;

 protected:
  // The text of the type column.
  virtual QString TypeText(const TCustBillItem& Bill) = 0;
  // Whether the row shows the revaluation columns (margin, profit, costs); the market price
  // column shows for every bill.
  virtual bool ShowsValuation() const = 0;
  void FillRow(int Row);
  TProductItem* ProductOf(const TCustBillItem& Bill) const;
  // The bill of a data row, or null beyond the list.
  TCustBillItem* BillAt(int Row) const;

  TCustBills* Bills_ = nullptr;  // not owned
  TCustomerItem* Customer_ = nullptr;
};
