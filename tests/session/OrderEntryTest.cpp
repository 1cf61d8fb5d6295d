// The new-order record both the desk and the console client send: which kind, which prices,
// how many units, at the product's current quotes.
#include <gtest/gtest.h>

#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/session/UOrderEntry.h"

namespace {

// Quotes sit 3 pips apart: bid 1.2000, ask 1.2003, with a 0.0001 pip. The margin rate of 2 feeds
// the usedMrg expectation below.
TProductItem Euro() {
  TProductItem P;
  P.Symbol = "EURUSD";
  P.Digit = 4;
  P.dUnit = 0.0001;
  P.DAmount = 100000;
  P.Bid = 1.2000;
  P.Ask = 1.2003;
  P.MRate = 2;
  return P;
}

// Leverage is fixed at 100, so the margin expectation divides Amount by 100. UnitSize varies per
// case.
TCustomerItem Account(int UnitSize) {
  TCustomerItem C;
  C.CustId = "100001";
  C.CompId = "DEMO";
  C.Leverage = 100;
  C.UnitSize = UnitSize;
  return C;
}

TEST(OrderEntry, BuildsTheKindPricesAndUnitsFromTheQuotes) {
  struct Case {
    const char* Name;
    TOrderInput Input;
    int UnitSize;
    const char* Kind;
    double OpenPrice, Price, ClosePrice;
    int Qty, Amount, State;
  };
  // Take the market buy as an example. Two lots on a 100000 unit size give Qty 2 and Amount
  // 200000. It opens at the ask, 1.2003, and its close price is the bid, 1.2000. The market sell
  // has those two prices reversed. Pending cases have kind ES or EL, chosen by where the entry
  // lies against the current quote. Their ClosePrice is 0 and their State is 2, while market
  // orders have State 1.
  const Case Cases[] = {
      {"market buy", {1, false, 2, 0, 1.19, 1.21}, 100000, "MO", 1.2003, 1.2003, 1.2000, 2, 200000, 1},
      // 0.3 / 0.1 falls just short of 3 in binary: three units are meant.
      {"market sell, tenth lots", {0, false, 0.3}, 10000, "MO", 1.2000, 1.2000, 1.2003, 3, 30000, 1},
      {"buy above the ask", {1, true, 1, 1.2100}, 100000, "ES", 1.2100, 1.2003, 0, 1, 100000, 2},
      {"buy below the ask", {1, true, 1, 1.1900}, 100000, "EL", 1.1900, 1.2003, 0, 1, 100000, 2},
      {"sell above the bid", {0, true, 1, 1.2100}, 100000, "EL", 1.2100, 1.2000, 0, 1, 100000, 2},
      {"sell below the bid", {0, true, 1, 1.1900}, 100000, "ES", 1.1900, 1.2000, 0, 1, 100000, 2},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCustBillItem Order;
    // A stale BillId is planted first, to show that BuildOrder clears it when the record is
    // reused.
    Order.BillId = "left from an earlier order";
    BuildOrder(C.Input, Euro(), Account(C.UnitSize), Order);
    EXPECT_EQ(Order.BillId, "");
    EXPECT_EQ(Order.Symbol, "EURUSD");
    EXPECT_EQ(Order.CustId, "100001");
    EXPECT_EQ(Order.itype, C.Input.Side);
    EXPECT_EQ(Order.stype, C.Kind);
    EXPECT_DOUBLE_EQ(Order.OpenPrice, C.OpenPrice);
    EXPECT_DOUBLE_EQ(Order.Price, C.Price);
    EXPECT_DOUBLE_EQ(Order.ClosePrice, C.ClosePrice);
    EXPECT_EQ(Order.UnitSize, C.UnitSize);
    EXPECT_EQ(Order.Qty, C.Qty);
    EXPECT_EQ(Order.Amount, C.Amount);
    EXPECT_EQ(Order.Leverage, 100);
    // Worked example for tenth lots: 30000 / 100 * 2 = 600.
    EXPECT_DOUBLE_EQ(Order.usedMrg, C.Amount / 100.0 * 2);
    EXPECT_DOUBLE_EQ(Order.Stop, C.Input.Stop);
    EXPECT_DOUBLE_EQ(Order.Limit, C.Input.Limit);
    EXPECT_EQ(Order.State, C.State);
  }
}

TEST(OrderEntry, AQuantityTheRecordCannotHoldIsRefused) {
  struct Case {
    double Lots;
    int UnitSize;
    bool Refused;
  };
  // Zero lots, negative lots, a million lots and a zero unit size must all be refused. A tenth of
  // a lot on a 10000 unit size, one unit by the same arithmetic as the 0.3 case, must pass.
  for (const Case C : {Case{0, 100000, true}, Case{-1, 100000, true}, Case{1e6, 100000, true},
                       Case{1, 0, true}, Case{0.1, 10000, false}}) {
    TCustBillItem Order;
    BuildOrder({1, false, C.Lots}, Euro(), Account(C.UnitSize), Order);
    // Only the Qty fault counts as a refusal here. Any other fault returned by CheckOrder reads as
    // not refused.
    EXPECT_EQ(CheckOrder(Order, Euro()) == TOrderFault::Qty, C.Refused) << C.Lots << " x " << C.UnitSize;
  }
}

}  // namespace
