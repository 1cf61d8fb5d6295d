/*
 * Turns a product's quotes into trailing-stop levels, counted in points of its last decimal.
 */
#include "client/session/UTrailingLevel.h"

#include <algorithm>
#include <cmath>

#include "client/model/UProducts.h"
#include "client/model/URoundTo.h"

namespace {

double PointOf(int Digit) { return std::pow(10.0, -Digit); }

}  // namespace

int MinTrailingPoints(const TProductItem& Product) {
  // E.g. StopPips 3, dUnit 0.0001, Digit 5: 0.0003 / 0.00001 gives about 30, which the ceiling
  // below makes 30, not 31.
  const double Points = Product.StopPips * Product.dUnit / PointOf(Product.Digit);
  // The quotient of two decimals lands a hair above a whole number as often as on it.
  return std::max(1, int(std::ceil(Points - 1e-6)));
}

double TrailingLevel(const TProductItem& Product, int Side, int Points) {
  const bool Buy = Side == 1;
  const double Closing = Product.PriceBySide(Buy);
  // This also rejects NaN; the 0 returned is what TightensStop treats as no level.
  if (!(Closing > 0)) return 0;
  const double Distance = Points * PointOf(Product.Digit);
  const double Level = RoundTo(Buy ? Closing - Distance : Closing + Distance, Product.Digit);
  return Level > 0 ? Level : 0;
}

bool TightensStop(int Side, double Level, double Stop, int Digit) {
  if (!(Level > 0)) return false;
  if (Stop == 0) return true;
  const double Half = PointOf(Digit) / 2;
  // Half a point absorbs rounding noise. E.g. Digit 5, buy stop 1.10000: 1.10001 tightens it,
  // 1.100004 does not.
  return Side == 1 ? Level > Stop + Half : Level < Stop - Half;
}
