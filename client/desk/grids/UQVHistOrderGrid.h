// The closed trades of the chosen period, each marked with an up or down arrow by its result.
#pragma once

#include <vector>

#include "client/desk/grids/UQVColGrid.h"
#include "client/model/UHistoryFilter.h"

class TCustHistoryItem;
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
  // Shows only the trades the filter lets through; the default shows every trade.
  void SetFilter(const THistoryFilter& Filter);
  // The trade shown in a data row, or null beyond the rows.
  const TCustHistoryItem* ShownTrade(int Row) const;
  // What the shown trades add up to.
  THistoryTotals Totals() const;
  // The shown trades as comma-separated values under a row of the column titles: plain numbers
  // (no thousands separators, '.' before the decimals, prices to the product's decimals), the
  // dealer's times to the second, lines ended by CR LF.
  QString CsvText() const;

 signals:
  void OnReloaded();

 private:
  void FillRow(int Row);

  TCustHistorys* Historys_ = nullptr;  // not owned
  THistoryFilter Filter_;
  // The list index of the trade in each row; rebuilt with the rows.
  std::vector<int> Shown_;
  QPixmap ArrowUp_, ArrowDown_;
};
