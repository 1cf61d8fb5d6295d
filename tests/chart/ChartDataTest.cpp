// Bars from the history reply and from live ticks, for every period.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "client/chart/UChartDataContainer.h"
#include "client/model/UTick.h"

namespace {

// Seconds in a minute, an hour and a day, used to place bars and ticks relative to the fixed
// instants below.
constexpr uint32_t Min = 60, Hour = 3600, Day = 86400;
constexpr uint32_t Sat0309 = 1709942400;  // Saturday 2024-03-09 00:00
constexpr uint32_t Sun0303 = 1709424000;  // Sunday 2024-03-03 00:00
constexpr uint32_t Feb01 = 1706745600;    // 2024-02-01 00:00

// One bar as this test encodes it. Its fields are written in a different order from their
// declaration.
struct TRecord {
  uint32_t Time;
  double Open, Low, High, Close;
};

// Builds a reply from the bytes of the request header for this symbol and period, then 44-byte
// records. Each record holds a 4-byte time, then open, low, high, close and an extra value as
// 8-byte doubles in host byte order. The extra value is always 7, which GetBar(1)->Extra confirms.
std::string ReplyBody(const std::string& DSymbol, int32_t Period, const std::vector<TRecord>& Records) {
  const THistoryRequest Header = MakeHistoryRequest(DSymbol, Period, 4, 8);
  std::string Body(reinterpret_cast<const char*>(Header.data()), Header.size());
  for (const TRecord& R : Records) {
    char Rec[44];
    const double Extra = 7;
    std::memcpy(Rec, &R.Time, 4);
    std::memcpy(Rec + 4, &R.Open, 8);
    std::memcpy(Rec + 12, &R.Low, 8);
    std::memcpy(Rec + 20, &R.High, 8);
    std::memcpy(Rec + 28, &R.Close, 8);
    std::memcpy(Rec + 36, &Extra, 8);
    Body.append(Rec, 44);
  }
  return Body;
}

// Adapts a string to ReadReply's byte-pointer interface.
void Load(TChartDataContainer& Store, const std::string& Body) {
  Store.ReadReply(reinterpret_cast<const uint8_t*>(Body.data()), Body.size());
}

int LogLinesWith(const std::string& Text) {
  std::ifstream In(DebugLogFileName());
  std::stringstream All;
  All << In.rdbuf();
  const std::string S = All.str();
  int N = 0;
  // Counts occurrences anywhere in the whole log file, resuming one byte past each match. Tests
  // compare the count before and after a call, so earlier log content does not matter.
  for (size_t Pos = S.find(Text); Pos != std::string::npos; Pos = S.find(Text, Pos + 1)) ++N;
  return N;
}

TTick Tick(const char* Symbol, uint32_t Time, double Bid) {
  TTick T{};
  SetTickSymbol(T, Symbol);
  T.Bid = Bid;
  // Ask is always Bid + 0.0002, so a bid of 1.125 must arrive as an ask of 1.1252.
  T.Ask = Bid + 0.0002;
  T.Time = int32_t(Time);
  return T;
}

}  // namespace

TEST(ChartData, TicksExtendOrStartBarsForEveryPeriod) {
  struct Case {
    int32_t Period;
    uint32_t BarTime, TickTime;
    bool Same;
    uint32_t NewBarTime;  // when not Same
  };
  // Ten o'clock on the Saturday, aligned to every period up to 60 minutes.
  const uint32_t T10 = Sat0309 + 10 * Hour;
  // Periods are in minutes, and a new bar starts at the tick time rounded down to the period.
  // Weeks start on Sunday and months are calendar months, which gives February 2024 its 29 days. A
  // tick older than the last bar still appends its own bar. Period 0 always opens a bar at the
  // tick's own time.
  const Case Cases[] = {
      {1, T10, T10 + 59, true, 0},
      {1, T10, T10 + Min, false, T10 + Min},
      {5, T10, T10 + 4 * Min + 59, true, 0},
      {5, T10, T10 + 5 * Min, false, T10 + 5 * Min},
      {15, T10, T10 + 14 * Min + 59, true, 0},
      {15, T10, T10 + 15 * Min, false, T10 + 15 * Min},  // exactly on the boundary
      {15, T10, T10 + 22 * Min, false, T10 + 15 * Min},
      {30, T10, T10 + 29 * Min, true, 0},
      {30, T10, T10 + 31 * Min, false, T10 + 30 * Min},
      {60, T10, T10 + 59 * Min, true, 0},
      {60, T10, T10 + Hour + 5, false, T10 + Hour},
      {240, Sat0309, Sat0309 + 3 * Hour + 59 * Min, true, 0},
      {240, Sat0309, Sat0309 + 4 * Hour, false, Sat0309 + 4 * Hour},
      {240, Sat0309, Sat0309 + 23 * Hour, false, Sat0309 + 20 * Hour},
      {1440, Sat0309, Sat0309 + Day - 1, true, 0},
      {1440, Sat0309, Sat0309 + Day, false, Sat0309 + Day},
      {1440, Sat0309, Sat0309 - 12 * Hour, false, Sat0309 - Day},  // older than the last bar
      {10080, Sun0303, Sat0309 + Day - Min, true, 0},                // Saturday 23:59
      {10080, Sun0303, Sat0309 + Day, false, Sat0309 + Day},         // Sunday 00:00
      {43200, Feb01, Feb01 + 29 * Day - 1, true, 0},                 // 29 February 23:59:59
      {43200, Feb01, Feb01 + 29 * Day, false, Feb01 + 29 * Day},     // 1 March
      {0, T10, T10, false, T10},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE("period " + std::to_string(C.Period) + " tick " + std::to_string(C.TickTime));
    TChartDataContainer Store;
    Store.Symbol = "EURUSD";
    Store.SetRequest(MakeHistoryRequest("EURUSD", C.Period, 4, 8));
    Load(Store, ReplyBody("EURUSD", C.Period, {{C.BarTime, 1.1, 1.09, 1.12, 1.11}}));
    ASSERT_EQ(Store.Count(), 1);
    int Events = 0;
    bool WasNew = false;
    QObject::connect(&Store, &TChartDataContainer::OnBarTick,
                     [&](const TTick&, bool IsNew, const TChartData&) { ++Events, WasNew = IsNew; });
    // The lower-case symbol still matches the store's "EURUSD".
    Store.ApplyTick(Tick("eurusd", C.TickTime, 1.125));
    EXPECT_EQ(Events, 1);
    EXPECT_EQ(WasNew, !C.Same);
    const TChartData& Last = *Store.LastBar();
    // An extended bar keeps its open and low and raises its high to the bid. A new bar takes the
    // bid for open, low and close.
    if (C.Same) {
      ASSERT_EQ(Store.Count(), 1);
      EXPECT_EQ(Last.Time, C.BarTime);
      EXPECT_EQ(Last.Open, 1.1);
      EXPECT_EQ(Last.High, 1.125);
      EXPECT_EQ(Last.Low, 1.09);
    } else {
      ASSERT_EQ(Store.Count(), 2);
      EXPECT_EQ(Last.Time, C.NewBarTime);
      EXPECT_EQ(Last.Open, 1.125);
      EXPECT_EQ(Last.Low, 1.125);
    }
    EXPECT_EQ(Last.Close, 1.125);
    EXPECT_EQ(Last.Ask, 1.1252);
  }
}

TEST(ChartData, RepliesLoadOnlyWhatTheyShouldBe) {
  const uint32_t Now = uint32_t(UnixNow());
  // One day before the five-year cut-off that FiveYearsBefore computes, so the reply drops this
  // bar.
  const uint32_t Old = uint32_t(FiveYearsBefore(Now)) - Day;
  TChartDataContainer Store;
  Store.Symbol = "EURUSD";
  Store.SetRequest(MakeHistoryRequest("EURUSD", 60, 4, 8));
  int Loaded = 0;
  QObject::connect(&Store, &TChartDataContainer::OnLoaded, [&] { ++Loaded; });
  Store.ApplyTick(Tick("EURUSD", Now, 1.1));
  EXPECT_EQ(Store.Count(), 0) << "ticks before the history are dropped";

  // The symbol matches regardless of case. Records arrive out of order and are stored by time,
  // with the too-old bar and the zero-high bar dropped.
  Load(Store, ReplyBody("eurUSD", 60,
                        {{Now - Hour, 1.2, 1.1, 1.3, 1.25},
                         {Now - 3 * Hour, 1.0, 0.9, 1.1, 1.05},
                         {Old, 1.0, 0.9, 1.1, 1.05},           // older than five years
                         {Now - 2 * Hour, 1.0, 0.9, 0.0, 1.05}}));  // a zero price
  // OnLoaded fires once for each reply that is accepted.
  EXPECT_EQ(Loaded, 1);
  ASSERT_EQ(Store.Count(), 2);
  EXPECT_EQ(Store.GetBar(0)->Time, Now - 3 * Hour);
  EXPECT_EQ(Store.GetBar(1)->Time, Now - Hour);
  EXPECT_EQ(Store.GetBar(1)->Extra, 7);
  EXPECT_EQ(Store.GetBar(2), nullptr);
  EXPECT_EQ(Store.GetBar(-1), nullptr);

  // A reply for another symbol, for another period, or cut to 147 bytes is ignored: the bars stay
  // and OnLoaded does not fire.
  const std::string Ignored[] = {ReplyBody("GBPUSD", 60, {{Now, 1, 1, 1, 1}}),
                                 ReplyBody("EURUSD", 15, {{Now, 1, 1, 1, 1}}),
                                 ReplyBody("EURUSD", 60, {}).substr(0, 147)};
  for (const std::string& Body : Ignored) Load(Store, Body);
  EXPECT_EQ(Loaded, 1);
  EXPECT_EQ(Store.Count(), 2);

  // A record area beyond what the server's 16-bit count can hold is read up to that count.
  std::vector<TRecord> Many(2000, TRecord{Now, 1, 1, 1, 1});
  // All 2000 records share one time, yet the count reaches kMaxReplyBars, so equal times are not
  // merged here.
  Load(Store, ReplyBody("EURUSD", 60, Many));
  EXPECT_EQ(Store.Count(), int(kMaxReplyBars));

  // An empty but matching reply is still accepted. It fires OnLoaded, making three with the
  // 2000-record reply, and clears every bar.
  Load(Store, ReplyBody("EURUSD", 60, {}));
  EXPECT_EQ(Loaded, 3);
  EXPECT_EQ(Store.Count(), 0);
}

// 5,000 hourly bars do not fit: the chart shows the newest ones, in either order of the reply.
TEST(ChartData, ALongReplyKeepsTheNewestBars) {
  const uint32_t Newest = uint32_t(UnixNow()) / Hour * Hour;
  std::vector<TRecord> OldestFirst;
  for (uint32_t I = 5000; I-- > 0;) OldestFirst.push_back({Newest - I * Hour, 1.1, 1.0, 1.2, 1.15});
  const std::vector<TRecord> Orders[] = {OldestFirst, {OldestFirst.rbegin(), OldestFirst.rend()}};
  for (const std::vector<TRecord>& Records : Orders) {
    SCOPED_TRACE(&Records == &Orders[0] ? "oldest first" : "newest first");
    TChartDataContainer Store;
    Store.SetRequest(MakeHistoryRequest("EURUSD", 60, 4, 8));
    Load(Store, ReplyBody("EURUSD", 60, Records));
    ASSERT_EQ(Store.Count(), int(kMaxReplyBars));
    EXPECT_EQ(Store.LastBar()->Time, Newest);
    EXPECT_EQ(Store.GetBar(0)->Time, Newest - (kMaxReplyBars - 1) * Hour);
    // Steps of exactly one hour show that the kept bars are contiguous, with no gap and no
    // duplicate.
    for (int I = 1; I < Store.Count(); ++I) ASSERT_EQ(Store.GetBar(I)->Time - Store.GetBar(I - 1)->Time, Hour) << I;
  }
}

// A price no product has would stretch the scale to it and print it in full: such bars are
// dropped as the reply is read, and one log line counts them.
TEST(ChartData, BarsWithoutAUsablePriceAreDroppedAndLogged) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  const uint32_t Now = uint32_t(UnixNow()) / Hour * Hour;
  const std::vector<TRecord> Records = {
      {Now - 9 * Hour, 1.1, 1.0, 1.2, 1.15},
      {Now - 8 * Hour, NaN, 1.0, 1.2, 1.15},      // not a number
      {Now - 7 * Hour, 1.1, 1.0, Inf, 1.15},      // infinite high
      {Now - 6 * Hour, 1.1, -Inf, 1.2, 1.15},     // infinitely low
      {Now - 5 * Hour, 1.1, 1.0, 1e300, 1.15},    // finite, but no product's
      {Now - 4 * Hour, 1.1, -1.0, 1.2, 1.15},     // negative low
      {Now - 3 * Hour, 1.1, 1.0, 1.2, 0.0},       // zero close
      {Now - 2 * Hour, 1.1, 1.0, 1.2, 1.15},
      {Now - Hour, 1.1, 1.0, kMaxBarPrice, 1.15}, // the highest price a product may have
  };
  TChartDataContainer Store;
  Store.Symbol = "EURUSD";
  Store.SetRequest(MakeHistoryRequest("EURUSD", 60, 4, 8));
  // Six rows are dropped: NaN, infinite high, infinite low, 1e300, negative low and zero close. A
  // high equal to kMaxBarPrice is kept, so the bound is inclusive.
  const std::string Logged = "TChartDataContainer: 6 bar(s) of EURUSD dropped";
  const int Before = LogLinesWith(Logged);
  Load(Store, ReplyBody("EURUSD", 60, Records));
  // Exactly one line is written per reply, however many bars it drops.
  EXPECT_EQ(LogLinesWith(Logged), Before + 1);
  ASSERT_EQ(Store.Count(), 3);
  EXPECT_EQ(Store.GetBar(0)->Time, Now - 9 * Hour);
  EXPECT_EQ(Store.GetBar(1)->Time, Now - 2 * Hour);
  EXPECT_EQ(Store.GetBar(2)->Time, Now - Hour);

  const int AnyBefore = LogLinesWith("TChartDataContainer:");
  // Rows 0 and 7 are the sound ones.
  Load(Store, ReplyBody("EURUSD", 60, {Records[0], Records[7]}));
  EXPECT_EQ(Store.Count(), 2);
  EXPECT_EQ(LogLinesWith("TChartDataContainer:"), AnyBefore) << "a sound reply logs nothing";
}

// The quote store lets through any finite positive price; the chart takes the same prices as
// from its history, and a tick with any other leaves the bars and their listeners alone.
TEST(ChartData, TicksWithoutAUsablePriceLeaveTheBars) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* What;
    double Bid, Ask;
  };
  const Case Cases[] = {
      {"bid not a number", NaN, 1.1},     {"ask not a number", 1.1, NaN},
      {"infinite bid", Inf, Inf},         {"infinitely low bid", -Inf, 1.1},
      {"bid no product has", 1e300, 1.1}, {"ask no product has", 1.1, 2 * kMaxBarPrice},
      {"zero bid", 0.0, 1.1},             {"negative ask", 1.1, -1.1},
  };
  const uint32_t Now = uint32_t(UnixNow()) / Hour * Hour;
  for (const Case& C : Cases) {
    // One tick falls inside the loaded bar and one falls in the next hour, so the check covers
    // both the extend path and the new-bar path.
    for (const uint32_t At : {Now + 10 * Min, Now + Hour + 10 * Min}) {
      SCOPED_TRACE(std::string(C.What) + (At < Now + Hour ? " in the newest bar" : " in a new bar"));
      TChartDataContainer Store;
      Store.Symbol = "EURUSD";
      Store.SetRequest(MakeHistoryRequest("EURUSD", 60, 4, 8));
      Load(Store, ReplyBody("EURUSD", 60, {{Now, 1.1, 1.09, 1.12, 1.11}}));
      int Events = 0;
      QObject::connect(&Store, &TChartDataContainer::OnBarTick, [&] { ++Events; });
      TTick T = Tick("EURUSD", At, C.Bid);
      T.Ask = C.Ask;
      Store.ApplyTick(T);
      EXPECT_EQ(Events, 0);
      ASSERT_EQ(Store.Count(), 1);
      const TChartData& Last = *Store.LastBar();
      EXPECT_EQ(Last.Open, 1.1);
      EXPECT_EQ(Last.Low, 1.09);
      EXPECT_EQ(Last.High, 1.12);
      EXPECT_EQ(Last.Close, 1.11);
      // History bars carry no bid or ask, so zeros here show that the tick was not applied.
      EXPECT_EQ(Last.Bid, 0);
      EXPECT_EQ(Last.Ask, 0);
    }
  }
}

TEST(ChartData, RequestCarriesSymbolPeriodDigitsAndZone) {
  const THistoryRequest R = MakeHistoryRequest("XAUUSD_LONGNAME", 240, 2, -5);
  const std::string Body = HistoryRequestBody(R);
  // The body is 152 bytes. The fields sit 4 bytes in: the symbol at 68, then period, digits and
  // zone at 80, 84 and 88.
  ASSERT_EQ(Body.size(), 152u);
  int32_t Fields[4];
  std::memcpy(&Fields[0], Body.data(), 4);
  std::memcpy(&Fields[1], Body.data() + 4 + 80, 4);
  std::memcpy(&Fields[2], Body.data() + 4 + 84, 4);
  std::memcpy(&Fields[3], Body.data() + 4 + 88, 4);
  EXPECT_EQ(Fields[0], 100);
  EXPECT_EQ(Fields[1], 240);
  EXPECT_EQ(Fields[2], 2);
  EXPECT_EQ(Fields[3], -5);
  // Reading up to the first zero byte shows that the symbol field keeps at most 11 characters, so
  // longer names are cut.
  EXPECT_EQ(std::string(Body.data() + 4 + 68), "XAUUSD_LONG");
  EXPECT_EQ(BarDateValue(Sat0309 + 9 * Hour + 30 * Min), 20240309);
  // The date reads as yyyymmdd and the time as hhmm, so 09:30 becomes 930.
  EXPECT_EQ(BarTimeValue(Sat0309 + 9 * Hour + 30 * Min), 930);
}
