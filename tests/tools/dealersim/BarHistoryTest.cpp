#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "tools/dealersim/BarHistory.h"
#include "tools/dealersim/WireBytes.h"

using namespace dealersim;

namespace {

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
  const double bid = 1.0842;
  for (int32_t period : {0, 1, 5, 15, 30, 60, 240, 1440, 10080, 43200}) {
    const std::vector<TBar> bars = MakeBars(period, now, bid, 0.00012, 4, 99);
    ASSERT_FALSE(bars.empty()) << period;
    EXPECT_LE(bars.size(), std::size_t(kMaxBars)) << period;
    EXPECT_EQ(bars.back().Time, period == 0 ? now : BarStart(period, now)) << period;
    EXPECT_DOUBLE_EQ(bars.back().Close, bid) << period;
    EXPECT_GT(bars.front().Time, now - 5 * 365 * 86400u) << period;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const TBar& b = bars[i];
      if (i) {
        EXPECT_LT(bars[i - 1].Time, b.Time) << period;
      }
      if (period) {
        EXPECT_EQ(BarStart(period, b.Time), b.Time) << period;
      }
      EXPECT_GT(b.Low, 0) << period;
      EXPECT_LE(b.Low, std::min(b.Open, b.Close)) << period;
      EXPECT_GE(b.High, std::max(b.Open, b.Close)) << period;
    }
  }
}

TEST(BarHistory, NegativePeriodGivesNoBars) {
  EXPECT_TRUE(MakeBars(-15, At(2024, 3, 6, 14, 23, 45), 1.0842, 0.00012, 4, 99).empty());
}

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
  const std::vector<TBar> bars(kMaxBars + 10, TBar{1, 1, 1, 1, 1, 0});
  EXPECT_LE(HistoryReplyBody(*request, bars).size() - kHistoryRecordSize, 65535u);
}

TEST(BarHistory, MalformedRequestsAreRejected) {
  const std::string good = RequestBody("EURUSD", 15, 4);
  std::string wrongCode = good;
  wrongCode[0] = 101;
  const std::string cases[] = {"", good.substr(0, 100), good + "x", wrongCode};
  for (const std::string& body : cases) EXPECT_FALSE(DecodeHistoryRequest(body)) << body.size();
}
