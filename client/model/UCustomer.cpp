/*
 * Gives the account record its keys and statement columns, and derives the account's floating
 * totals from its open positions and pending orders. RecalcTotals walks Bills under that list's
 * lock, summing the entries whose CustId matches by SameText. It then walks PendBills under its
 * own lock when asked to or when PendingUsesMargin is set, and finally sets Netpl, Equity, the
 * margin figures and the counts. RecalcIfChanged runs that walk only when either list's Changed
 * flag is set. Bills and PendBills must be linked first: with either null, neither method computes
 * anything and TotalsValid stays false.
 */
#include "client/model/UCustomer.h"

#include "Public/ToolsUtils.h"
#include "client/model/UCustBills.h"
#include "client/model/URoundTo.h"

// 54 entries, one per wire member; Bills, PendBills, PendingUsesMargin and TotalsValid have none,
// so they never travel.
const TPropTable* TCustomerItem::PropTable() const {
  using T = TCustomerItem;
  static const TPropTable table({
      prop::Str("Address", &T::Address),
      prop::Int("Amount", &T::Amount),
      prop::Str("Area", &T::Area),
      prop::Double("Balance", &T::Balance),
      prop::Str("BankCode", &T::BankCode),
      prop::Str("BankName", &T::BankName),
      prop::Int("bCanFund", &T::bCanFund),
      prop::Int("bCanTrade", &T::bCanTrade),
      prop::Int("bOnline", &T::bOnline),
      prop::Str("Checksum", &T::Checksum),
      prop::Double("Comm", &T::Comm),
      prop::Double("CommScale", &T::CommScale),
      prop::Str("CompId", &T::CompId),
      prop::Str("Currency", &T::Currency),
      prop::Str("CustId", &T::CustId),
      prop::Int("DefaultQty", &T::DefaultQty),
      prop::DateTime("dtLogin", &T::dtLogin),
      prop::DateTime("dtLogout", &T::dtLogout),
      prop::DateTime("dtOpen", &T::dtOpen),
      prop::Str("Email", &T::Email),
      prop::Double("Equity", &T::Equity),
      prop::Str("Fax", &T::Fax),
      prop::Str("FirstName", &T::FirstName),
      prop::Int("iCustId", &T::iCustId),
      prop::Str("IDCard", &T::IDCard),
      prop::Str("IPLogin", &T::IPLogin),
      prop::Int("itype", &T::itype),
      prop::Str("LastName", &T::LastName),
      prop::Int("Leverage", &T::Leverage),
      prop::Double("MC", &T::MC),
      prop::Double("MinMC", &T::MinMC),
      prop::Double("Mnmt", &T::Mnmt),
      prop::Double("MnmtScale", &T::MnmtScale),
      prop::Str("Mobile", &T::Mobile),
      prop::Double("MTMpl", &T::MTMpl),
      prop::Double("Netpl", &T::Netpl),
      prop::Int("OpenTrades", &T::OpenTrades),
      prop::Str("password", &T::password),
      prop::Double("Prms", &T::Prms),
      prop::Int("Qty", &T::Qty),
      prop::Int("reserved_1", &T::reserved_1),
      prop::Int("reserved_2", &T::reserved_2),
      prop::Str("reserved_3", &T::reserved_3),
      prop::Str("reserved_4", &T::reserved_4),
      prop::Double("reserved_5", &T::reserved_5),
      prop::Double("reserved_6", &T::reserved_6),
      prop::Str("Sale", &T::Sale),
      prop::Int("State", &T::State),
      prop::Str("Tel", &T::Tel),
      prop::Int("UnitSize", &T::UnitSize),
      prop::Double("usblMrg", &T::usblMrg),
      prop::Double("usblMrgScale", &T::usblMrgScale),
      prop::Double("usedMrg", &T::usedMrg),
      prop::Double("usedMrgScale", &T::usedMrgScale),
  });
  return &table;
}

// Equity is rounded to cents before dividing, then the percentage is rounded. For example, Equity
// 1234.567 and usedMrg 500 give 1234.57 / 500 × 100 = 246.914, which becomes 246.91. Zero margin
// returns 0 rather than dividing.
double TCustomerItem::RiskRatio() const {
  if (usedMrg == 0) return 0;
  return RoundTo(RoundTo(Equity, 2) / usedMrg * 100, 2);
}

void TCustomerItem::RecalcTotals(bool IncludePending) {
  // Cleared first, so that the early return below leaves the totals marked stale.
  TotalsValid = false;
  if (!Bills || !PendBills) return;

  double mtm = 0, prms = 0, comm = 0, margin = 0;
  // Summed in 64 bits, and each term is widened before the subtraction, so many large positions
  // cannot overflow while adding.
  int64_t amount = 0, qty = 0;
  int32_t count = 0;
  {
    // This lock is released at the end of the block, before PendBills is locked, so the two list
    // locks are never held together.
    TListLock lock(*Bills);
    for (int i = 0; i < Bills->Count(); ++i) {
      const TCustBillItem& b = *Bills->Items(i);
      if (!SameText(b.CustId, CustId)) continue;
      ++count;
      // Each position's money is shown to the cent: the totals add what is shown, so that
      // equity always equals balance plus the floating figures on screen.
      mtm += RoundTo(b.MTMpl, 2);
      prms += RoundTo(b.Prms, 2);
      comm += RoundTo(b.Comm, 2);
      margin += b.usedMrg;
      // Only the part still open counts: Amount 100000 with CloseAmount 30000 adds 70000. Qty is
      // handled the same way below.
      amount += int64_t(b.Amount) - b.CloseAmount;
      qty += int64_t(b.Qty) - b.CloseQty;
    }
  }
  // Pending orders add only to the count and the margin, never to the profit figures.
  if (IncludePending || PendingUsesMargin) {
    TListLock lock(*PendBills);
    for (int i = 0; i < PendBills->Count(); ++i) {
      const TCustBillItem& b = *PendBills->Items(i);
      if (!SameText(b.CustId, CustId)) continue;
      // OpenTrades therefore includes the pending orders whenever this loop runs.
      ++count;
      margin += b.usedMrg;
    }
  }

  // The sum of cent values is rounded again to drop floating-point drift, as when 0.1 + 0.2 sums
  // to 0.30000000000000004.
  mtm = RoundTo(mtm, 2);
  prms = RoundTo(prms, 2);
  comm = RoundTo(comm, 2);
  Netpl = RoundTo(mtm + comm + prms, 2);
  // With Balance 10000, Netpl −250.50 and MC 0, Equity is 9749.50.
  Equity = RoundTo(Balance + Netpl - MC, 2);
  usblMrg = RoundTo(Equity - margin, 2);
  // Margin 2000 against equity 8000 gives 25, so usblMrgScale is 75. Zero equity gives 0 rather
  // than dividing, which leaves usblMrgScale at 100.
  usedMrgScale = Equity != 0 ? RoundTo(margin / Equity * 100, 2) : 0;
  usblMrgScale = 100 - usedMrgScale;
  Qty = int32_t(qty);
  Amount = int32_t(amount);
  // Unlike the other money totals, the margin is stored without a final rounding.
  usedMrg = margin;
  Comm = comm;
  Prms = prms;
  MTMpl = mtm;
  // MinMC and Mnmt are reset to 0 on every recalculation.
  MinMC = 0;
  Mnmt = 0;
  OpenTrades = count;
  TotalsValid = true;
}

void TCustomerItem::RecalcIfChanged() {
  TotalsValid = false;
  // Passes false, so pending orders count only through PendingUsesMargin. The lists' Changed flags
  // are not cleared here.
  if (Bills && PendBills && (Bills->Changed || PendBills->Changed)) RecalcTotals(false);
}

// The account statement has 43 columns in the order listed. Text columns carry widths from 20 to
// 100, and the other kinds carry no width.
const std::vector<TStatementColumn>& TCustomers::StatementColumns() {
  using K = TStatementColumnKind;
  static const std::vector<TStatementColumn> columns = {
      {"CustId", K::Text, 20},     {"password", K::Text, 20},   {"itype", K::Integer},
      {"CompId", K::Text, 20},     {"FirstName", K::Text, 20},  {"LastName", K::Text, 20},
      {"IDCard", K::Text, 20},     {"BankName", K::Text, 50},   {"BankCode", K::Text, 50},
      {"Tel", K::Text, 50},        {"Fax", K::Text, 50},        {"Email", K::Text, 50},
      {"Mobile", K::Text, 50},     {"Area", K::Text, 20},       {"Address", K::Text, 100},
      {"State", K::Integer},       {"bOnline", K::Integer},     {"CommScale", K::Float},
      {"MnmtScale", K::Float},     {"dtOpen", K::DateTime},     {"dtLogin", K::DateTime},
      {"dtLogout", K::DateTime},   {"IPLogin", K::Text, 20},    {"Currency", K::Text, 20},
      {"UnitSize", K::Integer},    {"Leverage", K::Integer},    {"DefaultQty", K::Integer},
      {"Balance", K::Float},       {"Equity", K::Float},        {"Qty", K::Integer},
      {"Amount", K::Integer},      {"usedMrg", K::Float},       {"usedMrgScale", K::Float},
      {"usblMrg", K::Float},       {"usblMrgScale", K::Float},  {"MC", K::Float},
      {"MinMC", K::Float},         {"Comm", K::Float},          {"Mnmt", K::Float},
      {"Prms", K::Float},          {"MTMpl", K::Float},         {"Netpl", K::Float},
      {"OpenTrades", K::Integer},
  };
  return columns;
}
