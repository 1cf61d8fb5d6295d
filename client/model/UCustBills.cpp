/*
 * Keeps a customer's bills, either open bills or pending orders as the Pending flag chooses, and
 * keeps their prices and profits in step with the product list. MergeFrom folds in a server
 * snapshot, dropping bills whose state no longer fits and recomputing the rest. UpdateTick
 * revalues every bill of the ticked product, and SaveToDataSet copies the list into a data table.
 * When Products is null, bills are kept but never repriced.
 */
#include "client/model/UCustBills.h"

#include <cmath>
#include <limits>

#include "Public/DataTable.h"
#include "Public/ToolsUtils.h"
#include "client/model/UProducts.h"
#include "client/model/URoundTo.h"
#include "client/model/UTick.h"

const TPropTable* TCustBillItem::PropTable() const {
  using T = TCustBillItem;
  static const TPropTable table({
      prop::Str("AlertAlias", &T::AlertAlias),
      prop::Str("AlertEmail", &T::AlertEmail),
      prop::Int("Amount", &T::Amount),
      prop::Str("BillId", &T::BillId),
      prop::Str("Checksum", &T::Checksum),
      prop::Int("CloseAmount", &T::CloseAmount),
      prop::Double("ClosePrice", &T::ClosePrice),
      prop::Int("CloseQty", &T::CloseQty),
      prop::Double("Comm", &T::Comm),
      prop::Str("CompId", &T::CompId),
      prop::Str("CustId", &T::CustId),
      prop::Str("CustName", &T::CustName),
      prop::DateTime("dtOpen", &T::dtOpen),
      prop::Double("dUnit", &T::dUnit),
      prop::Int("FId", &T::FId),
      prop::Int("itype", &T::itype),
      prop::Int("Leverage", &T::Leverage),
      prop::Double("Limit", &T::Limit),
      prop::Double("MTMpl", &T::MTMpl),
      prop::Double("OpenPrice", &T::OpenPrice),
      prop::Int("pips", &T::pips),
      prop::Double("Price", &T::Price),
      prop::Double("Prms", &T::Prms),
      prop::Int("Qty", &T::Qty),
      prop::Str("RefBillId", &T::RefBillId),
      prop::DateTime("ReOpenDt", &T::ReOpenDt),
      prop::Int("reserved_1", &T::reserved_1),
      prop::Int("reserved_2", &T::reserved_2),
      prop::Str("reserved_3", &T::reserved_3),
      prop::Str("reserved_4", &T::reserved_4),
      prop::Double("reserved_5", &T::reserved_5),
      prop::Double("reserved_6", &T::reserved_6),
      prop::Int("State", &T::State),
      prop::Double("Stop", &T::Stop),
      prop::Int("StopMPips", &T::StopMPips),
      prop::Str("stype", &T::stype),
      prop::Str("Symbol", &T::Symbol),
      prop::Int("UnitSize", &T::UnitSize),
      prop::Double("usedMrg", &T::usedMrg),
      prop::DateTime("validDt", &T::validDt),
  });
  return &table;
}

const TPropTable* TCustBill_Query::PropTable() const {
  using T = TCustBill_Query;
  static const TPropTable table({
      prop::Int("BillState", &T::BillState),
      prop::Str("CompId", &T::CompId),
      prop::Str("CustId", &T::CustId),
      prop::Int("CustiType", &T::CustiType),
      prop::DateTime("dtEnd", &T::dtEnd),
      prop::DateTime("dtStart", &T::dtStart),
      prop::Int("subCust", &T::subCust),
      prop::Str("Symbol", &T::Symbol),
  });
  return &table;
}

namespace {

// Pips rounded to the nearest integer, ties to even; a bill without a pip unit, or a
// difference beyond the 32-bit range, cannot wrap into a wrong pip count.
int32_t PipsOf(double Difference, double dUnit) {
  // Rounding after the division keeps a quotient that lands just off a whole number, as 0.0025 /
  // 0.0001 may, from truncating to the wrong count. A NaN fails both comparisons and gives 0, as
  // do the 32-bit limits themselves.
  if (dUnit == 0) return 0;
  const double p = std::nearbyint(Difference / dUnit);
  if (!(p > std::numeric_limits<int32_t>::min() && p < std::numeric_limits<int32_t>::max())) return 0;
  return int32_t(p);
}

}  // namespace

bool TCustBills::IndexOfBill(const std::string& BillId, int& Index) const {
  TListLock lock(*this);
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Items(i)->BillId, BillId)) {
      Index = i;
      return true;
    }
  }
  return false;
}

bool TCustBills::FindBill(const std::string& BillId, TCustBillItem*& Item) const {
  int index = 0;
  if (!IndexOfBill(BillId, index)) return false;
  Item = Items(index);
  return true;
}

void TCustBills::DeleteBill(const std::string& BillId) {
  // Scans from the end and removes only the last bill whose id matches.
  for (int i = Count() - 1; i >= 0; --i) {
    if (SameText(Items(i)->BillId, BillId)) {
      Delete(i);
      return;
    }
  }
}

// To close Qty units, closing all that remains or more takes the whole open amount; otherwise the
// amount is Qty * UnitSize, computed in 64 bits. The profit is the whole open amount's floating
// profit less that of what stays open, each rounded to two decimals, so part closes add up to the
// whole while CloseAmount grows by each closed amount. With Open 100000, Rate 1 and a difference
// of 0.0025, closing 40000 gives 250 - 150 = 100.
double TCustBills::CloseProfit(const TCustBillItem& Bill, const TProductItem& Product, int32_t Qty) {
  const int64_t Open = int64_t(Bill.Amount) - Bill.CloseAmount;
  const int64_t Amount = Qty >= Bill.Qty - Bill.CloseQty ? Open : int64_t(Qty) * Bill.UnitSize;
  // Type 1 closes at the bid and gains as the price rises; any other type closes at the ask and
  // gains as it falls.
  const double Close = Bill.itype == 1 ? Product.Bid : Product.Ask;
  const double Difference = Bill.itype != 0 ? Close - Bill.OpenPrice : Bill.OpenPrice - Close;
  const auto Floating = [&](int64_t Part) { return RoundTo(double(Part) * Product.Rate * Difference, 2); };
  return RoundTo(Floating(Open) - Floating(Open - Amount), 2);
}

// Unlike CloseProfit, PipValue and MTMpl are left unrounded; the open amount is taken as a double.
void TCustBills::Revalue(TCustBillItem& Bill, const TProductItem& Product) {
  Bill.ClosePrice = Bill.itype == 1 ? Product.Bid : Product.Ask;
  const double open = double(Bill.Amount) - double(Bill.CloseAmount);
  Bill.PipValue = open * Bill.dUnit * Product.Rate;
  const double difference =
      Bill.itype != 0 ? Bill.ClosePrice - Bill.OpenPrice : Bill.OpenPrice - Bill.ClosePrice;
  Bill.pips = PipsOf(difference, Bill.dUnit);
  Bill.MTMpl = open * Product.Rate * difference;
}

// A pending order shows the price at which it would open: a sell's bid, a buy's ask.
void TCustBills::Reprice(TCustBillItem& Bill, const TProductItem& Product) {
  Bill.ClosePrice = Bill.itype == 0 ? Product.Bid : Product.Ask;
}

void TCustBills::Recompute(TCustBillItem& Bill) {
  TProductItem* product = nullptr;
  // Without the product list, or without a product for the symbol, the bill stays as it was and
  // Changed is not touched.
  if (!Products || !Products->Find(Bill.Symbol, product)) return;
  if (Pending)
    Reprice(Bill, *product);
  else
    Revalue(Bill, *product);
  Changed = true;
}

void TCustBills::UpdateTick(const TTick& Tick, bool& TickChanged) {
  // Both flags are cleared first, so a tick for an unknown product, or one taking the pending
  // path, reports no change.
  TickChanged = false;
  Changed = false;
  // Found as the product list's own hook finds it, so a symbol longer than the tick's eight
  // characters is revalued too.
  const TProductItem* product = Products ? Products->FindByTick(Tick) : nullptr;
  if (!product) return;

  if (Pending) {
    // The grid reads the prices unlocked.
    for (int i = 0; i < Count(); ++i) {
      TCustBillItem& b = *Items(i);
      if (SameSymbol(b.Symbol, product->Symbol)) Reprice(b, *product);
    }
    return;
  }

  // Open bills are revalued under the list's lock; TickChanged is set only when at least one bill
  // shares the symbol.
  TListLock lock(*this);
  for (int i = 0; i < Count(); ++i) {
    TCustBillItem& b = *Items(i);
    if (!SameSymbol(b.Symbol, product->Symbol)) continue;
    Revalue(b, *product);
    TickChanged = true;
  }
  Changed = TickChanged;
}

void TCustBills::MergeFrom(const TCustBills& Source) {
  // Open bills must have State 1 and pending ones State 2; a source bill in any other state
  // removes the local bill with that id. Bills absent from Source are kept, and a known bill is
  // updated in place through Assign, so pointers to it stay valid.
  const int32_t expected = Pending ? 2 : 1;
  TListLock lock(*this);
  for (int i = 0; i < Source.Count(); ++i) {
    const TCustBillItem& src = *Source.Items(i);
    if (src.State != expected) {
      DeleteBill(src.BillId);
      continue;
    }
    TCustBillItem* bill = nullptr;
    if (!FindBill(src.BillId, bill)) bill = AddItem();
    bill->Assign(src);
    Recompute(*bill);
  }
}

bool TCustBills::SaveToDataSet(TDataTable& DataSet) {
  TListLock lock(*this);
  // LIMIT_ is filled separately, and only when the table has such a field.
  const bool hasLimit = DataSet.FindField("LIMIT_") != nullptr;
  for (int i = 0; i < Count(); ++i) {
    DataSet.Append();
    // A bill that fails to copy cancels its own row and stops the loop; rows already posted stay
    // in the table.
    if (!CopyToDataSet(Items(i), &DataSet)) {
      DataSet.Cancel();
      return false;
    }
    if (hasLimit) DataSet.SetFloat("LIMIT_", Items(i)->Limit);
    DataSet.Post();
  }
  return true;
}

const std::vector<TStatementColumn>& TCustBills::StatementColumns() {
  using K = TStatementColumnKind;
  static const std::vector<TStatementColumn> columns = {
      {"FId", K::Integer},          {"BillId", K::Text, 20},      {"CustId", K::Text, 20},
      {"Symbol", K::Text, 20},      {"itype", K::Integer},        {"stype", K::Text, 4},
      {"Qty", K::Integer},          {"CloseQty", K::Integer},     {"dUnit", K::Float},
      {"UnitSize", K::Integer},     {"Amount", K::Integer},       {"CloseAmount", K::Integer},
      {"OpenPrice", K::Float},      {"Stop", K::Float},           {"ClosePrice", K::Float},
      {"pips", K::Integer},         {"Comm", K::Float},           {"Prms", K::Float},
      {"MTMpl", K::Float},          {"Leverage", K::Integer},     {"usedMrg", K::Float},
      {"Price", K::Float},          {"dtOpen", K::DateTime},      {"StopMPips", K::Integer},
      {"AlertAlias", K::Text, 50},  {"AlertEmail", K::Text, 100}, {"ReOpenDt", K::DateTime},
      {"validDt", K::DateTime},     {"RefBillId", K::Text, 20},   {"State", K::Integer},
      {"TradeNum", K::Float},
  };
  return columns;
}
