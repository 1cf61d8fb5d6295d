/*
 * A price spin box that also emits stepped after each button or key step, so a caller can tell a
 * step from typing.
 */
#include "client/desk/orders/UPriceSpinEdit.h"

TPriceSpinEdit::TPriceSpinEdit(QWidget* Parent, const char* Name, int Digit) : QDoubleSpinBox(Parent) {
  setObjectName(Name);
  setRange(0, 1e9);
  setDecimals(Digit);
  setMinimumWidth(110);
}

void TPriceSpinEdit::stepBy(int Steps) {
  QDoubleSpinBox::stepBy(Steps);
  emit stepped();
}

void TPriceSpinEdit::SetDigits(int Digit, double Step) {
  setDecimals(Digit);
  setSingleStep(Step);
}
