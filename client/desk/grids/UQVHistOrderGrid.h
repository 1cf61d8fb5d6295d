// The closed trades of the chosen period, each marked with an up or down arrow by its result.
#pragma once

#include "client/desk/grids/UQVColGrid.h"

class TCustHistorys;
class TProducts;

class TQVHistOrderGrid : public TQVColGrid {
  Q_OBJECT

 public:
  enum TColumn {
    colBillId, colName, colType, colLots, colOpenTime, colOpenPrice, colStop, colLimit,
    colCloseTime, colClosePrice, colMTMPL, colComm, colPrms, kColumns
  };

  explicit TQVHistOrderGrid(QWidget* Parent = nullptr);

  TProducts* Products = nullptr;  // not owned
  void SetHistorys(TCustHistorys* Value);
  void Reload();
  void LoadTitles() override;

 private:
  void FillRow(int Row);

  TCustHistorys* Historys_ = nullptr;  // not owned
  QPixmap ArrowUp_, ArrowDown_;
};
