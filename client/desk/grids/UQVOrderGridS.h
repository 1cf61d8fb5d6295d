// The open positions: rebuilt when the list changes, and on every quote the closing price,
// margin and floating profit of the positions in the quoted product.
#pragma once

#include <QPixmap>
#include <QString>
#include <map>
#include <string>

#include "client/desk/grids/UQVBillGrid.h"
#include "client/desk/base/UTradeType.h"

class TQVOrderGridS : public TQVBillGrid {
  Q_OBJECT

 public:
  explicit TQVOrderGridS(QWidget* Parent = nullptr);

  // A trader who chose no position has the first one chosen.
  void Reload() override;
  void DataCellDblClick(int DataRow, int DataCol) override;
  void DataRowSelected(int DataRow) override;
  void ApplyLook() override;
  // Positions whose stop the terminal trails, by ticket, each with the tip its stop cell shows
  // beside the marker.
  void ShowTrailing(std::map<std::string, QString> Tips);

 signals:
  void OnBillCloseTradeEvent(QObject* Sender, const std::string& BillId);
  void OnBillStopLimit(QObject* Sender, const std::string& BillId, TTradePendType Atptype);
  void OnBillSelected(QObject* Sender, const std::string& BillId, const std::string& sType);

 protected:
  QString TypeText(const TCustBillItem& Bill) override;
  bool ShowsValuation() const override { return true; }
  bool viewportEvent(QEvent* Event) override;

 private:
  void MarkTrailing();

  std::map<std::string, QString> TrailingTips_;
  QPixmap TrailingMarker_;
};
