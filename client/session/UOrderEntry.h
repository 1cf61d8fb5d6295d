// Entering a new order, market or pending: the quantity choices, the record sent with 5301 and
// the product's minimum distances it must keep. The desk's order dialogs and the console client
// share these, so that the same inputs give the same order and the same refusal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TCustBillItem;
class TCustomerItem;
class TProductItem;

// One entry of a quantity list: Units of the account's lot unit, shown as Units x lot factor.
struct TQtyChoice {
  int Units = 0;
  std::string Text;
};

// Lots as the quantity lists write them: 2 decimals below 0.1, none above 9, else 1, with
// thousands separators; empty for 0.
std::string LotsListText(double Lots);

// The company's QtyList (entries separated by ";") or, without one, the built-in 1 ... 100.
// With Max > 0 the entries stop before the first one above Max; a QtyList then gets Max in
// front when it is not among its entries.
std::vector<TQtyChoice> QtyChoices(const std::string& QtyList, double LotFactor, int Max);
// The index of the entry showing Lots, compared with a tolerance; 0 when none does, -1 when
// Choices is empty.
int IndexOfLots(const std::vector<TQtyChoice>& Choices, double LotFactor, double Lots);

struct TOrderInput {
  int Side = 0;          // 0 sell, 1 buy
  bool Pending = false;  // an entry order at EntryPrice instead of a market order
  double Lots = 0;       // as the account sees them: units x lot factor
  double EntryPrice = 0;
  double Stop = 0;       // price levels; 0 means none
  double Limit = 0;
};

// Which value of an order breaks the product's rules; the dialogs turn that value's edit red.
enum class TOrderFault { None, Qty, EntryPrice, Stop, Limit };

// The price an order of Side opens at: the bid for a sell, the ask for a buy.
double OpeningPrice(const TProductItem& Product, int Side);
// The stop or limit level at Distance from Base, on the side where it protects a position of Side.
double LevelAtDistance(int Side, bool IsStop, double Base, double Distance);
// A pending order's stop or limit bound, R(Entry -/+ pips x 10^-Digit); AtLeast tells on
// which side of it the level must lie.
double PendingLevelBound(const TProductItem& Product, int Side, bool IsStop, double Entry, bool& AtLeast);

// The contract amount of Qty units of the account's lot, as the order carries it; 0 beyond the
// record's range.
int32_t OrderAmount(const TProductItem& Product, const TCustomerItem& Customer, int32_t Qty);
// The margin a position of Amount holds, as the account counts it: the amount over the account's
// leverage, times the dollar value of the product's base currency (its MRate).
double RequiredMargin(const TProductItem& Product, const TCustomerItem& Customer, int64_t Amount);

// Fills Order afresh from the product's current quotes and the account. A pending order is a
// stop entry ("ES") or a limit entry ("EL") by where its entry price lies from the opening price.
void BuildOrder(const TOrderInput& Input, const TProductItem& Product, const TCustomerItem& Customer,
                TCustBillItem& Order);
// The nearest price a stop or limit may take, and on which side of it the level must lie.
struct TOrderBound {
  double Price = 0;
  bool AtLeast = false;
};

// The first value that breaks the rules at the product's current quotes: quantity, then stop and
// limit of a market order, or entry price, stop and limit of a pending order. A stop or limit
// of 0 is not checked; an entry price of 0 always fails. For a refused stop or limit, Broken
// (when given) receives the bound it broke.
TOrderFault CheckOrder(const TCustBillItem& Order, const TProductItem& Product, TOrderBound* Broken = nullptr);
// Whether Value lies at or beyond Bound on the side AtLeast names, to within a thousandth of
// the product's last digit.
bool WithinBound(double Value, double Bound, bool AtLeast, int Digit);
