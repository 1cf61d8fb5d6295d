// The spin edit of the order dialogs' prices and distances.
#pragma once

#include <QDoubleSpinBox>

// A spin edit that tells when its buttons or keys stepped it, apart from a typed value.
class TPriceSpinEdit : public QDoubleSpinBox {
  Q_OBJECT

 public:
  // Named Name, for prices up to 1e9 with Digit decimals.
  TPriceSpinEdit(QWidget* Parent, const char* Name, int Digit = 4);
  void stepBy(int Steps) override;
  void SetDigits(int Digit, double Step);

 signals:
  void stepped();
};
