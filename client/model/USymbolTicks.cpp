/*
 * Stores one symbol's quote settings and a bounded history of its latest ticks in a deque, with
 * index 0 the oldest. Only the five settings fields pass through the serializer's property table;
 * MaxTicks and the ticks are kept in memory only.
 */
#include "client/model/USymbolTicks.h"

#include "Public/ToolsUtils.h"

const TPropTable* TSymbolTicks::PropTable() const {
  using T = TSymbolTicks;
  static const TPropTable table({
      prop::Str("Symbol", &T::Symbol),
      prop::Str("DSymbol", &T::DSymbol),
      prop::Int("Pips", &T::Pips),
      prop::Double("dUnit", &T::dUnit),
      prop::Int("Digit", &T::Digit),
  });
  return &table;
}

// A symbol registered without a unit shows whole numbers rather than four decimals.
int32_t TSymbolTicks::DigitOfUnit(double dUnit) { return dUnit == 0 ? 0 : DigitsOfUnit(dUnit); }

void TSymbolTicks::AddTick(const TTick& Tick) {
  Ticks_.push_back(Tick);
  // With MaxTicks 30, the 31st tick drops the oldest so 30 remain; MaxTicks 0 or below keeps every
  // tick.
  if (MaxTicks > 0 && Ticks_.size() > size_t(MaxTicks)) Ticks_.pop_front();
}

bool TSymbolTicks::LastTick(TTick& Tick) const {
  if (Ticks_.empty()) return false;
  Tick = Ticks_.back();
  return true;
}

bool TSymbolTicks::TickAt(int Index, TTick& Tick) const {
  if (Index < 0 || size_t(Index) >= Ticks_.size()) return false;
  Tick = Ticks_[size_t(Index)];
  return true;
}

int TSymbolTicks::Count() const {
  return int(Ticks_.size());
}

void TSymbolTicks::Clear() {
  Ticks_.clear();
}
