// Which closed trades the history tab shows beside the period it asked the dealer for, and what
// those trades add up to.
#pragma once

#include <string>

class TCustHistoryItem;
class TProducts;

struct THistoryFilter {
  static constexpr int kAnySide = -1;

  std::string Symbol;  // empty: every product
  int Side = kAnySide;  // else 0 sell, 1 buy, as the trade's ITYPE

  bool Matches(const TCustHistoryItem& Trade) const;
};

struct THistoryTotals {
  int Trades = 0;
  double Lots = 0;
  double Profit = 0;
  double Comm = 0;
  double Prms = 0;

  // A trade whose product is not listed counts as a trade without lots.
  void Add(const TCustHistoryItem& Trade, const TProducts& Products);
};
