// The distance of a position's trailing stop, in points: at least the product's minimum stop
// distance, a shorter one refused with the reason. The dialog says that the terminal runs it.
#pragma once

#include <QStringList>
#include <string>

#include "client/desk/base/UfrmBaseDlgEx.h"

class QLabel;
class QSpinBox;
class TCustBillItem;
class TProductItem;

class TfrmTrailingStop : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmTrailingStop(TAppDM& AppDM, QWidget* Parent = nullptr);

  // Shows the position, its stop and Points (the distance it trails at now, or 0 for the least
  // allowed) and runs modally; true with the distance chosen in Points. False at once when the
  // position is not open.
  bool Edit(const std::string& BillId, int& Points);

 private:
  void Load(const TCustBillItem& Position, const TProductItem& Product, int Points);
  void OkClick();

  QStringList Texts_;  // in the order of the dialog's text table
  std::string BillId_;
  int Least_ = 1;
  QLabel* Position_;
  QLabel* Stop_;
  QSpinBox* Distance_;
  QLabel* LeastHint_;
  QLabel* Fault_;
};
