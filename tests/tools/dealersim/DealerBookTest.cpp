// The dealer's own rules without the network: seed parsing, margin and profit in dollars
// for the four conversion classes.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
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
Symbol=GBPUSD
itype=1
Digit=4
dUnit=0.0001
DAmount=100000
CanTrade=1
bCanOpen=1
bCanClose=1

[Product]
Symbol=EURGBP
itype=3
Digit=4
dUnit=0.0001
DAmount=100000
RefSymbol=GBPUSD
CurrRefSymbol=EURUSD
PrmBuy=-2.5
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
    SetPrices();
  }

  void SetPrices() {
    for (const TQuote& q : {Quote("EURUSD", 1.2000, 1.2002), Quote("USDJPY", 150.00, 150.03),
                            Quote("EURJPY", 180.00, 180.05), Quote("GBPUSD", 1.2500, 1.2502),
                            Quote("EURGBP", 0.8500, 0.8502), Quote("XAUUSD", 2000.00, 2000.50)})
      Book.OnQuote(q);
  }

  TCustBillItem MarketBuy(const std::string& Symbol, int32_t Qty = 1) {
    TCustBillItem order;
    order.CustId = "1";
    order.Symbol = Symbol;
    order.itype = 1;
    order.stype = "MO";
    order.Qty = Qty;
    uint16_t pushCode = 0;
    const TOrderResult result = Book.PlaceOrder("1", order, pushCode);
    EXPECT_EQ(result.Code, kOrderOk) << Symbol << " " << result.MsgId;
    for (const auto& bill : Book.Bills())
      if (bill->BillId == result.BillId) return *bill;
    return {};
  }

  const TCustBillItem& Bill(const std::string& BillId) {
    for (const auto& bill : Book.Bills())
      if (bill->BillId == BillId) return *bill;
    static const TCustBillItem none;
    ADD_FAILURE() << "no bill " << BillId;
    return none;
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
      {"EURJPY", 100000 * 1.20 / 100},    // cross: the base's dollar pair, mid, in the cross's decimals
      {"XAUUSD", 100 * 2000.25 / 100},    // metal: 100 ounces at the mid
  };
  for (const Case& c : cases) EXPECT_NEAR(MarketBuy(c.Symbol).usedMrg, c.Margin, 1e-6) << c.Symbol;
}

// The client's floating profit is amount x Rate x difference, with Rate taken on the product's
// own quote (1/ask rounded to 4 decimals for a dollar-based pair, the reference's dollar
// price for a cross); the close realises exactly that.
TEST_F(DealerBookTest, CloseRealisesTheClientsFloatingProfitForEveryConversionClass) {
  struct Case {
    const char* Symbol;
    std::vector<TQuote> Moves;
    double Profit;
  };
  const Case cases[] = {
      {"EURUSD", {Quote("EURUSD", 1.2102, 1.2104)}, 1000.00},                      // (1.2102 - 1.2002) x 1
      {"USDJPY", {Quote("USDJPY", 151.03, 151.06)}, 660.00},                       // 1.00 x 0.0066 (1/151.06)
      {"EURJPY", {Quote("EURJPY", 181.05, 181.10)}, 670.00},                       // 1.00 x 0.0067 (1/150.03)
      {"EURGBP", {Quote("EURGBP", 0.8602, 0.8604)}, 1250.00},                      // 0.0100 x 1.25
      {"EURGBP", {Quote("GBPUSD", 1.3000, 1.3002), Quote("EURGBP", 0.8602, 0.8604)}, 1300.00},
      // 0.0013 x 1.2567 = 163.371 dollars: booked to the cent, as the client shows it.
      {"EURGBP", {Quote("GBPUSD", 1.2567, 1.2569), Quote("EURGBP", 0.8515, 0.8517)}, 163.37},
      // The reference moved after the cross's last quote: the cross keeps the rate of that quote.
      {"EURJPY", {Quote("EURJPY", 181.05, 181.10), Quote("USDJPY", 140.00, 140.03)}, 670.00},
      {"XAUUSD", {Quote("XAUUSD", 2010.50, 2011.00)}, 1000.00},                    // 100 oz x 10.00
  };
  for (const Case& c : cases) {
    SetPrices();
    const TCustBillItem position = MarketBuy(c.Symbol);
    for (const TQuote& q : c.Moves) Book.OnQuote(q);
    const double floating = Bill(position.BillId).MTMpl;
    TCustBillItem close;
    close.RefBillId = position.BillId;
    close.Qty = 1;
    const double before = Book.FindCustomer("1")->Balance;
    ASSERT_EQ(Book.CloseOrder("1", close).Code, kOrderOk) << c.Symbol;
    EXPECT_NEAR(Book.FindCustomer("1")->Balance - before, c.Profit, 1e-6) << c.Symbol;
    EXPECT_NEAR(floating, c.Profit, 0.005) << c.Symbol;
  }
}

// Interest stays on the position until it closes: equity counts it once, the balance takes it
// with the close, a partial close takes its share.
TEST_F(DealerBookTest, InterestIsHeldOnThePositionAndRealisedByTheClose) {
  const TCustBillItem position = MarketBuy("EURGBP", 4);  // 4 lots, -2.5 a lot a night
  const double balance = Book.FindCustomer("1")->Balance;
  Book.Rollover();
  EXPECT_DOUBLE_EQ(Bill(position.BillId).Prms, -10.0);
  EXPECT_DOUBLE_EQ(Book.FindCustomer("1")->Balance, balance);
  Book.CustomerRecord("1");  // recomputes the account
  const TCustomerItem& now = *Book.FindCustomer("1");
  EXPECT_NEAR(now.Equity, now.Balance + now.MTMpl + now.Prms, 1e-9);
  EXPECT_DOUBLE_EQ(now.Prms, -10.0);

  const double equity = now.Equity;
  TCustBillItem close;
  close.RefBillId = position.BillId;
  close.Qty = 1;
  ASSERT_EQ(Book.CloseOrder("1", close).Code, kOrderOk);
  EXPECT_DOUBLE_EQ(Bill(position.BillId).Prms, -7.5);
  Book.CustomerRecord("1");
  EXPECT_NEAR(Book.FindCustomer("1")->Equity, equity, 1e-6);  // same prices: equity unchanged
  close.Qty = 3;
  ASSERT_EQ(Book.CloseOrder("1", close).Code, kOrderOk);
  Book.CustomerRecord("1");
  EXPECT_NEAR(Book.FindCustomer("1")->Balance, equity, 1e-6);
  EXPECT_EQ(Book.FindCustomer("1")->Prms, 0);
}

// A file database, removed afterwards, and a second connection to it for what a test does
// behind the dealer's back.
class DealerBookFileTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(Dir); }

  void Sql(const std::string& Statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, Statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  const std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("dealerbook-" + std::to_string(::getpid()));
  const std::string Path = (std::filesystem::create_directories(Dir), (Dir / "dealer.db").string());
};

// A close writes the closed trade, the fund movement, the balance and the position's removal;
// a failure at the last write must leave none of the others behind, on disk or in memory.
TEST_F(DealerBookFileTest, CloseThatFailsHalfWayChangesNothing) {
  std::string ticket;
  double balance = 0;
  {
    TDealerStore store(Path);
    TDealerBook book(store);
    book.Seed(kSeed);
    book.OnQuote(Quote("EURUSD", 1.2000, 1.2002));
    TCustBillItem order;
    order.CustId = "1";
    order.Symbol = "EURUSD";
    order.itype = 1;
    order.stype = "MO";
    order.Qty = 1;
    uint16_t pushCode = 0;
    ticket = book.PlaceOrder("1", order, pushCode).BillId;
    ASSERT_FALSE(ticket.empty());
    balance = book.FindCustomer("1")->Balance;
    int pushes = 0;
    book.OnPush = [&](const std::string&, uint16_t, const std::string&) { ++pushes; };

    Sql("CREATE TRIGGER fail BEFORE DELETE ON Bills BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
    book.OnQuote(Quote("EURUSD", 1.2100, 1.2102));
    TCustBillItem close;
    close.RefBillId = ticket;
    close.Qty = 1;
    EXPECT_THROW(book.CloseOrder("1", close), std::runtime_error);
    EXPECT_EQ(pushes, 0);
    EXPECT_DOUBLE_EQ(book.FindCustomer("1")->Balance, balance);
    ASSERT_EQ(book.Bills().size(), 1u);
    EXPECT_EQ(book.Bills().front()->CloseQty, 0);

    // Once the disk is back the position closes, once.
    Sql("DROP TRIGGER fail");
    EXPECT_EQ(book.CloseOrder("1", close).Code, kOrderOk);
    EXPECT_EQ(book.CloseOrder("1", close).MsgId, kAlreadyClosed);
  }
  TDealerStore store(Path);
  TDealerBook book(store);
  book.Load();
  EXPECT_TRUE(book.Bills().empty());
  EXPECT_NEAR(book.FindCustomer("1")->Balance, balance + 980.0, 1e-6);  // bought at 1.2002, sold at 1.2100
  EXPECT_TRUE(book.UnbalancedAccounts().empty());
}

TEST_F(DealerBookFileTest, BalanceThatIsNotTheSumOfItsFundsIsFoundOnLoad) {
  {
    TDealerStore store(Path);
    TDealerBook book(store);
    book.Seed(kSeed);
    EXPECT_TRUE(book.UnbalancedAccounts().empty());
  }
  Sql("UPDATE Customers SET Balance = Balance + 0.01 WHERE CustId = '1'");
  TDealerStore store(Path);
  TDealerBook book(store);
  book.Load();
  EXPECT_EQ(book.UnbalancedAccounts(), std::vector<std::string>{"1"});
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
