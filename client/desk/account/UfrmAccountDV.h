// The account's dividends over a chosen period, with their sum and the daily rate.
#pragma once

#include "client/desk/base/UfrmBaseDlgEx.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class TQVColGrid;

class TfrmAccountDV : public TfrmBaseDlgEx {
  Q_OBJECT

 public:
  explicit TfrmAccountDV(TAppDM& DM, QWidget* Parent = nullptr);

  void btnSearchClick();

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QDateEdit* dtStartDate;
  QTimeEdit* dtStartTime;
  QDateEdit* dtEndDate;
  QTimeEdit* dtEndTime;
  QPushButton* btnSearch;
  QLabel* lblIncome;
  QLabel* lblRate;
  TQVColGrid* Grid;
  bool Searched_ = false;
};
