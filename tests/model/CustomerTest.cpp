/*
 * Tests TCustomerItem's account totals, built from the positions and pending TCustBills lists it
 * points at. The fixture gives account 8001 a balance of 10000 and an MC of 100. It adds two open
 * EURUSD positions, a bill belonging to account 9999, and one pending order carrying 500 of
 * margin. RecalcTotals counts only the account's own bills. RecalcIfChanged decides from the
 * lists' Changed flags whether to run it.
 */
#include <gtest/gtest.h>

#include "ModelFixtures.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"

namespace {

struct AccountFixture : ::testing::Test {
  AccountFixture() {
    account.CustId = "8001";
    account.Balance = 10000;
    account.MC = 100;
    account.Bills = &positions;
    account.PendBills = &pending;
    TCustBillItem& a = AddBill(positions, "B1", "EURUSD", 1, 1.2);
    a.MTMpl = 500;
    a.Comm = -20;
    a.Prms = -5;
    a.usedMrg = 1000;
    a.Qty = 2;
    a.CloseQty = 1;
    a.CloseAmount = 50000;
    TCustBillItem& b = AddBill(positions, "B2", "EURUSD", 0, 1.2);
    b.MTMpl = -520;
    b.usedMrg = 1000;
    AddBill(positions, "X1", "EURUSD", 0, 1.2).CustId = "9999";  // another account's bill
    AddBill(pending, "P1", "EURUSD", 1, 1.1, 2).usedMrg = 500;
  }
  TCustBills positions{false};
  TCustBills pending{true};
  TCustomerItem account;
};

// Net profit is 500 − 520 − 20 − 5 = −45, and equity is 10000 − 45 − 100 = 9855. Used margin is
// 2000 from the positions. The pending order's 500 is added when pending is included or when the
// account says pending uses margin, and then it also counts as a third trade. The scale is used
// margin over equity in percent at two places: 2500 / 9855 = 25.37. Amount is B1's open 50000 plus
// B2's 100000.
TEST_F(AccountFixture, TotalsWithAndWithoutPendingMargin) {
  struct Case {
    bool includePending, pendingUsesMargin;
    double usedMrg, usblMrg, usedMrgScale;
    int openTrades;
  } cases[] = {
      {false, false, 2000, 9855 - 2000, 2029 * 0.01, 2},
      {true, false, 2500, 9855 - 2500, 2537 * 0.01, 3},
      {false, true, 2500, 9855 - 2500, 2537 * 0.01, 3},
  };
  for (const Case& c : cases) {
    account.PendingUsesMargin = c.pendingUsesMargin;
    account.RecalcTotals(c.includePending);
    EXPECT_TRUE(account.TotalsValid);
    EXPECT_EQ(account.Netpl, -45);
    EXPECT_EQ(account.Equity, 9855);  // 10000 - 45 - 100
    EXPECT_EQ(account.MTMpl, -20);
    EXPECT_EQ(account.Comm, -20);
    EXPECT_EQ(account.Prms, -5);
    EXPECT_EQ(account.usedMrg, c.usedMrg);
    EXPECT_EQ(account.usblMrg, c.usblMrg);
    EXPECT_EQ(account.usedMrgScale, c.usedMrgScale);  // 2000 / 9855 = 20.294...%
    EXPECT_EQ(account.usblMrgScale, 100 - c.usedMrgScale);
    EXPECT_EQ(account.OpenTrades, c.openTrades);
    EXPECT_EQ(account.Amount, 150000);
    EXPECT_EQ(account.Qty, 2);
  }
}

// Each figure is rounded to the cent before it is added. The three profits therefore total 60.03,
// whereas the raw sum of 60.018 would round to 60.02. The sum 0.1 + 0.2 must also come out as
// exactly 0.3.
TEST_F(AccountFixture, TotalsAddTheFiguresAsShownToTheCent) {
  positions.Items(0)->MTMpl = 10.006;  // each shown as 10.01, 20.01, 30.01: together 60.03
  positions.Items(1)->MTMpl = 20.006;
  AddBill(positions, "B3", "EURUSD", 1, 1.2).MTMpl = 30.006;
  positions.Items(0)->Comm = -0.004;   // shown as -0.00
  positions.Items(0)->Prms = 0.1 + 0.2;
  account.RecalcTotals(false);
  EXPECT_DOUBLE_EQ(account.MTMpl, 60.03);
  EXPECT_EQ(account.Comm, 0);
  EXPECT_DOUBLE_EQ(account.Prms, 0.3);
  EXPECT_DOUBLE_EQ(account.Netpl, 60.33);
  EXPECT_DOUBLE_EQ(account.Equity, 9960.33);  // 10000 + 60.33 - 100
  EXPECT_DOUBLE_EQ(account.usblMrg, 9960.33 - 2000);
}

// At zero equity there is no division: the used scale is 0 and the usable scale 100. MinMC and
// Mnmt, preset to 3, are reset to 0.
TEST_F(AccountFixture, ZeroEquityGivesNoMarginScale) {
  account.Balance = 145;  // 145 - 45 - 100 = 0
  account.MinMC = account.Mnmt = 3;
  account.RecalcTotals(false);
  EXPECT_EQ(account.Equity, 0);
  EXPECT_EQ(account.usedMrgScale, 0);
  EXPECT_EQ(account.usblMrgScale, 100);
  EXPECT_EQ(account.MinMC, 0);
  EXPECT_EQ(account.Mnmt, 0);
}

// Without the pending list the totals are marked invalid, and the existing figures are left as
// they were.
TEST_F(AccountFixture, NoTotalsWithoutBothLists) {
  account.PendBills = nullptr;
  account.TotalsValid = true;
  account.Equity = 1;
  account.RecalcTotals(false);
  EXPECT_FALSE(account.TotalsValid);
  EXPECT_EQ(account.Equity, 1);
}

// With neither flag set, RecalcIfChanged clears TotalsValid and leaves equity at 0. Either flag
// alone is enough to recompute the totals, which brings equity back to 9855.
TEST_F(AccountFixture, RecalcIfChangedFollowsTheListFlags) {
  struct Case {
    bool positionsChanged, pendingChanged, recomputed;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  for (const Case& c : cases) {
    account.Equity = 0;
    account.TotalsValid = true;
    positions.Changed = c.positionsChanged;
    pending.Changed = c.pendingChanged;
    account.RecalcIfChanged();
    EXPECT_EQ(account.TotalsValid, c.recomputed);
    EXPECT_EQ(account.Equity, c.recomputed ? 9855 : 0);
  }
}

// The ratio is equity over used margin in percent at two places, and 0 when no margin is used. For
// example, 10500 / 1000 gives 1050, 500 / 10500.5 gives 4.76, and a negative equity gives a
// negative ratio.
TEST(Account, RiskRatio) {
  struct Case {
    double equity, usedMrg, expected;
  } cases[] = {
      {10500, 0, 0},
      {10500, 1000, 1050},
      {500, 10500.5, 476 * 0.01},  // 4.7616... %
      {-300, 1000, -30},
  };
  for (const Case& c : cases) {
    TCustomerItem account;
    account.Equity = c.equity;
    account.usedMrg = c.usedMrg;
    EXPECT_EQ(account.RiskRatio(), c.expected) << c.equity << " / " << c.usedMrg;
  }
}

TEST(Account, LotFactor) {
  TCustomerItem account;
  account.UnitSize = 10000;
  EXPECT_EQ(account.LotFactor(), 0.1);
}

}  // namespace
