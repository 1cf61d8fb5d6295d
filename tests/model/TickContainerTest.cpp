/*
 * Tests the tick store. It takes raw frames of TTick structs, keeps a short history for each
 * registered symbol, and passes each accepted tick to its observers in registration order. The
 * fixture registers two symbols and activates the store, and Receive sends a packed frame under
 * code 401. The tests cover how frames are cut into ticks, the price checks, the 30-tick history,
 * the client-side time stamp, an observer that throws, deactivation in mid-frame, and products
 * updating before positions. LogLinesWith reads the debug log to confirm that a drop or an
 * exception was logged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "client/model/UTickContainer.h"
#include "client/model/UTickUpdateObserver.h"

namespace {

// The structs' memory is copied as is, so the frame has the exact layout the store reads back.
// memcpy is skipped for an empty vector, whose data() may be null.
std::string Payload(const std::vector<TTick>& ticks) {
  std::string bytes(ticks.size() * sizeof(TTick), '\0');
  if (!ticks.empty()) std::memcpy(bytes.data(), ticks.data(), bytes.size());
  return bytes;
}

// Counts matches rather than lines, resuming one character past each match. The log keeps entries
// from earlier tests, so callers compare the count before and after an action.
int LogLinesWith(const std::string& text) {
  std::ifstream in(DebugLogFileName());
  std::stringstream all;
  all << in.rdbuf();
  const std::string s = all.str();
  int n = 0;
  for (size_t pos = s.find(text); pos != std::string::npos; pos = s.find(text, pos + 1)) ++n;
  return n;
}

// Records what reached it, in order, across all recorders.
struct Recorder : TCollectionEx {
  // Logs "name:symbol@bid", with the bid formatted by std::to_string to six decimals. When Throws
  // is set, it throws only after logging, so the log still proves it was called. ClassName changes
  // with Throws so that the store's exception log names TThrowingObserver.
  Recorder(std::vector<std::string>& Log, std::string Name, bool Throws = false)
      : log(Log), name(std::move(Name)), throws(Throws) {}
  const char* ClassName() const override { return throws ? "TThrowingObserver" : "TRecorder"; }
  void UpdateTick(const TTick& Tick, bool&) override {
    log.push_back(name + ":" + std::string(TickSymbol(Tick)) + "@" + std::to_string(Tick.Bid));
    if (throws) throw std::runtime_error("observer failed");
  }
  // The recorder holds no items, so it never creates one.
  std::unique_ptr<TCollectionItemEx> NewItem() const override { return nullptr; }
  std::vector<std::string>& log;
  std::string name;
  bool throws;
};

struct StoreFixture : ::testing::Test {
  StoreFixture() {
    // As ExistingSymbolKeepsItsSettings shows, the fourth argument becomes Pips, and the digit
    // count is derived from the unit: 0.0001 gives 4.
    store.FindOrAddSymbol("EURUSD", "EURUSD.d", 0.0001, 2);
    store.FindOrAddSymbol("USDJPY", "USDJPY.d", 0.01, 3);
    // The store must be active to deliver anything; StoppingMidFrameDropsTheRestOfIt shows frames
    // ignored once it is inactive. The destructor deactivates it again.
    store.SetActive(true);
  }
  ~StoreFixture() override { store.SetActive(false); }
  void Receive(const std::vector<TTick>& ticks, int code = 401) {
    const std::string bytes = Payload(ticks);
    store.OnIPClientRecvDataX(code, reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
  }
  int TicksOf(const char* symbol) {
    TSymbolTicks* entry = nullptr;
    // -1 marks a symbol that is not registered, as distinct from a registered one with 0 ticks.
    return store.FindSymbol(symbol, entry) ? entry->Count() : -1;
  }
  TTickContainer store;
  std::vector<std::string> log;
};

TEST_F(StoreFixture, PayloadIsCutIntoWholeTicks) {
  Recorder rec(log, "r");
  store.AddObserver(&rec);
  // The lower-case "usdjpy" still matches USDJPY. Observers get the tick as sent, so the log shows
  // the lower-case symbol.
  Receive({MakeTick("EURUSD", 1.1, 1.2), MakeTick("usdjpy", 150, 150.03)});
  EXPECT_EQ(log, (std::vector<std::string>{"r:EURUSD@1.100000", "r:usdjpy@150.000000"}));
  EXPECT_EQ(TicksOf("USDJPY"), 1) << "letter case does not matter";

  const int failedBefore = LogLinesWith("TTickContainer.OnIPClientRecvDataX  Failed");
  // One extra byte makes the length no multiple of sizeof(TTick). The whole frame is refused and
  // logged once, and none of its ticks is delivered.
  std::string odd = Payload({MakeTick("EURUSD", 1.3, 1.4)}) + "x";
  store.OnIPClientRecvDataX(401, reinterpret_cast<const uint8_t*>(odd.data()), int64_t(odd.size()));
  EXPECT_EQ(LogLinesWith("TTickContainer.OnIPClientRecvDataX  Failed"), failedBefore + 1);

  Receive({MakeTick("EURUSD", 1.3, 1.4)}, 402);
  store.OnIPClientRecvDataX(401, nullptr, 0);
  EXPECT_EQ(log.size(), 2u) << "odd length, other code and empty payload deliver nothing";
  EXPECT_EQ(TicksOf("EURUSD"), 1);
}

TEST_F(StoreFixture, DropsZeroBidAndUnknownSymbols) {
  Recorder rec(log, "r");
  store.AddObserver(&rec);
  // A zero bid is dropped, and GBPUSD is dropped because it was never registered.
  Receive({MakeTick("EURUSD", 0, 1.2), MakeTick("GBPUSD", 1.3, 1.4)});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(TicksOf("EURUSD"), 0);
}

TEST_F(StoreFixture, DropsAndLogsTicksWithoutAUsablePrice) {
  Recorder rec(log, "r");
  store.AddObserver(&rec);
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    double bid, ask, high, low;
  } cases[] = {{"NaN bid", NaN, 1.2, 1.2, 1.1},   {"infinite ask", 1.1, Inf, 1.2, 1.1},
               {"negative bid", -1.1, 1.2, 1.2, 1.1}, {"zero ask", 1.1, 0, 1.2, 1.1},
               {"NaN high", 1.1, 1.2, NaN, 1.1},  {"infinite low", 1.1, 1.2, 1.2, -Inf},
               {"negative low", 1.1, 1.2, 1.2, -1}};
  // Each case spoils exactly one of bid, ask, high or low with NaN, an infinity, zero or a
  // negative number. Each must be dropped, stored nowhere, and logged exactly once.
  for (const auto& c : cases) {
    TTick tick = MakeTick("EURUSD", c.bid, c.ask);
    tick.High = c.high;
    tick.Low = c.low;
    const int loggedBefore = LogLinesWith("TTickContainer: tick of EURUSD dropped");
    Receive({tick});
    EXPECT_TRUE(log.empty()) << c.name;
    EXPECT_EQ(LogLinesWith("TTickContainer: tick of EURUSD dropped"), loggedBefore + 1) << c.name;
  }
  EXPECT_EQ(TicksOf("EURUSD"), 0);
  // After all the refusals, a sound tick still reaches the observer.
  Receive({MakeTick("EURUSD", 1.1, 1.2)});
  EXPECT_EQ(log.size(), 1u) << "a sound tick still passes";
}

TEST_F(StoreFixture, KeepsTheLatestThirtyTicks) {
  std::vector<TTick> ticks;
  // Bids 1 through 31 arrive in one frame. With room for 30, the oldest tick (bid 1) is discarded,
  // so index 0 holds bid 2 and the last tick holds bid 31.
  for (int i = 1; i <= 31; ++i) ticks.push_back(MakeTick("EURUSD", i, i + 0.5));
  Receive(ticks);
  TSymbolTicks* entry = nullptr;
  ASSERT_TRUE(store.FindSymbol("EURUSD", entry));
  ASSERT_EQ(entry->Count(), 30);
  TTick first{}, last{};
  ASSERT_TRUE(entry->TickAt(0, first));
  ASSERT_TRUE(entry->LastTick(last));
  EXPECT_EQ(first.Bid, 2);
  EXPECT_EQ(last.Bid, 31);
}

TEST_F(StoreFixture, TicksCarryTheClientClock) {
  TTick a = MakeTick("EURUSD", 1.1, 1.2);
  TTick b = MakeTick("EURUSD", 1.2, 1.3);
  // The times sent, 1000 and 2000, are replaced by the client clock on arrival, so both stored
  // times lie between before and after. If the clock did not advance during receipt, they are
  // equal.
  a.Time = 1000;
  b.Time = 2000;
  const int64_t before = UnixNow();
  Receive({a, b});
  const int64_t after = UnixNow();
  TSymbolTicks* entry = nullptr;
  ASSERT_TRUE(store.FindSymbol("EURUSD", entry));
  TTick first{}, second{};
  ASSERT_TRUE(entry->TickAt(0, first));
  ASSERT_TRUE(entry->TickAt(1, second));
  EXPECT_GE(first.Time, before);
  EXPECT_LE(second.Time, after);
  if (before == after) {
    EXPECT_EQ(first.Time, second.Time);
  }
}

TEST_F(StoreFixture, GetLastTick) {
  // A registered symbol with no ticks yet returns true and leaves the caller's tick untouched. An
  // unregistered symbol returns false.
  TTick out = MakeTick("SENTINEL", 7, 7);
  EXPECT_TRUE(store.GetLastTick("EURUSD", out));
  EXPECT_EQ(out.Bid, 7) << "no tick yet: the caller's value stays";
  EXPECT_FALSE(store.GetLastTick("GBPUSD", out));
  // MakeTick's fourth argument sets Direction, as the check below shows, and the lookup ignores
  // letter case.
  Receive({MakeTick("EURUSD", 1.25, 1.26, 1)});
  EXPECT_TRUE(store.GetLastTick("eurusd", out));
  EXPECT_EQ(out.Bid, 1.25);
  EXPECT_EQ(out.Direction, 1);
}

TEST_F(StoreFixture, ExistingSymbolKeepsItsSettings) {
  // Adding an existing symbol in any letter case returns the existing entry unchanged. The new
  // name, unit and pips are ignored, and no third symbol is added.
  TSymbolTicks* again = store.FindOrAddSymbol("eurusd", "other", 0.01, 9);
  EXPECT_EQ(again->Symbol, "EURUSD");
  EXPECT_EQ(again->dUnit, 0.0001);
  EXPECT_EQ(again->Digit, 4);
  EXPECT_EQ(again->Pips, 2);
  EXPECT_EQ(again->MaxTicks, 30);
  EXPECT_EQ(store.Count(), 2);
}

TEST(SymbolTicks, DigitOfUnit) {
  struct Case {
    double unit;
    int expected;
  } cases[] = {{0, 0}, {1, 0}, {0.1, 1}, {0.01, 2}, {0.001, 3}, {0.0001, 4}, {0.00001, 4}, {5, 0}};
  // Decimal places of the unit, capped at 4: 0.00001 gives 4, and 0 or any unit of 1 or more gives
  // 0.
  for (const Case& c : cases) EXPECT_EQ(TSymbolTicks::DigitOfUnit(c.unit), c.expected) << c.unit;
}

TEST_F(StoreFixture, ThrowingObserverDoesNotStopTheOthers) {
  Recorder first(log, "a"), thrower(log, "b", true), last(log, "c");
  store.AddObserver(&first);
  store.AddObserver(&thrower);
  store.AddObserver(&last);
  // Registering the same observer again leaves it in the list once, so "a" appears once in the
  // log.
  store.AddObserver(&first);  // no duplicates
  const int before = LogLinesWith("!!! Except TTickContainer.DoUpdateTick  TThrowingObserver");
  Receive({MakeTick("EURUSD", 1.1, 1.2)});
  // The thrower's exception is caught and logged with its class name, and "c" still receives the
  // tick after it.
  EXPECT_EQ(log, (std::vector<std::string>{"a:EURUSD@1.100000", "b:EURUSD@1.100000", "c:EURUSD@1.100000"}));
  EXPECT_EQ(LogLinesWith("!!! Except TTickContainer.DoUpdateTick  TThrowingObserver"), before + 1);

  // After removal, only a and c are called, still in registration order.
  store.RemoveObserver(&thrower);
  log.clear();
  Receive({MakeTick("EURUSD", 1.2, 1.3)});
  EXPECT_EQ(log, (std::vector<std::string>{"a:EURUSD@1.200000", "c:EURUSD@1.200000"}));
}

TEST_F(StoreFixture, StoppingMidFrameDropsTheRestOfIt) {
  Recorder rec(log, "r");
  TTickUpdateObserver stopper;
  // Deactivating the store from inside an observer ends delivery at once. Observers after the
  // stopper miss that tick, and the frame's remaining ticks are neither stored nor delivered.
  // Later frames are ignored while the store stays inactive.
  stopper.OnTickUpdate = [&](TTickUpdateObserver*, const TTick&) { store.SetActive(false); };
  Recorder after(log, "after");
  store.AddObserver(&rec);
  store.AddObserver(&stopper);
  store.AddObserver(&after);
  Receive({MakeTick("EURUSD", 1.1, 1.2), MakeTick("EURUSD", 1.3, 1.4)});
  EXPECT_EQ(log, (std::vector<std::string>{"r:EURUSD@1.100000"}));
  EXPECT_EQ(TicksOf("EURUSD"), 1);
  Receive({MakeTick("EURUSD", 1.5, 1.6)});
  EXPECT_EQ(log.size(), 1u);
}

// Observers run in registration order: the product list first, so the positions see the
// tick's prices.
TEST_F(StoreFixture, PositionsSeeTheProductPricesOfTheSameTick) {
  TProducts products;
  // The bill below is opened at 1.2000. The tick's bid, 1.2050, is 0.0050 above that, which the
  // window must see as 50 pips. It can see that only if positions have already taken the product's
  // new prices.
  AddProduct(products, "EURUSD", 1).Rate = 1;
  TCustBills positions(false);
  positions.Products = &products;
  TCustBillItem& bill = AddBill(positions, "B1", "EURUSD", 1, 1.2000);
  TTickUpdateObserver window;
  double seenPips = 0;
  // The callback receives the observer that fired it, here the window itself.
  window.OnTickUpdate = [&](TTickUpdateObserver* sender, const TTick&) {
    EXPECT_EQ(sender, &window);
    seenPips = bill.pips;
  };
  // Registration order is delivery order, so products must be added before positions.
  store.AddObserver(&products);
  store.AddObserver(&positions);
  store.AddObserver(&window);
  Receive({MakeTick("EURUSD", 1.2050, 1.2052)});
  EXPECT_EQ(products.Items(0)->Bid, 1.2050);
  EXPECT_EQ(bill.ClosePrice, 1.2050);
  EXPECT_EQ(seenPips, 50);
}

}  // namespace
