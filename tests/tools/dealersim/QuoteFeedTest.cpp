/*
 * Tests TQuoteFeed: a seed fixes its random walk, quotes keep spread, decimals and day range,
 * SetPrice moves one product, QuoteFrameBody lays out ticks at fixed size, and bids kept in a
 * TDealerStore start products again unless they are no price. MakeFeed builds a feed of the two
 * walks below; TKeptBidRow writes a kept-bid row straight into the store so bad values can be
 * planted. A held write lock on the database must cost only kept bids, never steps.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "Public/Serializer.h"
#include "client/model/UTick.h"
#include "tools/dealersim/DealerStore.h"
#include "tools/dealersim/QuoteFeed.h"

using namespace dealersim;

namespace {

// Spread is 3 units of 0.0001, so an ask sits 0.0003 above its bid, as the SetPrice test expects.
const TPriceWalk kEurUsd{"EURUSD", 4, 0.0001, 3, 1.0842, 1.2};
const TPriceWalk kGold{"XAUUSD", 2, 0.01, 50, 2031.45, 25};

// A row of the kept bids as a damaged database might hold it.
class TKeptBidRow : public TCollectionDBItem {
 public:
  // A table of only Symbol and Bid lets the test store any double as a kept bid, NaN and infinity
  // included.
  const TPropTable* PropTable() const override {
    static const TPropTable table(
        {prop::Str("Symbol", &TKeptBidRow::Symbol), prop::Double("Bid", &TKeptBidRow::Bid)});
    return &table;
  }

  std::string Symbol;
  double Bid = 0;
};

TQuoteFeed MakeFeed(uint32_t Seed) {
  TQuoteFeed feed(Seed);
  feed.AddProduct(kEurUsd, 1000);
  feed.AddProduct(kGold, 1000);
  return feed;
}

}  // namespace

TEST(QuoteFeed, SameSeedGivesTheSameWalk) {
  // c differs only in its seed, so some bid of it must differ over 50 steps.
  TQuoteFeed a = MakeFeed(7), b = MakeFeed(7), c = MakeFeed(8);
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    const auto qa = a.Step(1000 + i), qb = b.Step(1000 + i), qc = c.Step(1000 + i);
    for (std::size_t k = 0; k < qa.size(); ++k) {
      EXPECT_EQ(qa[k].Bid, qb[k].Bid);
      differs = differs || qa[k].Bid != qc[k].Bid;
    }
  }
  EXPECT_TRUE(differs);
}

TEST(QuoteFeed, QuotesKeepSpreadDigitsAndDayRange) {
  TQuoteFeed feed = MakeFeed(1);
  const TPriceWalk walks[] = {kEurUsd, kGold};
  for (int i = 0; i < 200; ++i) {
    const auto quotes = feed.Step(2000 + i);
    for (std::size_t k = 0; k < quotes.size(); ++k) {
      const TQuote& q = quotes[k];
      const double scale = std::pow(10.0, walks[k].Digit);
      // The spread is SpreadPips times dUnit: 3 × 0.0001 for EURUSD, 50 × 0.01 for gold.
      EXPECT_NEAR(q.Ask - q.Bid, walks[k].SpreadPips * walks[k].dUnit, 1e-9);
      // Bid times 10 to the Digit must be whole, so bids are rounded to the product's decimals.
      EXPECT_NEAR(q.Bid * scale, std::round(q.Bid * scale), 1e-6);
      EXPECT_LE(q.Low, q.Bid);
      EXPECT_GE(q.High, q.Bid);
      EXPECT_EQ(q.Time, 2000 + i);
    }
  }
}

TEST(QuoteFeed, SetPriceMovesOneProductAndTellsTheDirection) {
  TQuoteFeed feed = MakeFeed(1);
  TQuote quote;
  // The lookup ignores case, and the quote carries the stored symbol.
  ASSERT_TRUE(feed.SetPrice("eurusd", 1.1, 3000, quote));
  EXPECT_EQ(quote.Symbol, "EURUSD");
  EXPECT_DOUBLE_EQ(quote.Bid, 1.1);
  EXPECT_DOUBLE_EQ(quote.Ask, 1.1003);
  // 1.1 lies above the seed 1.0842, so the direction is up; 1.05 after 1.1 gives down.
  EXPECT_EQ(quote.Direction, 1);
  ASSERT_TRUE(feed.SetPrice("EURUSD", 1.05, 3001, quote));
  EXPECT_EQ(quote.Direction, -1);
  EXPECT_DOUBLE_EQ(feed.Find("XAUUSD")->Bid, 2031.45);
  // Unknown symbols and negative prices are refused.
  EXPECT_FALSE(feed.SetPrice("NOSUCH", 1.0, 3002, quote));
  EXPECT_FALSE(feed.SetPrice("EURUSD", -1.0, 3002, quote));
}

TEST(QuoteFeed, FrameBodyCarriesCode401AndTicksOf45Bytes) {
  TQuoteFeed feed = MakeFeed(3);
  const std::vector<TQuote> quotes = feed.Step(4000);
  const std::string body = QuoteFrameBody(quotes);
  // A 5-byte header, then 45 bytes per tick.
  ASSERT_EQ(body.size(), 5 + 45 * quotes.size());
  // The code is read little-endian from the first two bytes.
  EXPECT_EQ(uint8_t(body[0]) | uint8_t(body[1]) << 8, 401);
  for (std::size_t k = 0; k < quotes.size(); ++k) {
    TTick tick;
    std::memcpy(&tick, body.data() + 5 + 45 * k, sizeof tick);
    EXPECT_EQ(TickSymbol(tick), quotes[k].Symbol);
    EXPECT_EQ(tick.Bid, quotes[k].Bid);
    EXPECT_EQ(tick.Ask, quotes[k].Ask);
    EXPECT_EQ(tick.High, quotes[k].High);
    EXPECT_EQ(tick.Low, quotes[k].Low);
    EXPECT_EQ(tick.Time, 4000);
  }
}

TEST(QuoteFeed, AKeptBidStartsItsProductUnlessItIsNoPrice) {
  struct Case {
    double Kept;
    double Start;
  };
  const double seed = kEurUsd.Price;
  // Only a positive finite kept bid starts the product; -1, 0, infinity and NaN fall back to the
  // seed price.
  const Case cases[] = {{1.05, 1.05},
                        {-1, seed},
                        {0, seed},
                        {std::numeric_limits<double>::infinity(), seed},
                        {std::numeric_limits<double>::quiet_NaN(), seed}};
  for (const Case& c : cases) {
    TDealerStore store(":memory:");
    TQuoteFeed(1).KeepPricesIn(store);
    TKeptBidRow row;
    row.Symbol = "EURUSD";
    row.Bid = c.Kept;
    store.Save("LastPrices", row);
    TQuoteFeed feed(1);
    feed.KeepPricesIn(store);
    feed.AddProduct(kEurUsd, 1000);
    EXPECT_EQ(feed.Find("EURUSD")->Bid, c.Start) << c.Kept;
    // The period-1 bars must end at the same start price.
    EXPECT_EQ(feed.Bars("EURUSD", 1).back().Close, c.Start) << c.Kept;
  }
}

// Another program that holds the database's write lock costs the kept bids of those steps,
// never the quotes; once it lets go, the bids are kept again.
TEST(QuoteFeed, StepsGoOnWhileTheDatabaseRefusesTheirBids) {
  const std::string path = testing::TempDir() + "quotefeed-" + std::to_string(getpid()) + ".db";
  {
    TDealerStore store(path);
    TQuoteFeed feed = MakeFeed(1);
    feed.KeepPricesIn(store);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock on a second connection.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<TQuote> quotes;
    ASSERT_NO_THROW(quotes = feed.Step(1001));
    EXPECT_EQ(quotes.size(), 2u);
    // A refused write must leave no transaction open in the store.
    EXPECT_FALSE(store.InTransaction());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    feed.Step(1002);
    TQuoteFeed next(1);
    next.KeepPricesIn(store);
    next.AddProduct(kEurUsd, 2000);
    // After COMMIT the bids of step 1002 were kept, so a new feed starts EURUSD where the old one
    // stands.
    EXPECT_EQ(next.Find("EURUSD")->Bid, feed.Find("EURUSD")->Bid);
  }
  // The database and its WAL side files are removed once the block has closed the store.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}
