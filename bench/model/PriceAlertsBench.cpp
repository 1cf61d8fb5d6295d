// The price alerts' check at every quote: the full list of alerts spread over thirty products,
// quotes that move about without reaching a level, as most quotes do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/model/UPriceAlerts.h"

namespace {

const char* const kSymbols[] = {
    "EURUSD", "USDJPY", "GBPUSD", "USDCHF", "AUDUSD", "USDCAD", "NZDUSD", "EURJPY", "EURGBP", "EURCHF",
    "GBPJPY", "GBPCHF", "AUDJPY", "CHFJPY", "EURAUD", "EURCAD", "AUDNZD", "CADJPY", "NZDJPY", "GBPAUD",
    "XAUUSD", "XAGUSD", "USDHKD", "USDSGD", "USDCNH", "EURNZD", "GBPCAD", "AUDCAD", "AUDCHF", "CADCHF"};
constexpr int kProducts = int(std::size(kSymbols));

TTick Quote(const char* Symbol, double Bid) {
  TTick Tick{};
  std::memcpy(Tick.Symbol, Symbol, std::min(std::strlen(Symbol), sizeof Tick.Symbol));
  Tick.Bid = Bid;
  Tick.Ask = Bid + 0.0002;
  return Tick;
}

// Arg: the number of alerts, spread evenly over the products, levels far from the quotes.
void PriceAlertsAtEveryQuote(benchmark::State& State) {
  TPriceAlerts Alerts;
  for (int I = 0; I < State.range(0); ++I) {
    TPriceAlert Alert;
    Alert.Symbol = kSymbols[I % kProducts];
    Alert.When = I % 2 ? TPriceAlert::AtOrAbove : TPriceAlert::AtOrBelow;
    Alert.Price = I % 2 ? 10.0 : 0.1;
    Alerts.Add(Alert);
  }
  std::vector<TTick> Quotes;
  for (int I = 0; I < 1000; ++I) Quotes.push_back(Quote(kSymbols[I % kProducts], 1 + (I % 7) * 0.0001));
  size_t Next = 0;
  size_t Fired = 0;
  for (auto _ : State) {
    Fired += Alerts.ApplyTick(Quotes[Next]).size();
    Next = (Next + 1) % Quotes.size();
  }
  benchmark::DoNotOptimize(Fired);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(PriceAlertsAtEveryQuote)->Arg(0)->Arg(30)->Arg(int(TPriceAlerts::kMaxAlerts));

}  // namespace
