// Tradable products: quoting and risk settings, look-ups, conversion to US dollars and
// the per-quote price update.
#pragma once

#include <cstdint>
#include <string>

#include "Public/Serializer.h"

class TProductItem : public TCollectionDBItem {
 public:
  const char* ClassName() const override { return "TProductItem"; }
  const TPropTable* PropTable() const override;

  double PriceBySide(bool UseBid) const { return UseBid ? Bid : Ask; }
  double LotsOf(double Amount) const;
  // The nearest allowed stop or limit price of a new order; AtLeast tells on which side of
  // it the chosen price must lie. The new-order and close dialogs each use one of the names.
  double StopLimitBound(bool IsSell, bool IsStop, bool& AtLeast) const;
  double StopLimitPrice(bool IsSell, bool IsStop, bool& AtLeast) const {
    return StopLimitBound(IsSell, IsStop, AtLeast);
  }
  double EntryBound(bool IsSell, bool IsStopEntry, bool& AtLeast) const;

  double Ask = 0;
  int32_t bCanClose = 0;
  int32_t bCanOpen = 0;
  double Bid = 0;
  int32_t CanTrade = 0;
  double Comm = 0;
  double COMMCLOSE = 0;
  std::string Currency;
  int32_t CurrImgIdx = 0;
  std::string CurrRefSymbol;
  int32_t DAmount = 0;
  std::string DesCurency;
  int32_t DesImgIdx = 0;
  int32_t Digit = 0;
  std::string DSymbol;
  double dUnit = 0;
  int32_t FCOMMCAL = 0;
  double FMarginInit = 0;
  int32_t FMrgCal = 0;
  double FMrgRate = 0;
  double FPipValue = 0;
  int32_t FProfitCal = 0;
  int32_t HangPips = 0;
  int32_t itype = 0;
  int32_t LimitPips = 0;
  double MRate = 0;
  int32_t Pips = 0;
  double PrmBuy = 0;
  int32_t PRMCAL = 0;
  double PrmSell = 0;
  double Rate = 0;
  std::string RefSymbol;
  int32_t reserved_1 = 0;
  int32_t reserved_2 = 0;
  std::string reserved_3;
  std::string reserved_4;
  double reserved_5 = 0;
  double reserved_6 = 0;
  int32_t Seq = 0;
  std::string sName;
  int32_t State = 0;
  int32_t StopPips = 0;
  std::string Symbol;

  // Not on the wire: the last quote's direction byte and time (seconds, local clock).
  int8_t Direction = 0;
  int64_t QuoteTime = 0;
};

class TProducts : public TCollectionOf<TProductItem> {
 public:
  const char* ClassName() const override { return "TProducts"; }

  bool Find(const std::string& Symbol, TProductItem*& Item) const;
  TProductItem* FindItem(const std::string& Symbol) const;
  // The first product whose symbol matches a tick's (its first 8 characters), under the lock.
  TProductItem* FindByTick(const TTick& Tick) const;
  std::string SymbolName(const std::string& Symbol) const;
  double Lots(const std::string& Symbol, double Amount) const;
  double GetSymbolUSDPrice(const std::string& Symbol) const;
  double GetCrossSymbolMUSDPrice(const std::string& Symbol) const;
  void UpdateTick(const TTick& Tick, bool& Changed) override;

  int64_t LastQuoteTime = 0;  // seconds, local clock, of the last quote for any product
};
