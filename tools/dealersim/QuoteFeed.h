// Seeded random-walk prices, one walk per product, the 45-byte quote records they make and
// the chart bars they build.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tools/dealersim/BarHistory.h"

namespace dealersim {

class TDealerStore;

// How one product's price moves: spread and step size in units of dUnit.
struct TPriceWalk {
  std::string Symbol;
  int Digit = 4;
  double dUnit = 0.0001;
  int SpreadPips = 3;
  // The seed's bid: the first bid unless a kept one is found, and the price that the walk
  // and its made-up history keep near.
  double Price = 1.0;
  double Volatility = 1.0;  // standard deviation of one step, in pips
};

struct TQuote {
  std::string Symbol;
  double Bid = 0;
  double Ask = 0;
  double High = 0;
  double Low = 0;
  int32_t Time = 0;
  int8_t Direction = 0;
};

class TQuoteFeed {
 public:
  explicit TQuoteFeed(uint32_t Seed) : Seed_(Seed), Random_(Seed) {}

  // From now on every move's bids are kept in Store, and a product added later starts at the
  // bid kept for it. Throws std::runtime_error when the store cannot be read.
  void KeepPricesIn(TDealerStore& Store);
  // The product's history is made up to arrive at its first bid at Now.
  void AddProduct(const TPriceWalk& Walk, int32_t Now);
  // Moves every product one step; returns the new quotes in product order.
  std::vector<TQuote> Step(int32_t Now);
  // Puts a product's bid (and its ask at the spread) at Bid; false for an unknown symbol.
  bool SetPrice(const std::string& Symbol, double Bid, int32_t Now, TQuote& Quote);
  // Case-insensitive; nullptr when unknown.
  const TQuote* Find(const std::string& Symbol) const;
  const TPriceWalk* FindWalk(const std::string& Symbol) const;
  const std::vector<TQuote>& Quotes() const { return Quotes_; }
  // A product's chart bars of Period, oldest first, the last holding its current bid; none for
  // an unknown symbol or period.
  std::vector<TBar> Bars(const std::string& Symbol, int32_t Period) const;

 private:
  int IndexOf(const std::string& Symbol) const;
  double FirstBid(const TPriceWalk& Walk) const;
  void Move(std::size_t Index, double Bid, int32_t Now);
  void Keep(const std::vector<TQuote>& Quotes);

  uint32_t Seed_;
  std::mt19937 Random_;
  TDealerStore* Store_ = nullptr;  // not owned; none keeps no bids
  std::map<std::string, double> KeptBids_;
  std::vector<TPriceWalk> Walks_;
  std::vector<TQuote> Quotes_;
  std::vector<TPriceHistory> Histories_;
};

// The quote records, 45 bytes each: symbol (8 bytes, NUL-filled), bid, ask, high, low,
// 32-bit time, signed direction byte.
std::string EncodeTicks(const std::vector<TQuote>& Quotes);
// A quote-frame body: code 401, two header fields of the quote connection, the records.
std::string QuoteFrameBody(const std::vector<TQuote>& Quotes);

constexpr int kTickSize = 45;
constexpr uint16_t kQuoteCode = 401;

}  // namespace dealersim
