// The dialog of one pending order: change its stop and limit within the product's distances
// from the entry price, or delete it. Both requests are synchronous.
#pragma once

#include <string>

#include "client/desk/orders/UfrmTradeBaseDlg.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class TCustBillItem;

class TfrmTradePendDlg : public TfrmTradeBaseDlg {
  Q_OBJECT

 public:
  explicit TfrmTradePendDlg(TAppDM& AppDM, QWidget* Parent = nullptr);

  // Fill for the pending order and run modally; true after a successful delete or change.
  // Throws std::runtime_error("not Found Bill") when the pending orders do not hold it.
  bool ShowPendingBill(const std::string& BillId);
  // What it does before running.
  void Open(const std::string& BillId);

  void InitDialog() override;
  void ModifyClick();
  void DeleteClick();

  // The order is held by its ticket: a push may replace or remove its record at any time.
  std::string BillId;
  double StopBound = 0;
  double LimitBound = 0;

  QComboBox* cmbBS2;
  QComboBox* cmbQty;
  QLineEdit* edtAmount;
  QLineEdit* edtOpenPrice;
  QDoubleSpinBox* edtStop2;
  QLineEdit* edtStopHint;
  QDoubleSpinBox* edtLimit2;
  QLineEdit* edtLimitHint;
  QPushButton* btnSubmit2;
  QPushButton* btnSubmit6;
  QPushButton* btnCancel2;

 protected:
  void ProductChanged() override;

 private:
  TCustBillItem* Bill() const;
  bool ValidLevels(bool Buy);
  // The first step from an empty level jumps to the nearest allowed one.
  void SpinStepped(QDoubleSpinBox* Edit, double Bound);
  // Sends the order, or says that it is gone; true when the server accepted.
  bool Send(bool Delete, std::string& ErrorText);
};
