// The quote path without widgets: frames of 45-byte ticks through the store into the product
// list, the open positions, the pending orders and one more observer.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <cstring>
#include <string>
#include <vector>

#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"

namespace {

constexpr int kProducts = 30;
constexpr int kPositions = 100;
constexpr int kPendingOrders = 50;

// Thirty symbols as a dealer lists them: many share their first letters.
const char* const kSymbols[kProducts] = {
    "EURUSD", "USDJPY", "GBPUSD", "USDCHF", "AUDUSD", "USDCAD", "NZDUSD", "EURJPY", "EURGBP", "EURCHF",
    "GBPJPY", "GBPCHF", "AUDJPY", "CHFJPY", "EURAUD", "EURCAD", "AUDNZD", "CADJPY", "NZDJPY", "GBPAUD",
    "XAUUSD", "XAGUSD", "USDHKD", "USDSGD", "USDCNH", "EURNZD", "GBPCAD", "AUDCAD", "AUDCHF", "CADCHF"};

std::string SymbolOf(int i) { return kSymbols[i]; }

void QuotePath(benchmark::State& state) {
  int argc = 1;
  char name[] = "bench_model";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  TProducts products;
  TCustBills positions(false), pending(true);
  positions.Products = pending.Products = &products;
  TTickContainer store;
  for (int i = 0; i < kProducts; ++i) {
    TProductItem& p = *products.AddItem();
    p.Symbol = SymbolOf(i);
    // Dollar-quoted, dollar-based and crosses, converted through EURUSD and USDJPY.
    p.itype = SymbolOf(i).ends_with("USD") ? 1 : SymbolOf(i).starts_with("USD") ? 2 : 3;
    p.Digit = 4;
    p.dUnit = 0.0001;
    p.RefSymbol = "USDJPY";
    p.CurrRefSymbol = "EURUSD";
    store.FindOrAddSymbol(p.Symbol, p.Symbol, p.dUnit, 2);
  }
  auto addBills = [](TCustBills& list, int count, int stateCode) {
    for (int i = 0; i < count; ++i) {
      TCustBillItem& b = *list.AddItem();
      b.BillId = "B" + std::to_string(stateCode * 1000 + i);
      b.Symbol = SymbolOf(i % kProducts);
      b.itype = i % 2;
      b.Amount = 100000;
      b.dUnit = 0.0001;
      b.OpenPrice = 1.2;
      b.State = stateCode;
    }
  };
  addBills(positions, kPositions, 1);
  addBills(pending, kPendingOrders, 2);
  TTickUpdateObserver window;
  window.OnTickUpdate = [](TTickUpdateObserver*, const TTick&) {};
  store.AddObserver(&products);
  store.AddObserver(&positions);
  store.AddObserver(&pending);
  store.AddObserver(&window);

  QTcpServer closed;  // a port nobody listens on: the store is active without a feed
  closed.listen(QHostAddress::LocalHost, 0);
  store.Endpoint.Host = "127.0.0.1";
  store.Endpoint.Port = closed.serverPort();
  closed.close();
  store.SetActive(true);

  // One frame holds one tick for every product, as a busy feed sends them.
  std::vector<TTick> ticks(kProducts);
  for (int i = 0; i < kProducts; ++i) {
    SetTickSymbol(ticks[size_t(i)], SymbolOf(i));
    ticks[size_t(i)].Bid = 1.2 + i * 0.001;
    ticks[size_t(i)].Ask = ticks[size_t(i)].Bid + 0.0002;
  }
  std::string payload(reinterpret_cast<const char*>(ticks.data()), ticks.size() * sizeof(TTick));
  const auto* bytes = reinterpret_cast<const uint8_t*>(payload.data());
  int round = 0;
  for (auto _ : state) {
    // Move the prices so the rounding and revaluation see fresh values.
    const double step = (++round % 7) * 0.00001;
    for (int i = 0; i < kProducts; ++i) {
      const double bid = 1.2 + i * 0.001 + step;
      std::memcpy(payload.data() + i * sizeof(TTick) + 8, &bid, sizeof bid);
    }
    store.OnIPClientRecvDataX(TTickContainer::kTickCode, bytes, int64_t(payload.size()));
    benchmark::DoNotOptimize(positions.Items(0)->MTMpl);
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
  store.SetActive(false);
}

}  // namespace

BENCHMARK(QuotePath);
