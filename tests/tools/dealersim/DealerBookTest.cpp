// The dealer's own rules without the network: seed parsing, margin and profit in dollars
// for the four conversion classes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/dealersim/DealerBook.h"
#include "tools/dealersim/DealerStore.h"

using namespace dealersim;

namespace {

const char* const kSeed = R"(
[Customer]
CustId=1
password=pw
CompId=C
Balance=1000000
Leverage=100
UnitSize=100000
State=1
bCanTrade=1

[Product]
Symbol=EURUSD
itype=1
Digit=4
dUnit=0.0001
DAmount=100000
CanTrade=1
bCanOpen=1
bCanClose=1

[Product]
Symbol=USDJPY
itype=2
Digit=2
dUnit=0.01
DAmount=100000
CanTrade=1
bCanOpen=1
bCanClose=1

[Product]
Symbol=EURJPY
itype=3
Digit=2
dUnit=0.01
DAmount=100000
RefSymbol=USDJPY
CurrRefSymbol=EURUSD
CanTrade=1
bCanOpen=1
bCanClose=1

[Product]
Symbol=XAUUSD
itype=4
Digit=2
dUnit=0.01
DAmount=100
CanTrade=1
bCanOpen=1
bCanClose=1
)";

TQuote Quote(const std::string& Symbol, double Bid, double Ask) {
  TQuote q;
  q.Symbol = Symbol;
  q.Bid = Bid;
  q.Ask = Ask;
  return q;
}

class DealerBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Book.Seed(kSeed);
    for (const TQuote& q : {Quote("EURUSD", 1.2000, 1.2002), Quote("USDJPY", 150.00, 150.03),
                            Quote("EURJPY", 180.00, 180.05), Quote("XAUUSD", 2000.00, 2000.50)})
      Book.OnQuote(q);
  }

  TCustBillItem MarketBuy(const std::string& Symbol) {
    TCustBillItem order;
    order.CustId = "1";
    order.Symbol = Symbol;
    order.itype = 1;
    order.stype = "MO";
    order.Qty = 1;
    uint16_t pushCode = 0;
    const TOrderResult result = Book.PlaceOrder("1", order, pushCode);
    EXPECT_EQ(result.Code, kOrderOk) << Symbol << " " << result.MsgId;
    for (const auto& bill : Book.Bills())
      if (bill->BillId == result.BillId) return *bill;
    return {};
  }

  TDealerStore Store{":memory:"};
  TDealerBook Book{Store};
};

}  // namespace

TEST_F(DealerBookTest, MarginIsTheBaseCurrencyInDollarsOverTheLeverage) {
  struct Case {
    const char* Symbol;
    double Margin;
  };
  const Case cases[] = {
      {"EURUSD", 100000 * 1.2001 / 100},  // dollar-quoted: the mid price
      {"USDJPY", 100000 * 1.0 / 100},     // dollar-based: the dollar itself
      {"EURJPY", 100000 * 1.2001 / 100},  // cross: the base's dollar pair, mid
      {"XAUUSD", 100 * 2000.25 / 100},    // metal: 100 ounces at the mid
  };
  for (const Case& c : cases) EXPECT_NEAR(MarketBuy(c.Symbol).usedMrg, c.Margin, 1e-6) << c.Symbol;
}

TEST_F(DealerBookTest, ClosedTradesPayTheQuoteCurrencyInDollars) {
  struct Case {
    const char* Symbol;
    TQuote Moved;
    double Profit;
  };
  const Case cases[] = {
      {"EURUSD", Quote("EURUSD", 1.2102, 1.2104), 100000 * (1.2102 - 1.2002)},
      {"EURJPY", Quote("EURJPY", 181.05, 181.10), 100000 * (181.05 - 180.05) / 150.03},  // at the ask of USDJPY
      {"USDJPY", Quote("USDJPY", 151.03, 151.06), 100000 * (151.03 - 150.03) / 151.06},
      {"XAUUSD", Quote("XAUUSD", 2010.50, 2011.00), 100 * (2010.50 - 2000.50)},
  };
  for (const Case& c : cases) {
    const TCustBillItem position = MarketBuy(c.Symbol);
    Book.OnQuote(c.Moved);
    TCustBillItem close;
    close.RefBillId = position.BillId;
    close.Qty = 1;
    const double before = Book.FindCustomer("1")->Balance;
    ASSERT_EQ(Book.CloseOrder("1", close).Code, kOrderOk) << c.Symbol;
    EXPECT_NEAR(Book.FindCustomer("1")->Balance - before, c.Profit, 1e-6) << c.Symbol;
  }
}

TEST(OrderResult, EncodesTheTwentyFourByteRecord) {
  const TOrderResult result{"10000042", 1.5, kOrderFailed, 30008};
  const std::string expected("10000042\0\0\0\0"         // order number, NUL-filled to 12
                             "\0\0\0\0\0\0\xf8\x3f"  // 1.5
                             "\x8a\x13"                // 5002
                             "\x38\x75",               // 30008
                             24);
  EXPECT_EQ(result.Encode(), expected);
}

TEST(DealerBookSeed, MalformedSeedNamesItsLine) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"[Nonsense]\n", "seed line 1: unknown section [Nonsense]"},
      {"# comment\nCustId=1\n", "seed line 2: expected [Section] or Name=Value"},
      {"[Product]\nSymbol=X\nNoSuchField=1\n", "seed line 3: bad entry NoSuchField"},
      {"[Product]\nDigit=four\n", "seed line 2: bad entry Digit"},
  };
  for (const Case& c : cases) {
    TDealerStore store(":memory:");
    TDealerBook book(store);
    try {
      book.Seed(c.Text);
      ADD_FAILURE() << c.Text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}
