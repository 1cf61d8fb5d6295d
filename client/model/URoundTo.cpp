#include "client/model/URoundTo.h"

#include <cmath>

double RoundTo(double Value, int Digits) {
  if (Digits < 0) Digits = 0;
  if (Digits > 15) Digits = 15;
  double power = 1;
  for (int i = 0; i < Digits; ++i) power *= 10;  // exact up to 10^22
  // One correctly rounded division gives the double nearest 10^-Digits.
  const double unit = 1.0 / power;
  // nearbyint follows the default rounding mode: to nearest, ties to even.
  return std::nearbyint(Value / unit) * unit;
}
