/*
 * Decides whether a closed trade passes the history tab's filter and adds passing trades into
 * running totals. Matches compares symbols with SameSymbol and sides by whether ITYPE is zero,
 * while Add accumulates count, lots, profit, commission and Prms.
 */
#include "client/model/UHistoryFilter.h"

#include "client/model/UCustHistorys.h"
#include "client/model/UProducts.h"
#include "client/model/UTick.h"

bool THistoryFilter::Matches(const TCustHistoryItem& Trade) const {
  if (!Symbol.empty() && !SameSymbol(Symbol, Trade.SYMBOL)) return false;
  // Side 1 matches any nonzero ITYPE, not only 1.
  return Side == kAnySide || (Side == 0) == (Trade.ITYPE == 0);
}

void THistoryTotals::Add(const TCustHistoryItem& Trade, const TProducts& Products) {
  ++Trades;
  if (const TProductItem* Product = Products.FindItem(Trade.SYMBOL)) Lots += Product->LotsOf(Trade.AMOUNT);
  Profit += Trade.MTMPL;
  Comm += Trade.Comm;
  Prms += Trade.Prms;
}
