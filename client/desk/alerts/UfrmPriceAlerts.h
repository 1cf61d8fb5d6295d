// The account's price alerts in a list: each alert with its condition, whether it repeats and
// whether it still waits; new, change and delete.
#pragma once

#include "client/desk/base/UfrmBaseDlgEx.h"

class QTableWidget;
class TDeskAlerts;

class TfrmPriceAlerts : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  TfrmPriceAlerts(TAppDM& DM, TDeskAlerts& Alerts, QWidget* Parent = nullptr);

 private:
  void Fill();
  int ChosenRow() const;
  void AddClick();
  void EditClick();
  void DeleteClick();

  TDeskAlerts& Alerts_;
  QTableWidget* List_;
  QString Repeats_, Once_, Waiting_, Done_;
};
