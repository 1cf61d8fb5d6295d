/*
 * Keeps the alerts in a vector plus a symbol index of positions into it, so a quote is tested only
 * against its own product's alerts. Add appends and indexes the new position directly. Replace,
 * Remove and Assign change the vector and then rebuild the whole index, because a removal shifts
 * every later position.
 */
#include "client/model/UPriceAlerts.h"

namespace {

// Folds only ASCII letters: "eurusd" and "EurUsd" both give "EURUSD", and any other byte is kept
// as it is.
std::string SymbolKey(std::string_view Symbol) {
  std::string Key(Symbol);
  for (char& C : Key)
    if (C >= 'a' && C <= 'z') C = char(C - 'a' + 'A');
  return Key;
}

}  // namespace

bool TPriceAlert::Reached(double BidPrice, double AskPrice) const {
  const double Quote = Side == Bid ? BidPrice : AskPrice;
  // Written as a negated test so that NaN and negative quotes are rejected as well as 0.
  if (!(Quote > 0)) return false;
  return When == AtOrAbove ? Quote >= Price : Quote <= Price;
}

bool TPriceAlerts::Add(const TPriceAlert& Alert) {
  if (Items_.size() >= kMaxAlerts) return false;
  Items_.push_back(Alert);
  // After push_back the new alert's position is size − 1.
  BySymbol_[SymbolKey(Alert.Symbol)].push_back(Items_.size() - 1);
  return true;
}

void TPriceAlerts::Replace(size_t Index, const TPriceAlert& Alert) {
  if (Index >= Items_.size()) return;
  Items_[Index] = Alert;
  // A full rebuild, because the new alert's symbol may differ from the old one's.
  Reindex();
}

void TPriceAlerts::Remove(size_t Index) {
  if (Index >= Items_.size()) return;
  Items_.erase(Items_.begin() + std::ptrdiff_t(Index));
  Reindex();
}

void TPriceAlerts::Assign(std::vector<TPriceAlert> Items) {
  // Alerts beyond the 500th are dropped from the end.
  if (Items.size() > kMaxAlerts) Items.resize(kMaxAlerts);
  Items_ = std::move(Items);
  Reindex();
}

void TPriceAlerts::Reindex() {
  BySymbol_.clear();
  for (size_t I = 0; I < Items_.size(); ++I) BySymbol_[SymbolKey(Items_[I].Symbol)].push_back(I);
}

std::vector<size_t> TPriceAlerts::ApplyTick(const TTick& Tick) {
  std::vector<size_t> Fired;
  if (BySymbol_.empty()) return Fired;
  const auto Found = BySymbol_.find(SymbolKey(TickSymbol(Tick)));
  if (Found == BySymbol_.end()) return Fired;
  for (const size_t I : Found->second) {
    TPriceAlert& Alert = Items_[I];
    const bool Reached = Alert.Reached(Tick.Bid, Tick.Ask);
    if (Alert.Armed && Reached) {
      Alert.Armed = false;
      Fired.push_back(I);
    } else if (!Alert.Armed && Alert.Repeat && !Reached && (Alert.Side == TPriceAlert::Bid ? Tick.Bid : Tick.Ask) > 0) {
      Alert.Armed = true;
    }
  }
  return Fired;
}
