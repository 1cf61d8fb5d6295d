/*
 * Tests TCustBills, a list of bills valued from a TProducts price list. Recompute derives close
 * price, pips, profit and pip value for one bill. UpdateTick revalues the bills of the quoted
 * symbol, MergeFrom folds a pushed update into the list according to each bill's state, and
 * SaveToDataSet fills a table. The fixture quotes EURUSD and USDJPY with fixed bid, ask and rate.
 * It points both a positions list and a pending list (built with true) at those products.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModelFixtures.h"
#include "Public/DataTable.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"

namespace {

// The products are wired in the constructor, so every test starts with both lists bound to the
// same two quoted symbols.
struct BillsFixture : ::testing::Test {
  BillsFixture() {
    TProductItem& eur = AddProduct(products, "EURUSD", 1);
    eur.Bid = 1.2050;
    eur.Ask = 1.2052;
    eur.Rate = 1;
    TProductItem& jpy = AddProduct(products, "USDJPY", 2, 2, 0.01);
    jpy.Bid = 150.00;
    jpy.Ask = 150.03;
    jpy.Rate = 0.0067;
    positions.Products = &products;
    pending.Products = &products;
  }
  TProducts products;
  TCustBills positions{false};
  TCustBills pending{true};
};

// A buy (itype 1) closes at the bid and a sell (itype 0) at the ask. From an open of 1.2000 with a
// unit of 0.0001, the buy gives (1.2050 − 1.2000) / 0.0001 = 50 pips and the sell gives (1.2000 −
// 1.2052) / 0.0001 = −52. An amount of 100000 at rate 1 is worth 10 per pip, so MTMpl is 500 and
// −520.
TEST_F(BillsFixture, RecomputeRevaluesBuyAndSell) {
  struct Case {
    int itype;
    double expectedClose;
    int expectedPips;
    double expectedMTMpl;
  } cases[] = {
      {1, 1.2050, 50, 500},
      {0, 1.2052, -52, -520},
  };
  for (const Case& c : cases) {
    TCustBillItem& b = AddBill(positions, "B1", "EURUSD", c.itype, 1.2000);
    // Changed is cleared first, so the check below proves that Recompute itself sets it.
    positions.Changed = false;
    positions.Recompute(b);
    EXPECT_EQ(b.ClosePrice, c.expectedClose);
    EXPECT_EQ(b.pips, c.expectedPips);
    EXPECT_NEAR(b.MTMpl, c.expectedMTMpl, 1e-6);
    EXPECT_NEAR(b.PipValue, 10, 1e-9);
    EXPECT_TRUE(positions.Changed);
    // Clear empties the list, so each case adds B1 afresh.
    positions.Clear();
  }
}

// The open amount is 100000 − 40000 = 60000. A buy at 149.00 closes at the bid of 150.00, giving
// (150 − 149) / 0.01 = 100 pips. Profit is 1.00 × 60000 × 0.0067, where the USDJPY rate converts
// yen to dollars, and the pip value is 60000 × 0.01 × 0.0067.
TEST_F(BillsFixture, PartlyClosedBillCountsOnlyTheOpenAmount) {
  TCustBillItem& b = AddBill(positions, "B1", "USDJPY", 1, 149.00);
  b.dUnit = 0.01;
  b.CloseAmount = 40000;
  positions.Recompute(b);
  EXPECT_EQ(b.pips, 100);
  EXPECT_NEAR(b.MTMpl, 60000 * 0.0067 * 1.0, 1e-6);
  EXPECT_NEAR(b.PipValue, 60000 * 0.01 * 0.0067, 1e-9);
}

// GBPUSD has no product, so Recompute and UpdateTick leave the preset close price and profit
// untouched.
TEST_F(BillsFixture, BillOfUnknownSymbolKeepsItsValues) {
  TCustBillItem& b = AddBill(positions, "B1", "GBPUSD", 1, 1.3);
  b.ClosePrice = 1.31;
  b.MTMpl = 100;
  positions.Recompute(b);
  // The flag starts true, so the false read below shows that UpdateTick writes it when no bill is
  // revalued.
  bool changed = true;
  positions.UpdateTick(MakeTick("GBPUSD", 1.4, 1.4002), changed);
  EXPECT_EQ(b.ClosePrice, 1.31);
  EXPECT_EQ(b.MTMpl, 100);
  EXPECT_FALSE(changed);
  EXPECT_FALSE(positions.Changed);
}

// The lower-case bill symbol still matches. Only bills of the quoted symbol are revalued: B1
// reaches 50 pips, while the USDJPY bill keeps a close price of 0.
TEST_F(BillsFixture, PositionQuoteHookRevaluesBillsOfTheSymbol) {
  TCustBillItem& eur = AddBill(positions, "B1", "eurusd", 1, 1.2000);
  TCustBillItem& jpy = AddBill(positions, "B2", "USDJPY", 1, 149.00);
  bool changed = false;
  positions.UpdateTick(MakeTick("EURUSD", 9, 9), changed);  // the product list holds the price
  EXPECT_TRUE(changed);
  EXPECT_TRUE(positions.Changed);
  EXPECT_EQ(eur.pips, 50);
  EXPECT_EQ(jpy.ClosePrice, 0) << "other symbols are left alone";
}

// The tick symbol stops at eight characters (XAUUSDPR), yet it still matches the nine-character
// product and bill. (1900.50 − 1900.00) / 0.01 gives 50 pips.
TEST_F(BillsFixture, SymbolsLongerThanATickAreRevaluedToo) {
  TProductItem& gold = AddProduct(products, "XAUUSDPRO", 1, 2, 0.01);
  gold.Bid = 1900.50;
  gold.Rate = 1;
  TCustBillItem& b = AddBill(positions, "G1", "xauusdpro", 1, 1900.00);
  b.dUnit = 0.01;
  bool changed = false;
  positions.UpdateTick(MakeTick("XAUUSDPR", 1900.5, 1900.9), changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(b.pips, 50);
}

// Pending orders (state 2) show the price they would open at: the sell shows the bid of 1.2050 and
// the buy the ask of 1.2052, with no profit. Both change flags come back false even though they
// started true.
TEST_F(BillsFixture, PendingQuoteHookShowsTheOpeningPrice) {
  TCustBillItem& sell = AddBill(pending, "P1", "EURUSD", 0, 1.2100, 2);
  TCustBillItem& buy = AddBill(pending, "P2", "EURUSD", 1, 1.1900, 2);
  bool changed = true;
  pending.Changed = true;
  pending.UpdateTick(MakeTick("EURUSD", 9, 9), changed);
  EXPECT_EQ(sell.ClosePrice, 1.2050);
  EXPECT_EQ(buy.ClosePrice, 1.2052);
  EXPECT_EQ(sell.MTMpl, 0);
  EXPECT_FALSE(changed);
  EXPECT_FALSE(pending.Changed);
}

// Bills are matched by id regardless of case. b1 replaces B1 and takes the update's id and values,
// B2 with state 3 is removed, and B3 is appended. B9 is unknown and already state 3, so it is not
// added. Merged bills are recomputed: b1 opened at 1.1990 shows 60 pips at the bid of 1.2050, and
// B3 opened at 1.2040 shows 10.
TEST_F(BillsFixture, MergeFollowsTheStateOfEachBill) {
  AddBill(positions, "B1", "EURUSD", 1, 1.2000);
  AddBill(positions, "B2", "EURUSD", 0, 1.2000);

  TCustBills update(false);
  AddBill(update, "b1", "EURUSD", 1, 1.1990).Qty = 7;  // changed position
  AddBill(update, "B2", "EURUSD", 0, 1.2000, 3);        // closed: leaves the list
  AddBill(update, "B3", "EURUSD", 1, 1.2040);           // new position
  AddBill(update, "B9", "EURUSD", 1, 1.2040, 3);        // unknown and closed: ignored
  positions.MergeFrom(update);

  ASSERT_EQ(positions.Count(), 2);
  EXPECT_EQ(positions.Items(0)->BillId, "b1");
  EXPECT_EQ(positions.Items(0)->Qty, 7);
  EXPECT_EQ(positions.Items(0)->pips, 60);
  EXPECT_EQ(positions.Items(1)->BillId, "B3");
  EXPECT_EQ(positions.Items(1)->pips, 10);
  EXPECT_EQ(update.Count(), 4) << "the source is not consumed";
}

// An order arriving in a push shows its opening price at once, as the next quote would set it.
TEST_F(BillsFixture, MergedPendingOrderShowsItsOpeningPrice) {
  // The pending list starts empty, so both orders are appended in update order and priced at once.
  TCustBills update(true);
  AddBill(update, "P1", "EURUSD", 0, 1.2100, 2);
  AddBill(update, "P2", "EURUSD", 1, 1.1900, 2);
  pending.MergeFrom(update);
  ASSERT_EQ(pending.Count(), 2);
  EXPECT_EQ(pending.Items(0)->ClosePrice, 1.2050);
  EXPECT_EQ(pending.Items(1)->ClosePrice, 1.2052);
  EXPECT_EQ(pending.Items(1)->MTMpl, 0) << "an order that is not open has no profit";
}

// P2 arrives with state 1, which makes it leave the pending list. The stored P2 with state 2 is
// dropped, and only the new P1 remains.
TEST_F(BillsFixture, PendingListKeepsOnlyPendingOrders) {
  TCustBills update(true);
  AddBill(update, "P1", "EURUSD", 1, 1.19, 2);
  AddBill(update, "P2", "EURUSD", 1, 1.19, 1);  // became a position
  AddBill(pending, "P2", "EURUSD", 1, 1.19, 2);
  pending.MergeFrom(update);
  ASSERT_EQ(pending.Count(), 1);
  EXPECT_EQ(pending.Items(0)->BillId, "P1");
}

// Two bills share the number B1. The case-insensitive delete removes the later one (opened at 1.2)
// and keeps the first. Deleting an unknown id changes nothing.
TEST_F(BillsFixture, DeleteBillRemovesTheLastOfThatNumber) {
  AddBill(positions, "B1", "EURUSD", 1, 1.1);
  AddBill(positions, "B1", "EURUSD", 1, 1.2);
  positions.DeleteBill("b1");
  positions.DeleteBill("NONE");
  ASSERT_EQ(positions.Count(), 1);
  EXPECT_EQ(positions.Items(0)->OpenPrice, 1.1);
  int index = -1;
  EXPECT_TRUE(positions.IndexOfBill("B1", index));
  EXPECT_EQ(index, 0);
}

// The table's fields come from StatementColumns, with each column kind mapped to a field type. The
// test runs both with and without an extra LIMIT_ field. SaveToDataSet succeeds either way, and
// LIMIT_ is filled from each bill's Limit when the field is present.
TEST_F(BillsFixture, StatementRowsCarryTheLimitColumn) {
  AddBill(positions, "B1", "EURUSD", 1, 1.2).Limit = 1.25;
  AddBill(positions, "B2", "EURUSD", 0, 1.2).Limit = 0;
  for (bool withLimit : {true, false}) {
    TDataTable table;
    for (const TStatementColumn& c : TCustBills::StatementColumns())
      table.AddField(c.Name, c.Kind == TStatementColumnKind::Integer ? TFieldType::Integer
                             : c.Kind == TStatementColumnKind::Text  ? TFieldType::String
                                                                     : TFieldType::Float);
    if (withLimit) table.AddField("LIMIT_", TFieldType::Float);
    table.Open();
    ASSERT_TRUE(positions.SaveToDataSet(table));
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.AsString(0, "BillId"), "B1");
    EXPECT_EQ(table.AsFloat(1, "OpenPrice"), 1.2);
    if (withLimit) {
      EXPECT_EQ(table.AsFloat(0, "LIMIT_"), 1.25);
      EXPECT_EQ(table.AsFloat(1, "LIMIT_"), 0);
    }
  }
}

}  // namespace
