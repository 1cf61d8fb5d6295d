#include "client/session/UOrderEntry.h"

#include <climits>
#include <cmath>

#include "Public/ToolsUtils.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/URoundTo.h"

namespace {

const std::vector<int> BuiltInQtys = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100};

double PriceUnit(int Digit) { return std::pow(10.0, -Digit); }

// Lots divided by the lot factor lands just below a whole number as often as on it
// (0.3 / 0.1 is 2.9999999999999996): the count meant is the whole number.
int32_t UnitsOfLots(double Lots, double LotFactor) {
  if (LotFactor <= 0 || !(Lots > 0)) return 0;
  const double Units = std::trunc(Lots / LotFactor + 1e-9);
  return Units > INT32_MAX ? INT32_MAX : int32_t(Units);
}

}  // namespace

std::string LotsListText(double Lots) {
  std::string Text;
  FormatAmount(Lots < 0.1 ? 2 : Lots > 9 ? 0 : 1, true, "", Text, Lots);
  return Text;
}

std::vector<TQtyChoice> QtyChoices(const std::string& QtyList, double LotFactor, int Max) {
  std::vector<std::string> Pieces;
  if (!QtyList.empty())
    SplitQtyList(QtyList, ";", Pieces, Max);
  else
    FillIntList(BuiltInQtys, Pieces, Max);
  std::vector<TQtyChoice> Choices;
  for (const std::string& Piece : Pieces) {
    double Units = 0;
    TryStrToFloat(Piece, Units);
    const double Lots = Units * LotFactor;
    Choices.push_back({int(Units), LotsListText(Lots)});
  }
  return Choices;
}

int IndexOfLots(const std::vector<TQtyChoice>& Choices, double LotFactor, double Lots) {
  for (size_t i = 0; i < Choices.size(); ++i)
    if (std::abs(Choices[i].Units * LotFactor - Lots) < 1e-9) return int(i);
  return Choices.empty() ? -1 : 0;
}

double OpeningPrice(const TProductItem& Product, int Side) { return Product.PriceBySide(Side == 0); }

double LevelAtDistance(int Side, bool IsStop, double Base, double Distance) {
  // A sell loses when the price rises: its stop lies above, its limit below; a buy the reverse.
  const bool Above = (Side == 0) == IsStop;
  return Above ? Base + Distance : Base - Distance;
}

double PendingLevelBound(const TProductItem& Product, int Side, bool IsStop, double Entry, bool& AtLeast) {
  const int Pips = IsStop ? Product.StopPips : Product.LimitPips;
  AtLeast = (Side == 0) == IsStop;
  return RoundTo(LevelAtDistance(Side, IsStop, Entry, Pips * PriceUnit(Product.Digit)), Product.Digit);
}

bool WithinBound(double Value, double Bound, bool AtLeast, int Digit) {
  const double Slack = PriceUnit(Digit) / 1000;
  return AtLeast ? Value >= Bound - Slack : Value <= Bound + Slack;
}

namespace {

// The lot factor is UnitSize / 100000; whole numbers keep the unit size exact.
int32_t UnitSizeOf(const TProductItem& Product, const TCustomerItem& Customer) {
  return int32_t(int64_t(Customer.UnitSize) * Product.DAmount / 100000);
}

}  // namespace

int32_t OrderAmount(const TProductItem& Product, const TCustomerItem& Customer, int32_t Qty) {
  const int64_t Amount = int64_t(Qty) * UnitSizeOf(Product, Customer);
  return Amount > INT32_MAX ? 0 : int32_t(Amount);
}

double RequiredMargin(const TProductItem& Product, const TCustomerItem& Customer, int64_t Amount) {
  return Customer.Leverage == 0 ? 0 : double(Amount) / Customer.Leverage * Product.MRate;
}

void BuildOrder(const TOrderInput& Input, const TProductItem& Product, const TCustomerItem& Customer,
                TCustBillItem& Order) {
  Order = TCustBillItem();
  Order.Symbol = Product.Symbol;
  Order.CustId = Customer.CustId;
  Order.CompId = Customer.CompId;
  Order.itype = Input.Side;
  Order.Price = OpeningPrice(Product, Input.Side);
  if (Input.Pending) {
    Order.OpenPrice = Input.EntryPrice;
    const bool Above = Order.OpenPrice > Order.Price;
    // A buy above the market and a sell below it wait for the market to break through.
    Order.stype = (Input.Side == 1) == Above ? "ES" : "EL";
  } else {
    Order.stype = "MO";
    Order.OpenPrice = Order.Price;
    Order.ClosePrice = OpeningPrice(Product, 1 - Input.Side);
  }
  Order.dUnit = Product.dUnit;
  Order.UnitSize = UnitSizeOf(Product, Customer);
  Order.Leverage = Customer.Leverage;
  Order.Qty = UnitsOfLots(Input.Lots, Customer.LotFactor());
  Order.Amount = OrderAmount(Product, Customer, Order.Qty);
  Order.Stop = Input.Stop;
  Order.Limit = Input.Limit;
  Order.usedMrg = RequiredMargin(Product, Customer, Order.Amount);
  Order.State = Input.Pending ? 2 : 1;
}

namespace {

// A level of 0 means none and is not checked.
bool LevelFits(double Level, const TOrderBound& Bound, int Digit) {
  return Level == 0 || WithinBound(Level, Bound.Price, Bound.AtLeast, Digit);
}

TOrderFault Refused(TOrderFault Fault, const TOrderBound& Bound, TOrderBound* Broken) {
  if (Broken) *Broken = Bound;
  return Fault;
}

}  // namespace

TOrderFault CheckOrder(const TCustBillItem& Order, const TProductItem& Product, TOrderBound* Broken) {
  // An amount beyond the record's range was left 0 by BuildOrder.
  if (Order.Qty <= 0 || Order.Amount <= 0) return TOrderFault::Qty;
  const bool Sell = Order.itype == 0;
  TOrderBound Stop, Limit;
  if (Order.stype == "MO") {
    // Measured from the opening price but checked against the closing one: the stop must
    // clear the spread as well.
    Stop.Price = Product.StopLimitBound(Sell, true, Stop.AtLeast);
    Limit.Price = Product.StopLimitBound(Sell, false, Limit.AtLeast);
  } else {
    bool AtLeast = false;
    const double Entry = Product.EntryBound(Sell, Order.stype == "ES", AtLeast);
    if (Order.OpenPrice == 0 || !WithinBound(Order.OpenPrice, Entry, AtLeast, Product.Digit))
      return TOrderFault::EntryPrice;
    Stop.Price = PendingLevelBound(Product, Order.itype, true, Order.OpenPrice, Stop.AtLeast);
    Limit.Price = PendingLevelBound(Product, Order.itype, false, Order.OpenPrice, Limit.AtLeast);
  }
  if (!LevelFits(Order.Stop, Stop, Product.Digit)) return Refused(TOrderFault::Stop, Stop, Broken);
  if (!LevelFits(Order.Limit, Limit, Product.Digit)) return Refused(TOrderFault::Limit, Limit, Broken);
  return TOrderFault::None;
}
