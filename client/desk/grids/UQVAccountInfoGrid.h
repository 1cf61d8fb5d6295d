// The account summary: the customer, then balance, equity, frozen funds, floating profit,
// used and usable margin and the risk ratio, refreshed as the quotes revalue the account.
#pragma once

#include "client/desk/grids/UQVColGrid.h"

class TCustomerItem;

class TQVAccountInfoGrid : public TQVColGrid {
  Q_OBJECT

 public:
  static constexpr int kRows = 8;

  explicit TQVAccountInfoGrid(QWidget* Parent = nullptr);

  void SetCustomer(TCustomerItem* Value);
  TCustomerItem* Customer() const { return Customer_; }
  void Fill();
  void Refresh();
  void LoadTitles() override;
  void ApplyLook() override;
  void GetCellFont(int Col, int Row, QFont& Font) const override;
  void GetTitleFont(int Col, QFont& Font) const override;

 private:
  void WriteFigures();

  TCustomerItem* Customer_ = nullptr;  // not owned
};
