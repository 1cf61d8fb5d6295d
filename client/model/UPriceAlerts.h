// The trader's price alerts: a product's bid or ask at or beyond a level. Each alert fires once,
// at the first quote that reaches its level while it is armed, and disarms; a repeating alert
// arms again once the price has gone back across its level.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/model/UTick.h"

struct TPriceAlert {
  enum TSide { Bid, Ask };
  enum TWhen { AtOrAbove, AtOrBelow };

  std::string Symbol;
  TSide Side = Bid;
  TWhen When = AtOrAbove;
  double Price = 0;
  bool Repeat = false;
  bool Armed = true;

  // Whether a quote of the alert's product meets the level; a missing price (0) meets none.
  bool Reached(double BidPrice, double AskPrice) const;
  bool operator==(const TPriceAlert&) const = default;
};

class TPriceAlerts {
 public:
  // A bound for what the trader keeps and what a file may hold.
  static constexpr size_t kMaxAlerts = 500;

  const std::vector<TPriceAlert>& Items() const { return Items_; }
  size_t Count() const { return Items_.size(); }
  // False when the list is full.
  bool Add(const TPriceAlert& Alert);
  void Replace(size_t Index, const TPriceAlert& Alert);
  void Remove(size_t Index);
  void Assign(std::vector<TPriceAlert> Items);

  // The alerts of the quote's product that fire at it, in list order; they are disarmed, and the
  // repeating ones the quote has left arm again. Only the quote's own product is looked at.
  std::vector<size_t> ApplyTick(const TTick& Tick);

 private:
  void Reindex();

  std::vector<TPriceAlert> Items_;
  // The alerts of each product by their symbol with ASCII letters folded to upper case.
  std::unordered_map<std::string, std::vector<size_t>> BySymbol_;
};
