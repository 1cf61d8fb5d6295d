/*
 * Holds the product list and turns each incoming quote into a product's prices and conversion
 * rates. TProductItem exposes its fields to the serializer through one shared static property
 * table, and derives lot counts and the nearest allowed order prices from its pip settings.
 * TProducts finds items by symbol with ASCII case folded, under the list lock. UpdateTick finds
 * the product by the tick's symbol, stores the rounded bid and ask, and then sets Rate and MRate
 * by itype. For itype 3 it reads the quotes of two other products, so their rates are only as
 * current as those products' last quotes.
 */
#include "client/model/UProducts.h"

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "client/model/URoundTo.h"
#include "client/model/UTick.h"

const TPropTable* TProductItem::PropTable() const {
  using T = TProductItem;
  // Built on the first call and shared by every item; C++ makes this function-local static
  // initialization thread-safe.
  static const TPropTable table({
      prop::Double("Ask", &T::Ask),
      prop::Int("bCanClose", &T::bCanClose),
      prop::Int("bCanOpen", &T::bCanOpen),
      prop::Double("Bid", &T::Bid),
      prop::Int("CanTrade", &T::CanTrade),
      prop::Double("Comm", &T::Comm),
      prop::Double("COMMCLOSE", &T::COMMCLOSE),
      prop::Str("Currency", &T::Currency),
      prop::Int("CurrImgIdx", &T::CurrImgIdx),
      prop::Str("CurrRefSymbol", &T::CurrRefSymbol),
      prop::Int("DAmount", &T::DAmount),
      prop::Str("DesCurency", &T::DesCurency),
      prop::Int("DesImgIdx", &T::DesImgIdx),
      prop::Int("Digit", &T::Digit),
      prop::Str("DSymbol", &T::DSymbol),
      prop::Double("dUnit", &T::dUnit),
      prop::Int("FCOMMCAL", &T::FCOMMCAL),
      prop::Double("FMarginInit", &T::FMarginInit),
      prop::Int("FMrgCal", &T::FMrgCal),
      prop::Double("FMrgRate", &T::FMrgRate),
      prop::Double("FPipValue", &T::FPipValue),
      prop::Int("FProfitCal", &T::FProfitCal),
      prop::Int("HangPips", &T::HangPips),
      prop::Int("itype", &T::itype),
      prop::Int("LimitPips", &T::LimitPips),
      prop::Double("MRate", &T::MRate),
      prop::Int("Pips", &T::Pips),
      prop::Double("PrmBuy", &T::PrmBuy),
      prop::Int("PRMCAL", &T::PRMCAL),
      prop::Double("PrmSell", &T::PrmSell),
      prop::Double("Rate", &T::Rate),
      prop::Str("RefSymbol", &T::RefSymbol),
      prop::Int("reserved_1", &T::reserved_1),
      prop::Int("reserved_2", &T::reserved_2),
      prop::Str("reserved_3", &T::reserved_3),
      prop::Str("reserved_4", &T::reserved_4),
      prop::Double("reserved_5", &T::reserved_5),
      prop::Double("reserved_6", &T::reserved_6),
      prop::Int("Seq", &T::Seq),
      prop::Str("sName", &T::sName),
      prop::Int("State", &T::State),
      prop::Int("StopPips", &T::StopPips),
      prop::Str("Symbol", &T::Symbol),
  });
  return &table;
}

// Amount 250000 with DAmount 100000 gives 2.5 lots; a zero DAmount gives 0 rather than dividing by
// zero.
double TProductItem::LotsOf(double Amount) const { return DAmount == 0 ? 0 : Amount / DAmount; }

double TProductItem::StopLimitBound(bool IsSell, bool IsStop, bool& AtLeast) const {
  // A sell closes at the ask, a buy at the bid: the bound starts from the closing side.
  if (IsSell) {
    AtLeast = IsStop;
    // Example: a sell with Ask 1.2000, StopPips 20 and dUnit 0.0001 has a stop bound of 1.2020
    // that the price must reach or exceed; with LimitPips 20 the limit bound is 1.1980, and the
    // price must not exceed it.
    return IsStop ? Ask + StopPips * dUnit : Ask - LimitPips * dUnit;
  }
  AtLeast = !IsStop;
  // For a buy the sides swap: a stop may be at most Bid minus StopPips units, and a limit must be
  // at least Bid plus LimitPips units.
  return IsStop ? Bid - StopPips * dUnit : Bid + LimitPips * dUnit;
}

double TProductItem::EntryBound(bool IsSell, bool IsStopEntry, bool& AtLeast) const {
  // A sell opens at the bid, a buy at the ask.
  if (IsSell) {
    AtLeast = !IsStopEntry;
    // Example: Bid 1.1998, HangPips 10 and dUnit 0.0001 give a sell stop entry of at most 1.1988
    // and a sell limit entry of at least 1.2008.
    return IsStopEntry ? Bid - HangPips * dUnit : Bid + HangPips * dUnit;
  }
  AtLeast = IsStopEntry;
  // A buy stop entry must be at least Ask plus HangPips units, and a buy limit entry at most Ask
  // minus them.
  return IsStopEntry ? Ask + HangPips * dUnit : Ask - HangPips * dUnit;
}

bool TProducts::Find(const std::string& Symbol, TProductItem*& Item) const {
  Item = FindItem(Symbol);
  return Item != nullptr;
}

TProductItem* TProducts::FindItem(const std::string& Symbol) const {
  TListLock lock(*this);
  // The first match wins when symbols repeat, and case is folded, so eurusd finds EURUSD.
  for (int i = 0; i < Count(); ++i)
    if (SameSymbol(Items(i)->Symbol, Symbol)) return Items(i);
  return nullptr;
}

TProductItem* TProducts::FindByTick(const TTick& Tick) const {
  TListLock lock(*this);
  // Only the first 8 characters of each product symbol are compared, so a longer product symbol
  // still matches the truncated tick symbol.
  const std::string_view symbol = TickSymbol(Tick);
  for (int i = 0; i < Count(); ++i)
    if (SameTickSymbol(Items(i)->Symbol, symbol)) return Items(i);
  return nullptr;
}

std::string TProducts::SymbolName(const std::string& Symbol) const {
  const TProductItem* item = FindItem(Symbol);
  // An unknown symbol is shown as it was given.
  return item ? item->sName : Symbol;
}

double TProducts::Lots(const std::string& Symbol, double Amount) const {
  const TProductItem* item = FindItem(Symbol);
  return item ? item->LotsOf(Amount) : 0;
}

// Called from the quote hook, which already holds the lock.
double TProducts::GetSymbolUSDPrice(const std::string& Symbol) const {
  // Every matching item is visited, so with duplicates the last one of itype 1 or 2 sets the
  // price. Any other itype stops the scan and keeps the price found so far, and no match at all
  // gives 0.
  double price = 0;
  for (int i = 0; i < Count(); ++i) {
    const TProductItem& p = *Items(i);
    if (!SameSymbol(p.Symbol, Symbol)) continue;
    if (p.itype == 1) {
      price = p.Bid;
    } else if (p.itype == 2) {
      // Example: Ask 1.25 gives 0.8; a zero ask gives 1 rather than a division by zero.
      price = p.Ask == 0 ? 1 : 1 / p.Ask;
    } else {
      DebugLogFmt("Error, GetSymbolUSDPrice symbol:%s itype:%d", Symbol.c_str(), p.itype);
      break;
    }
  }
  return price;
}

double TProducts::GetCrossSymbolMUSDPrice(const std::string& Symbol) const {
  for (int i = 0; i < Count(); ++i) {
    const TProductItem& p = *Items(i);
    if (!SameSymbol(p.Symbol, Symbol)) continue;
    // Only the first match counts: Ask 1.2002 and Bid 1.1998 give the mid 1.2000, rounded to 4
    // decimals. Any other itype logs and gives 0, as does no match.
    if (p.itype == 1) return RoundTo((p.Ask + p.Bid) / 2, 4);
    DebugLogFmt("Error, GetCrossSymbolMUSDPrice symbol:%s itype:%d", Symbol.c_str(), p.itype);
    return 0;
  }
  return 0;
}

void TProducts::UpdateTick(const TTick& Tick, bool& /*Changed*/) {
  // Held for the whole update while FindByTick takes it again; the two price helpers called below
  // rely on it being held.
  TListLock lock(*this);
  TProductItem* p = FindByTick(Tick);
  if (!p) return;

  // The list-wide LastQuoteTime and the item's QuoteTime get the same local-clock seconds.
  LastQuoteTime = p->QuoteTime = UnixNow();
  p->Direction = Tick.Direction;
  // Prices are rounded to the product's Digit decimals before Rate and MRate are derived from
  // them.
  p->Bid = RoundTo(Tick.Bid, p->Digit);
  p->Ask = RoundTo(Tick.Ask, p->Digit);

  switch (p->itype) {
    case 1:
    case 4:
      p->Rate = 1;
      // MRate is the rounded mid-price: Bid 1.1998, Ask 1.2002 and Digit 4 give 1.2000.
      p->MRate = RoundTo((p->Ask + p->Bid) / 2, p->Digit);
      break;
    case 2:
      // A zero ask has no inverse: the previous rate stays rather than an infinite one.
      if (p->Ask != 0) p->Rate = RoundTo(1 / p->Ask, 4);
      p->MRate = 1;
      break;
    case 3:
      // Both values come from other products, named by RefSymbol and CurrRefSymbol, at their
      // current quotes; a symbol not in the list yields 0.
      p->Rate = RoundTo(GetSymbolUSDPrice(p->RefSymbol), 4);
      p->MRate = RoundTo(GetCrossSymbolMUSDPrice(p->CurrRefSymbol), p->Digit);
      break;
    default:
      break;
  }
}
