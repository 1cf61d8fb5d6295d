// The dialog of one pending order: change its stop and limit within the product's distances
// from the entry price, or delete it. Both requests are synchronous.
#pragma once

#include <QStringList>
#include <memory>
#include <string>

#include "client/desk/orders/UfrmTradeBaseDlg.h"
#include "client/session/UOrderEntry.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TCustBillItem;
class TPriceSpinEdit;
class TQtyBox;

class TfrmTradePendDlg : public TfrmTradeBaseDlg {
  Q_OBJECT

 public:
  explicit TfrmTradePendDlg(TAppDM& AppDM, QWidget* Parent = nullptr);
  ~TfrmTradePendDlg() override;

  // Fill for the pending order and run modally; true after a successful delete or change.
  // Throws std::runtime_error("not Found Bill") when the pending orders do not hold it.
  bool ShowPendingBill(const std::string& BillId);
  // What it does before running.
  void Open(const std::string& BillId);
  // The stop (Stop) or limit at Price: the level a chart's line was dragged to, for the trader to
  // confirm. The bounds apply as to a level typed in.
  void PresetLevel(bool Stop, double Price);

  void InitDialog() override;

 protected:
  void ProductChanged() override;

 private:
  TCustBillItem* Bill() const;
  // Marks a level that breaks its rule red and says the rule on the fault line.
  bool ValidLevels();
  void RecheckLevels();
  // The first step from an empty level jumps to the nearest allowed one.
  void SpinStepped(TPriceSpinEdit* Edit, double Bound);
  void ModifyClick();
  void DeleteClick();
  // Sends the order, or says that it is gone; true when the server accepted.
  bool Send(bool Delete, std::string& ErrorText);

  // The order is held by its ticket: a push may replace or remove its record at any time.
  std::string BillId_;
  TOrderBound StopBound_;
  TOrderBound LimitBound_;
  QStringList Words_;  // OrderWords in the chosen language

  QComboBox* Side_;
  std::unique_ptr<TQtyBox> Qty_;
  QLineEdit* EntryPrice_;
  TPriceSpinEdit* StopEdit_;
  TPriceSpinEdit* LimitEdit_;
  QLineEdit* StopHint_;
  QLineEdit* LimitHint_;
  QLabel* FaultLine_;
};
