// Where a trailing stop puts a position's stop, the least distance a product allows, and when a
// new level moves a stop: only ever tighter.
#include <gtest/gtest.h>

#include "client/model/UProducts.h"
#include "client/session/UTrailingLevel.h"

namespace {

// Builds a product carrying only the fields the trailing functions read here; the symbol is fixed
// and every other field comes from the arguments.
TProductItem Product(int Digit, double dUnit, int StopPips, double Bid, double Ask) {
  TProductItem P;
  P.Symbol = "TEST";
  P.Digit = Digit;
  P.dUnit = dUnit;
  P.StopPips = StopPips;
  P.Bid = Bid;
  P.Ask = Ask;
  return P;
}

TEST(TrailingLevel, TheLeastDistanceIsTheMinimumStopInPoints) {
  struct Case {
    const char* Name;
    TProductItem Product;
    int Points;
  };
  // The pip is dUnit and the point is 10^-Digit, so the minimum is StopPips × dUnit in points: 5
  // digits with dUnit 0.0001 make a pip ten points, 3 × 10 = 30; 2 digits with dUnit 0.001 give 15
  // × 0.1 = 1.5 points, rounded up to 2; a zero minimum still yields 1.
  const Case Cases[] = {
      {"pip of one point", Product(4, 0.0001, 10, 1.1, 1.1), 10},
      {"pip of ten points", Product(5, 0.0001, 3, 1.1, 1.1), 30},
      {"gold in cents", Product(2, 0.01, 50, 1900, 1900.5), 50},
      {"no minimum still keeps a point", Product(4, 0.0001, 0, 1.1, 1.1), 1},
      {"a pip finer than a point rounds up", Product(2, 0.001, 15, 100, 100), 2},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(MinTrailingPoints(C.Product), C.Points);
  }
}

TEST(TrailingLevel, ABuyTrailsTheBidAndASellTheAsk) {
  struct Case {
    const char* Name;
    TProductItem Product;
    int Side, Points;
    double Level;
  };
  // Side 1 is a buy, 0 a sell: 1.0900 − 20 × 0.0001 = 1.0880 and 1.0903 + 0.0020 = 1.0923; gold
  // 1905.37 − 150 × 0.01 = 1903.87. A missing price, or a buy level below zero (0.05 − 0.10),
  // gives 0.
  const Case Cases[] = {
      {"buy", Product(4, 0.0001, 10, 1.0900, 1.0903), 1, 20, 1.0880},
      {"sell", Product(4, 0.0001, 10, 1.0900, 1.0903), 0, 20, 1.0923},
      {"gold buy", Product(2, 0.01, 50, 1905.37, 1905.87), 1, 150, 1903.87},
      {"no bid yet", Product(4, 0.0001, 10, 0, 1.0903), 1, 20, 0},
      {"no ask yet", Product(4, 0.0001, 10, 1.0900, 0), 0, 20, 0},
      {"a buy's level would fall below zero", Product(2, 0.01, 10, 0.05, 0.06), 1, 10, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_DOUBLE_EQ(TrailingLevel(C.Product, C.Side, C.Points), C.Level);
  }
}

TEST(TrailingLevel, ALevelMovesAStopOnlyTighter) {
  struct Case {
    const char* Name;
    int Side;
    double Level, Stop;
    bool Tightens;
  };
  // A buy tightens by rising and a sell by falling; a stop of 0 lets any level through, and a
  // level of 0 never moves a stop.
  const Case Cases[] = {
      {"buy, no stop yet", 1, 1.0880, 0, true},
      {"buy, higher", 1, 1.0881, 1.0880, true},
      {"buy, the same", 1, 1.0880, 1.0880, false},
      {"buy, lower: never back", 1, 1.0870, 1.0880, false},
      {"buy, a rounding hair above", 1, 1.08800000001, 1.0880, false},
      {"sell, no stop yet", 0, 1.0923, 0, true},
      {"sell, lower", 0, 1.0922, 1.0923, true},
      {"sell, higher: never back", 0, 1.0930, 1.0923, false},
      {"no level", 1, 0, 1.0880, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The 4 is the digits the comparison works at, which is why 1.08800000001 counts as equal to
    // 1.0880 and does not tighten.
    EXPECT_EQ(TightensStop(C.Side, C.Level, C.Stop, 4), C.Tightens);
  }
}

}  // namespace
