// The most recent ticks of one symbol.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "Public/Serializer.h"
#include "client/model/UTick.h"

class TSymbolTicks : public TCollectionItemEx {
 public:
  const char* ClassName() const override { return "TSymbolTicks"; }
  const TPropTable* PropTable() const override;

  // Decimals of a price unit: 0.0001 gives 4, 0.01 gives 2, 1 gives 0; no unit gives 0.
  static int32_t DigitOfUnit(double dUnit);

  // Appends a copy; beyond MaxTicks (when above 0) the oldest is dropped.
  void AddTick(const TTick& Tick);
  // The newest tick; false when there is none, Tick then unchanged.
  bool LastTick(TTick& Tick) const;
  // Index 0 is the oldest tick held.
  bool TickAt(int Index, TTick& Tick) const;
  int Count() const;
  void Clear();

  std::string Symbol;
  std::string DSymbol;
  int32_t Pips = 0;
  double dUnit = 0;
  int32_t Digit = 0;
  int32_t MaxTicks = 0;

 private:
  std::deque<TTick> Ticks_;
};
