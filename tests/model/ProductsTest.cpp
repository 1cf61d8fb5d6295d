/*
 * Tests the product model. RoundTo's rounding is checked first. TProducts::UpdateTick is checked
 * for how it matches a quote to a product, rounds its prices, and derives Rate and MRate from the
 * product's conversion class. Then come the symbol lookups and USD prices, a single product's
 * stop, limit and entry bounds, and TCompParams' per-company trading switch. AddProduct builds
 * each product without prices, so a product has only the quotes a test gives it.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModelFixtures.h"
#include "client/model/UCompParams.h"
#include "client/model/UProducts.h"
#include "client/model/URoundTo.h"

namespace {

// Exact halves go to the even neighbour. A value that only looks like a half is decided by what
// the double actually holds. Expected values are written as integer × step, so they equal exactly
// what the rounding yields.
TEST(RoundTo, TiesGoToEvenAtTheGivenDecimals) {
  struct Case {
    double value;
    int digits;
    double expected;
  } cases[] = {
      {2.5, 0, 2},
      {3.5, 0, 4},
      {-2.5, 0, -2},
      {0.8, 4, 8000 * 0.0001},
      {1.23456, 4, 12346 * 0.0001},
      {1.23454, 4, 12345 * 0.0001},
      {0.125, 2, 12 * 0.01},   // the quotient is exactly 12.5
      {4.755, 2, 476 * 0.01},  // the quotient comes out as exactly 475.5
      {1e300, 2, 1e300},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTo(c.value, c.digits), c.expected) << c.value << " @" << c.digits;
}

// One quote for the product under test, with the reference products already quoted.
struct RateCase {
  const char* name;
  int itype;
  int digit;
  double bid, ask;
  double expectedRate, expectedMRate;
};

// Class 1 and class 4 get a Rate of 1, and MRate is the mid of their own quote: (1.2050 + 1.2052)
// / 2 = 1.2051. Class 2 gets 1 / ask = 1 / 1.25 = 0.8, with an MRate of 1. Class 3 takes 1 / 8.0 =
// 0.125 from the ask of the dollar-based RefSymbol, and MRate from the GBPUSD mid of 1.3001.
TEST(ProductQuote, RatesFollowTheConversionClass) {
  const RateCase cases[] = {
      {"dollar quoted", 1, 4, 1.2050, 1.2052, 1, 12051 * 0.0001},
      {"metal, class 4", 4, 2, 1900.10, 1900.60, 1, 190035 * 0.01},
      {"dollar based", 2, 4, 1.2498, 1.25, 0.8, 1},
      {"cross via dollar-based ref", 3, 4, 0.86, 0.8602, 0.125, 13001 * 0.0001},
  };
  // Each case uses a fresh list. RefSymbol is given in lower case, so the reference lookup must
  // ignore case to reach USDX.
  for (const RateCase& c : cases) {
    TProducts products;
    TProductItem& usdX = AddProduct(products, "USDX", 2);
    usdX.Ask = 8.0;
    TProductItem& gbp = AddProduct(products, "GBPUSD", 1);
    gbp.Bid = 1.3000;
    gbp.Ask = 1.3002;  // mid 1.3001
    TProductItem& p = AddProduct(products, "TEST", c.itype, c.digit);
    p.RefSymbol = "usdx";
    p.CurrRefSymbol = "GBPUSD";

    bool changed = false;
    // The tick's Direction of −1 is copied. QuoteTime is stamped on the product and becomes the
    // list's LastQuoteTime.
    products.UpdateTick(MakeTick("TEST", c.bid, c.ask, -1), changed);
    EXPECT_EQ(p.Rate, c.expectedRate) << c.name;
    EXPECT_EQ(p.MRate, c.expectedMRate) << c.name;
    EXPECT_EQ(p.Direction, -1) << c.name;
    EXPECT_GT(p.QuoteTime, 0) << c.name;
    EXPECT_EQ(products.LastQuoteTime, p.QuoteTime) << c.name;
  }
}

TEST(ProductQuote, PricesAreRoundedToTheProductDigits) {
  TProducts products;
  TProductItem& p = AddProduct(products, "EURUSD", 1, 4);
  bool changed = false;
  // Both prices are rounded to the product's four digits before they are stored, so 1.205049
  // becomes 1.2050.
  products.UpdateTick(MakeTick("EURUSD", 1.205049, 1.20525), changed);
  EXPECT_EQ(p.Bid, 12050 * 0.0001);
  EXPECT_EQ(p.Ask, 12052 * 0.0001);  // 1.20525 / 0.0001 comes out just below the tie
}

// Symbols are compared on at most eight characters, ignoring case. XAUUSDPRO matches the
// eight-character XAUUSDPR, but EUR does not match EURUSD, and EURUSX does not match EURUSD. The
// changed argument keeps its incoming true whether or not the quote was taken.
TEST(ProductQuote, MatchesTheFirstEightCharactersCaseInsensitively) {
  struct Case {
    const char* product;
    const char* tick;
    bool updates;
  } cases[] = {
      {"EURUSD", "eurusd", true},
      {"XAUUSDPRO", "XAUUSDPR", true},
      {"EURUSD", "EURUSX", false},
      {"EUR", "EURUSD", false},
  };
  for (const Case& c : cases) {
    TProducts products;
    TProductItem& p = AddProduct(products, c.product, 1);
    bool changed = true;
    products.UpdateTick(MakeTick(c.tick, 1.5, 1.5002), changed);
    EXPECT_EQ(p.Bid != 0, c.updates) << c.product << " / " << c.tick;
    EXPECT_TRUE(changed) << "the flag is the caller's";
    EXPECT_EQ(products.LastQuoteTime != 0, c.updates);
  }
}

// A zero ask leaves the existing rate of 0.0067 in place. MRate still becomes 1.
TEST(ProductQuote, ZeroAskOfDollarBasedProductKeepsTheRate) {
  TProducts products;
  TProductItem& p = AddProduct(products, "USDJPY", 2, 2, 0.01);
  p.Rate = 0.0067;
  bool changed = false;
  products.UpdateTick(MakeTick("USDJPY", 149.5, 0), changed);
  EXPECT_EQ(p.Rate, 0.0067);
  EXPECT_EQ(p.MRate, 1);
}

// The cross's reference EURGBP is itself class 3 rather than dollar based. Both rates are
// therefore set to 0, overwriting the preset 7.
TEST(ProductQuote, CrossWithWrongClassReferenceGetsZero) {
  TProducts products;
  AddProduct(products, "EURGBP", 3).Ask = 0.86;
  TProductItem& p = AddProduct(products, "GBPJPY", 3, 2, 0.01);
  p.RefSymbol = "EURGBP";
  p.CurrRefSymbol = "EURGBP";
  p.Rate = p.MRate = 7;
  bool changed = false;
  products.UpdateTick(MakeTick("GBPJPY", 190.1, 190.15), changed);
  EXPECT_EQ(p.Rate, 0);
  EXPECT_EQ(p.MRate, 0);
}

// A dollar-based product with no ask has a USD price of 1, and an unknown symbol gives 0.
// GetCrossSymbolMUSDPrice gives 0 for the dollar-based USDCHF.
TEST(ProductQuote, UsdPriceOfDollarBasedProductWithoutAskIsOne) {
  TProducts products;
  AddProduct(products, "USDCHF", 2);
  EXPECT_EQ(products.GetSymbolUSDPrice("USDCHF"), 1);
  EXPECT_EQ(products.GetSymbolUSDPrice("NONE"), 0);
  EXPECT_EQ(products.GetCrossSymbolMUSDPrice("USDCHF"), 0);
}

// Find ignores case. SymbolName falls back to the symbol itself when the symbol is unknown. Lots
// divides the amount by DAmount, for example 250000 / 100000 = 2.5, and gives 0 when DAmount is 0
// or the symbol is unknown.
TEST(Products, LookUps) {
  TProducts products;
  TProductItem& eur = AddProduct(products, "EURUSD", 1);
  eur.sName = "Euro";
  eur.DAmount = 100000;
  AddProduct(products, "XAUUSD", 1).DAmount = 0;

  TProductItem* found = nullptr;
  EXPECT_TRUE(products.Find("eurusd", found));
  EXPECT_EQ(found, &eur);
  EXPECT_EQ(products.FindItem("GBPUSD"), nullptr);
  EXPECT_EQ(products.SymbolName("EURUSD"), "Euro");
  EXPECT_EQ(products.SymbolName("GBPUSD"), "GBPUSD");
  EXPECT_EQ(products.Lots("EURUSD", 250000), 2.5);
  EXPECT_EQ(products.Lots("XAUUSD", 100), 0);
  EXPECT_EQ(products.Lots("GBPUSD", 100), 0);
}

// Stops and limits on open trades sit StopPips or LimitPips away from the closing side: the ask
// for a sell and the bid for a buy. Entry orders sit HangPips, here 30, away from the other side:
// the bid for a sell and the ask for a buy. atLeast comes back true for every bound above the
// market and false for every bound below it.
TEST(ProductBounds, StopLimitAndEntryBounds) {
  TProductItem p;
  p.Bid = 1.2000;
  p.Ask = 1.2003;
  p.dUnit = 0.0001;
  p.StopPips = 10;
  p.LimitPips = 20;
  p.HangPips = 30;
  struct Case {
    bool entry, isSell, isStop;
    double expected;
    bool atLeast;
  } cases[] = {
      {false, true, true, 1.2003 + 10 * 0.0001, true},
      {false, true, false, 1.2003 - 20 * 0.0001, false},
      {false, false, true, 1.2000 - 10 * 0.0001, false},
      {false, false, false, 1.2000 + 20 * 0.0001, true},
      {true, true, true, 1.2000 - 30 * 0.0001, false},
      {true, true, false, 1.2000 + 30 * 0.0001, true},
      {true, false, true, 1.2003 + 30 * 0.0001, true},
      {true, false, false, 1.2003 - 30 * 0.0001, false},
  };
  for (const Case& c : cases) {
    // atLeast is preset to the opposite of the expected value, so the check proves that the call
    // writes it.
    bool atLeast = !c.atLeast;
    const double bound = c.entry ? p.EntryBound(c.isSell, c.isStop, atLeast)
                                 : p.StopLimitBound(c.isSell, c.isStop, atLeast);
    EXPECT_DOUBLE_EQ(bound, c.expected) << c.entry << c.isSell << c.isStop;
    EXPECT_EQ(atLeast, c.atLeast) << c.entry << c.isSell << c.isStop;
  }
}

// Company and symbol are matched regardless of case, and the first matching row decides. C1/EURUSD
// is therefore blocked even though a later row allows it. A pair with no row at all may trade.
TEST(CompParams, CanTradeSymbol) {
  TCompParams params;
  EXPECT_TRUE(params.CanTradeSymbol("C1", "EURUSD")) << "no settings: everything trades";
  auto add = [&](const char* comp, const char* symbol, int canTrade) {
    TCompParamItem& i = *params.AddItem();
    i.CompId = comp;
    i.Symbol = symbol;
    i.CanTrade = canTrade;
  };
  add("C1", "EURUSD", 0);
  add("C1", "EURUSD", 1);  // only the first match counts
  add("C1", "XAUUSD", 1);
  struct Case {
    const char* comp;
    const char* symbol;
    bool expected;
  } cases[] = {
      {"c1", "eurusd", false}, {"C1", "XAUUSD", true}, {"C1", "GBPUSD", true}, {"C2", "EURUSD", true}};
  for (const Case& c : cases) EXPECT_EQ(params.CanTradeSymbol(c.comp, c.symbol), c.expected) << c.comp << c.symbol;
  // The row found keeps the symbol spelled as it was stored.
  TCompParamItem* item = nullptr;
  EXPECT_TRUE(params.Find("C1", "xauusd", item));
  EXPECT_EQ(item->Symbol, "XAUUSD");
}

}  // namespace
