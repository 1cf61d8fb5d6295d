// What one quote costs the desk's views: the quote grid's row and the position grid's live
// cells, written into their models (painting is left to the event loop and not measured).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "client/desk/grids/UQVOrderGridS.h"
#include "client/desk/quotes/UQVRateGrid.h"
#include "client/model/UCustBills.h"
#include "client/model/UProducts.h"

namespace {

// The application is static, so every benchmark in the program uses one instance.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_desk";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// The products are SYM0 to SYM(Count-1), with a unit of 0.00001 to match their five digits.
void FillProducts(TProducts& Products, int Count) {
  for (int i = 0; i < Count; ++i) {
    TProductItem& p = *Products.AddItem();
    p.Symbol = "SYM" + std::to_string(i);
    p.sName = p.Symbol;
    p.Digit = 5;
    p.dUnit = 0.00001;
    p.State = 1;
    p.DAmount = 100000;
    p.Rate = 1;
  }
}

TTick Tick(const std::string& Symbol, double Bid, int8_t Direction) {
  TTick t{};
  SetTickSymbol(t, Symbol);
  t.Bid = Bid;
  // The ask sits a fixed 0.0002, which is 20 units at five digits, above the bid.
  t.Ask = Bid + 0.0002;
  t.Direction = Direction;
  return t;
}

void BM_RateGridTick(benchmark::State& State) {
  App();
  TProducts products;
  FillProducts(products, int(State.range(0)));
  TQVRateGrid grid;
  grid.ApplyLook();
  grid.SetProducts(&products);
  // This is the last row's product, for example SYM59 with 60 products.
  const std::string last = "SYM" + std::to_string(State.range(0) - 1);
  double bid = 1.1;
  int8_t direction = 1;
  for (auto _ : State) {
    // The direction flips on every pass, so the bid swings 1.10001, 1.1, 1.10001, and the
    // direction flag alternates with it.
    bid += 0.00001 * direction;
    direction = int8_t(-direction);
    grid.ApplyTick(Tick(last, bid, direction));
  }
}
BENCHMARK(BM_RateGridTick)->Arg(10)->Arg(60);

// The same quotes with every column the trader may add shown: spread, high, low, change, time.
void BM_RateGridTickAllColumns(benchmark::State& State) {
  App();
  TProducts products;
  FillProducts(products, int(State.range(0)));
  TQVRateGrid grid;
  grid.ApplyLook();
  grid.SetProducts(&products);
  // Every column from kFirstOptional up to kColumns - 1 is shown.
  for (int c = TQVRateGrid::kFirstOptional; c < TQVRateGrid::kColumns; ++c) grid.SetColumnShown(c, true);
  const std::string last = "SYM" + std::to_string(State.range(0) - 1);
  double bid = 1.1;
  int8_t direction = 1;
  int32_t time = 1'700'000'000;
  for (auto _ : State) {
    bid += 0.00001 * direction;
    direction = int8_t(-direction);
    TTick tick = Tick(last, bid, direction);
    // The time goes up by one each tick, so the time column changes each time too.
    tick.Time = ++time;
    grid.ApplyTick(tick);
  }
}
BENCHMARK(BM_RateGridTickAllColumns)->Arg(10)->Arg(60);

void BM_PositionGridTick(benchmark::State& State) {
  App();
  TProducts products;
  FillProducts(products, 10);
  TCustBills bills(false);
  bills.Products = &products;
  // i % 10 spreads the bills over the ten products and i % 2 alternates itype. With 200 bills,
  // each SYM0 tick reaches 20 of them; with 10 bills it reaches one.
  for (int i = 0; i < State.range(0); ++i) {
    TCustBillItem& b = *bills.AddItem();
    b.BillId = std::to_string(1000 + i);
    b.Symbol = "SYM" + std::to_string(i % 10);
    b.itype = i % 2;
    b.Amount = 100000;
    b.OpenPrice = 1.1;
    b.dUnit = 0.00001;
  }
  TQVOrderGridS grid;
  grid.Products = &products;
  grid.SetBills(&bills);
  double bid = 1.1;
  for (auto _ : State) {
    // The bid only rises, so every tick carries a new price for SYM0.
    bid += 0.00001;
    const TTick tick = Tick("SYM0", bid, 1);
    bool changed = false;
    products.UpdateTick(tick, changed);
    bills.UpdateTick(tick, changed);
    grid.ApplyTick(tick);
  }
}
// The argument is the bill count; there are always ten products.
BENCHMARK(BM_PositionGridTick)->Arg(10)->Arg(200);

}  // namespace
