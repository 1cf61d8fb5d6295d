// One price alert to set or change: the product, the side and condition, the level and whether
// it sounds again after the price has gone back. An alert the current quote already meets is
// refused with the reason: it would never see its level crossed.
#pragma once

#include "client/desk/base/UfrmBaseDlgEx.h"
#include "client/model/UPriceAlerts.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class TDeskAlerts;

class TfrmPriceAlert : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  TfrmPriceAlert(TAppDM& DM, const TDeskAlerts& Alerts, QWidget* Parent = nullptr);

  // Shows Alert for changing; true with Alert changed and armed when the trader confirms.
  bool Edit(TPriceAlert& Alert);
  void DoTick(QObject* Sender, const TTick& Tick) override;

 private:
  void ProductChosen();
  void ShowQuote();
  void OkClick();
  std::string ChosenSymbol() const;
  TPriceAlert Chosen() const;

  const TDeskAlerts& Alerts_;
  QComboBox* Product_;
  QComboBox* Condition_;
  QDoubleSpinBox* Price_;
  QLabel* PriceLabel_;
  QString QuoteFormat_;
  QLabel* Quote_;
  QCheckBox* Repeat_;
  QLabel* Fault_;
};
