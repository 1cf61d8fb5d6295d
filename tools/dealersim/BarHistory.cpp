#include "tools/dealersim/BarHistory.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>

#include "client/model/URoundTo.h"
#include "tools/dealersim/WireBytes.h"

namespace dealersim {

namespace {

constexpr uint32_t kDay = 86400;
// Sunday 2012-03-04 00:00, the origin of the weekly intervals.
constexpr int64_t kWeekOrigin = (40972 - 25569) * int64_t(kDay);
constexpr uint32_t kFiveYears = 5 * 365 * kDay;
constexpr int kTickLinePoints = 600;

std::tm Calendar(uint32_t T) {
  const std::time_t t = T;
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

uint32_t FromCalendar(std::tm tm) { return uint32_t(timegm(&tm)); }

}  // namespace

std::optional<THistoryRequest> DecodeHistoryRequest(const std::string& Body) {
  if (Body.size() != 4 + kHistoryRecordSize || wire::Get<int32_t>(Body, 0) != kHistoryRequestCode)
    return std::nullopt;
  THistoryRequest request;
  request.Record = Body.substr(4);
  request.DSymbol = wire::FixedText(request.Record, 68, 12);
  request.Period = wire::Get<int32_t>(request.Record, 80);
  request.Digits = wire::Get<int32_t>(request.Record, 84);
  return request;
}

uint32_t BarStart(int32_t Period, uint32_t T) {
  std::tm tm = Calendar(T);
  tm.tm_sec = 0;
  switch (Period) {
    case 1: case 5: case 15: case 30:
      tm.tm_min = tm.tm_min / Period * Period;
      return FromCalendar(tm);
    case 60: case 240:
      tm.tm_hour = tm.tm_hour * 60 / Period * Period / 60;
      tm.tm_min = 0;
      return FromCalendar(tm);
    case 1440:
      return T / kDay * kDay;
    case 10080: {
      const int64_t week = 7 * int64_t(kDay);
      const int64_t offset = int64_t(T) - kWeekOrigin;
      return uint32_t(kWeekOrigin + (offset >= 0 ? offset / week : (offset - week + 1) / week) * week);
    }
    case 43200:
      tm.tm_mday = 1;
      tm.tm_hour = tm.tm_min = 0;
      return FromCalendar(tm);
    default:
      return T;
  }
}

std::vector<TBar> MakeBars(int32_t Period, uint32_t Now, double LastBid, double Step, int Digits,
                           uint32_t Seed) {
  std::mt19937 random(Seed);
  std::vector<TBar> bars;
  // A negative period comes from a damaged request: it has no bars (and no spread to walk by).
  if (Period < 0) return bars;
  if (Period == 0) {
    std::normal_distribution<double> move(0.0, Step);
    double price = LastBid;
    for (int i = 0; i < kTickLinePoints; ++i) {
      const double p = RoundTo(price, Digits);
      bars.push_back({Now - uint32_t(i), p, p, p, p, 0});
      price = std::max(price - move(random), Step);
    }
  } else {
    // One quote a second: a bar of P minutes spans about sqrt(60 P) quote steps.
    std::normal_distribution<double> move(0.0, Step * std::sqrt(60.0 * Period));
    double close = LastBid;
    uint32_t start = BarStart(Period, Now);
    while (int(bars.size()) < kMaxBars && start > Now - kFiveYears) {
      const double open = std::max(close - move(random), Step);
      const double wick = std::abs(move(random)) / 2;
      TBar bar{start, RoundTo(open, Digits), 0, 0, RoundTo(close, Digits), 0};
      bar.High = RoundTo(std::max(open, close) + wick, Digits);
      bar.Low = RoundTo(std::max(std::min(open, close) - wick, Step), Digits);
      bars.push_back(bar);
      close = open;
      start = BarStart(Period, start - 1);
    }
  }
  std::reverse(bars.begin(), bars.end());
  return bars;
}

std::string HistoryReplyBody(const THistoryRequest& Request, const std::vector<TBar>& Bars) {
  std::string body = Request.Record;
  const std::size_t count = std::min<std::size_t>(Bars.size(), kMaxBars);
  for (std::size_t i = Bars.size() - count; i < Bars.size(); ++i) {
    const TBar& bar = Bars[i];
    wire::Put(body, bar.Time);
    wire::Put(body, bar.Open);
    wire::Put(body, bar.Low);
    wire::Put(body, bar.High);
    wire::Put(body, bar.Close);
    wire::Put(body, bar.Extra);
  }
  return body;
}

}  // namespace dealersim
