/*
 * Checks the dealer simulator's chart history. BarStart aligns a time to the opening of its bar.
 * MakeBars builds a seeded walk of bars ending at the current price. TPriceHistory folds recorded
 * quotes into the bars of every chart period. A history request is decoded from a fixed-size
 * record, and the reply echoes that record and appends fixed-size bar records. The helpers build
 * UTC times and request bodies, and the tests check alignment, order, price bounds, repeatability
 * by seed, size limits and rejection of bad input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iterator>

#include "tools/dealersim/BarHistory.h"
#include "tools/dealersim/WireBytes.h"

using namespace dealersim;

namespace {

// timegm reads the fields as UTC, so the expected times don't depend on the machine's zone;
// tm_year counts from 1900 and tm_mon from 0, hence the offsets.
uint32_t At(int Year, int Month, int Day, int Hour, int Minute, int Second = 0) {
  std::tm tm{};
  tm.tm_year = Year - 1900;
  tm.tm_mon = Month - 1;
  tm.tm_mday = Day;
  tm.tm_hour = Hour;
  tm.tm_min = Minute;
  tm.tm_sec = Second;
  return uint32_t(timegm(&tm));
}

// The body is the request code from wire::Put, then a zero-filled record with the symbol from byte
// 68, the period at 80 and the digits at 84, each a 32-bit value copied in host byte order.
std::string RequestBody(const std::string& DSymbol, int32_t Period, int32_t Digits) {
  std::string record(kHistoryRecordSize, '\0');
  std::memcpy(record.data() + 68, DSymbol.data(), DSymbol.size());
  std::memcpy(record.data() + 80, &Period, 4);
  std::memcpy(record.data() + 84, &Digits, 4);
  std::string body;
  wire::Put(body, kHistoryRequestCode);
  return body + record;
}

}  // namespace

TEST(BarHistory, BarStartFollowsTheIntervalOfEachPeriod) {
  struct Case {
    int32_t Period;
    uint32_t T;
    uint32_t Start;
  };
  // Periods are minutes. Up to a day, bars align to multiples of the period from midnight: 240 at
  // 23:10 gives 20:00. 10080 aligns to Sunday, 43200 to the first of the month, and 7, not a chart
  // period, returns the time unchanged.
  const Case cases[] = {
      {1, At(2024, 3, 5, 10, 37, 12), At(2024, 3, 5, 10, 37)},
      {15, At(2024, 3, 5, 10, 37, 12), At(2024, 3, 5, 10, 30)},
      {15, At(2024, 3, 5, 10, 45), At(2024, 3, 5, 10, 45)},
      {30, At(2024, 3, 5, 10, 59, 59), At(2024, 3, 5, 10, 30)},
      {60, At(2024, 3, 5, 13, 59, 59), At(2024, 3, 5, 13, 0)},
      {240, At(2024, 3, 5, 3, 59), At(2024, 3, 5, 0, 0)},
      {240, At(2024, 3, 5, 4, 0), At(2024, 3, 5, 4, 0)},
      {240, At(2024, 3, 5, 23, 10), At(2024, 3, 5, 20, 0)},
      {1440, At(2024, 3, 5, 10, 37), At(2024, 3, 5, 0, 0)},
      {10080, At(2024, 3, 9, 23, 59), At(2024, 3, 3, 0, 0)},  // Saturday night: the week began Sunday
      {10080, At(2024, 3, 10, 0, 0), At(2024, 3, 10, 0, 0)},
      {43200, At(2024, 2, 29, 12, 0), At(2024, 2, 1, 0, 0)},
      {7, At(2024, 3, 5, 10, 37, 12), At(2024, 3, 5, 10, 37, 12)},
  };
  for (const Case& c : cases) EXPECT_EQ(BarStart(c.Period, c.T), c.Start) << c.Period << " " << c.T;
}

TEST(BarHistory, BarsEndAtTheCurrentPriceOnAlignedAscendingTimes) {
  const uint32_t now = At(2024, 3, 6, 14, 23, 45);
  const THistoryWalk walk{1.0842, 0.00012, 4, 1.0871, now, 99};
  // Period 0 is the price line: its last point is stamped with now itself and opens at the bid,
  // while the other periods end on BarStart(period, now).
  for (int32_t period : kChartPeriods) {
    const std::vector<TBar> bars = MakeBars(period, walk);
    ASSERT_FALSE(bars.empty()) << period;
    EXPECT_LE(bars.size(), std::size_t(kMaxBars)) << period;
    EXPECT_EQ(bars.back().Time, period == 0 ? now : BarStart(period, now)) << period;
    EXPECT_DOUBLE_EQ(bars.back().Close, walk.Bid) << period;
    if (period == 0) {
      EXPECT_DOUBLE_EQ(bars.back().Open, walk.Bid);  // the price line shows the opens
    }
    // No bar may reach back five 365-day years or more before now.
    EXPECT_GT(bars.front().Time, now - 5 * 365 * 86400u) << period;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const TBar& b = bars[i];
      if (i) {
        EXPECT_LT(bars[i - 1].Time, b.Time) << period;
      }
      // Every bar of a real period starts on its boundary; period 0 has no boundaries to check.
      if (period) {
        EXPECT_EQ(BarStart(period, b.Time), b.Time) << period;
      }
      EXPECT_GT(b.Low, 0) << period;
      EXPECT_LE(b.Low, std::min(b.Open, b.Close)) << period;
      EXPECT_GE(b.High, std::max(b.Open, b.Close)) << period;
    }
  }
}

TEST(BarHistory, PeriodsTheChartDoesNotHaveGiveNoBars) {
  const THistoryWalk walk{1.0842, 0.00012, 4, 1.0842, At(2024, 3, 6, 14, 23, 45), 99};
  // BarStart accepts 7, but MakeBars gives no bars for any period outside the chart's set,
  // negative ones included.
  for (int32_t period : {-15, 2, 7, 1441}) EXPECT_TRUE(MakeBars(period, walk).empty()) << period;
}

// Five years of days, weeks and months of a walk as lively as the seed's pairs: no product
// drifts off to nothing, and none is pinned to its bid either.
TEST(BarHistory, MadeUpHistoryKeepsWithinTheBandOfTheSeedPrice) {
  struct Case {
    const char* Name;
    THistoryWalk Walk;
    double Low;
    double High;
  };
  const uint32_t now = At(2024, 3, 6, 14, 23, 45);
  // The band is ±10% of the seed price; where the bid is set outside it, the bound stretches to
  // that bid.
  const Case cases[] = {
      {"EURGBP at its seed price", {0.8556, 0.00009, 4, 0.8556, now, 5}, 0.8556 * 0.9, 0.8556 * 1.1},
      {"gold at its seed price", {2031.45, 0.25, 2, 2031.45, now, 6}, 2031.45 * 0.9, 2031.45 * 1.1},
      {"EURUSD put far above it", {1.0842, 0.00012, 4, 1.5, now, 7}, 1.0842 * 0.9, 1.5},
      {"EURUSD put far below it", {1.0842, 0.00012, 4, 0.5, now, 8}, 0.5, 1.0842 * 1.1},
  };
  for (const Case& c : cases) {
    for (int32_t period : {240, 1440, 10080, 43200}) {
      SCOPED_TRACE(std::string(c.Name) + ", period " + std::to_string(period));
      const std::vector<TBar> bars = MakeBars(period, c.Walk);
      ASSERT_FALSE(bars.empty());
      double low = bars.front().Low, high = bars.front().High;
      for (const TBar& b : bars) {
        low = std::min(low, b.Low);
        high = std::max(high, b.High);
      }
      // Prices are kept to Digits decimals, so bounds get half a unit of slack: 0.00005 at 4
      // digits.
      const double unit = std::pow(10.0, -c.Walk.Digits);
      EXPECT_GE(low, c.Low - unit / 2);
      EXPECT_LE(high, c.High + unit / 2);
      // A range over 1% of the centre shows the walk really moves rather than sitting at one
      // price.
      EXPECT_GT(high - low, c.Walk.Centre * 0.01);
    }
  }
}

TEST(BarHistory, SameWalkGivesTheSameBarsAndAnotherSeedOthers) {
  const THistoryWalk walk{1.0842, 0.00012, 4, 1.0871, At(2024, 3, 6, 14, 23, 45), 99};
  THistoryWalk other = walk;
  other.Seed = 100;
  for (int32_t period : kChartPeriods) {
    // Exact equality is expected between a and b because the same walk must reproduce the same
    // doubles; c only needs one open to differ.
    const std::vector<TBar> a = MakeBars(period, walk), b = MakeBars(period, walk), c = MakeBars(period, other);
    ASSERT_EQ(a.size(), b.size()) << period;
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].Open, b[i].Open) << period << " " << i;
      EXPECT_EQ(a[i].Low, b[i].Low) << period << " " << i;
      EXPECT_EQ(a[i].High, b[i].High) << period << " " << i;
      differs = differs || a[i].Open != c[i].Open;
    }
    EXPECT_TRUE(differs) << period;
  }
}

// Quotes after the start, over the turn of an hour, with one stamped before the newest bar
// as after the clock was set back: every bid lies within the bar of its interval in every
// period, the bars stay in order and the newest closes at the last bid.
TEST(BarHistory, RecordedQuotesJoinTheBarsOfEveryPeriod) {
  // Starting at 14:58:30 puts start + 95 at 15:00:05, across the hour, and start + 3600 in the
  // next hour.
  const uint32_t start = At(2024, 3, 6, 14, 58, 30);
  TPriceHistory history({1.0842, 0.00012, 4, 1.0842, start, 3});
  struct Quote {
    uint32_t Time;
    double Bid;
  };
  // Two quotes share start + 95, and start + 60 arrives after them, stamped earlier.
  const Quote quotes[] = {
      {start, 1.0842},         {start + 1, 1.0845}, {start + 20, 1.0790}, {start + 31, 1.0812},
      {start + 95, 1.0900},    {start + 95, 1.0650}, {start + 60, 1.0701},  // the clock set back
      {start + 3600, 1.0722},
  };
  for (const Quote& q : quotes) history.Record(q.Time, q.Bid);
  const double last = quotes[std::size(quotes) - 1].Bid;
  for (int32_t period : kChartPeriods) {
    SCOPED_TRACE(period);
    const std::vector<TBar> bars = history.Bars(period);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back().Close, last);
    if (period == 0) {
      // The price line: a point per change of the bid, several may share a second.
      EXPECT_EQ(bars.back().Open, last);
      // Equal times are allowed here because both quotes at start + 95 add a point.
      for (std::size_t i = 1; i < bars.size(); ++i) EXPECT_LE(bars[i - 1].Time, bars[i].Time) << i;
      continue;
    }
    for (std::size_t i = 1; i < bars.size(); ++i) EXPECT_LT(bars[i - 1].Time, bars[i].Time) << i;
    for (const Quote& q : quotes) {
      // The quote stamped early belongs to the bar that was newest when it came.
      const uint32_t time = BarStart(period, q.Time == start + 60 ? start + 95 : q.Time);
      const auto bar = std::find_if(bars.begin(), bars.end(), [&](const TBar& b) { return b.Time == time; });
      ASSERT_NE(bar, bars.end()) << q.Time;
      EXPECT_LE(bar->Low, q.Bid) << q.Time;
      EXPECT_GE(bar->High, q.Bid) << q.Time;
    }
  }
  // Recorded history, too, has no bars for a period outside the chart's set.
  EXPECT_TRUE(history.Bars(7).empty());
}

// The reply is the request's record echoed, then one kBarRecordSize record per bar: a 32-bit time,
// then open, low, high and close as 8-byte doubles at +4, +12, +20 and +28.
TEST(BarHistory, ReplyEchoesTheRequestAndCarries44ByteRecords) {
  const auto request = DecodeHistoryRequest(RequestBody("EURUSD", 15, 4));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->DSymbol, "EURUSD");
  EXPECT_EQ(request->Period, 15);
  EXPECT_EQ(request->Digits, 4);
  const std::vector<TBar> bars = {{600, 1.1, 1.0, 1.2, 1.15, 0}, {1500, 1.15, 1.1, 1.3, 1.25, 0}};
  const std::string body = HistoryReplyBody(*request, bars);
  ASSERT_EQ(body.size(), std::size_t(kHistoryRecordSize + 2 * kBarRecordSize));
  EXPECT_EQ(body.substr(0, kHistoryRecordSize), request->Record);
  const std::size_t second = kHistoryRecordSize + kBarRecordSize;
  EXPECT_EQ(wire::Get<uint32_t>(body, second), 1500u);
  EXPECT_EQ(wire::Get<double>(body, second + 4), 1.15);   // open
  EXPECT_EQ(wire::Get<double>(body, second + 12), 1.1);   // low
  EXPECT_EQ(wire::Get<double>(body, second + 20), 1.3);   // high
  EXPECT_EQ(wire::Get<double>(body, second + 28), 1.25);  // close
}

TEST(BarHistory, ReplyNeverExceedsTheSixteenBitRecordArea) {
  const auto request = DecodeHistoryRequest(RequestBody("EURUSD", 1, 4));
  ASSERT_TRUE(request);
  // Ten more bars than kMaxBars are offered; whatever is kept, the bar records after the echoed
  // header must fit a 16-bit length.
  const std::vector<TBar> bars(kMaxBars + 10, TBar{1, 1, 1, 1, 1, 0});
  EXPECT_LE(HistoryReplyBody(*request, bars).size() - kHistoryRecordSize, 65535u);
}

TEST(BarHistory, MalformedRequestsAreRejected) {
  const std::string good = RequestBody("EURUSD", 15, 4);
  std::string wrongCode = good;
  wrongCode[0] = 101;
  // Empty, cut to 100 bytes, one byte too long, and a first byte overwritten to 101 must each be
  // refused.
  const std::string cases[] = {"", good.substr(0, 100), good + "x", wrongCode};
  for (const std::string& body : cases) EXPECT_FALSE(DecodeHistoryRequest(body)) << body.size();
}
