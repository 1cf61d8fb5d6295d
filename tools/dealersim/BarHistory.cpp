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

bool ChartPeriod(int32_t Period) {
  return std::find(std::begin(kChartPeriods), std::end(kChartPeriods), Period) != std::end(kChartPeriods);
}

// Bars kept of one period: of the price line, only the newest points.
std::size_t Capacity(int32_t Period) { return Period == 0 ? kTickLinePoints : kMaxBars; }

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

std::vector<TBar> MakeBars(int32_t Period, const THistoryWalk& Walk) {
  std::vector<TBar> bars;
  if (!ChartPeriod(Period)) return bars;
  std::seed_seq seed{Walk.Seed, uint32_t(Period)};
  std::mt19937 random(seed);
  // A walk pulled back towards the centre (Ornstein-Uhlenbeck): over one second it moves by
  // about one quote step, over long spans it spreads no further than a third of the band, so a
  // long history stays near the seed price and seldom needs the band's edges. Such a walk reads
  // the same forwards and backwards, so it may be walked back in time from the bid.
  const double spread = Walk.Centre * kHistoryBand / 3;
  const double rate = Walk.Step * Walk.Step / (2 * spread * spread);
  const double seconds = Period == 0 ? 1 : 60.0 * Period;
  const double keep = std::exp(-rate * seconds);
  std::normal_distribution<double> move(0.0, spread * std::sqrt(-std::expm1(-2 * rate * seconds)));
  const double low = std::min(Walk.Centre * (1 - kHistoryBand), Walk.Bid);
  const double high = std::max(Walk.Centre * (1 + kHistoryBand), Walk.Bid);
  const auto price = [&](double Value) { return RoundTo(std::clamp(Value, low, high), Walk.Digits); };
  const uint32_t oldest = Walk.Time > kFiveYears ? Walk.Time - kFiveYears : 0;
  double close = Walk.Bid;
  for (uint32_t start = BarStart(Period, Walk.Time); bars.size() < Capacity(Period) && start > oldest;
       start = BarStart(Period, start - 1)) {
    const double open = std::clamp(Walk.Centre + (close - Walk.Centre) * keep + move(random), low, high);
    if (Period == 0) {
      bars.push_back({start, price(close), price(close), price(close), price(close), 0});
    } else {
      const double wick = std::abs(move(random)) / 2;
      bars.push_back({start, price(open), price(std::min(open, close) - wick), price(std::max(open, close) + wick),
                      price(close), 0});
    }
    close = open;
  }
  std::reverse(bars.begin(), bars.end());
  return bars;
}

TPriceHistory::TPriceHistory(const THistoryWalk& Walk) {
  for (int32_t period : kChartPeriods) {
    const std::vector<TBar> bars = MakeBars(period, Walk);
    Series_.push_back({period, {bars.begin(), bars.end()}});
  }
}

void TPriceHistory::Record(uint32_t Time, double Bid) {
  for (TSeries& series : Series_) {
    std::deque<TBar>& bars = series.Bars;
    const uint32_t start = BarStart(series.Period, Time);
    if (!bars.empty() && series.Period == 0 && bars.back().Close == Bid) continue;
    // A quote stamped before the newest bar (the clock was set back) joins that bar: the
    // bars stay in the order of their times.
    if (!bars.empty() && series.Period > 0 && start <= bars.back().Time) {
      TBar& bar = bars.back();
      bar.High = std::max(bar.High, Bid);
      bar.Low = std::min(bar.Low, Bid);
      bar.Close = Bid;
      continue;
    }
    const uint32_t time = bars.empty() ? start : std::max(start, bars.back().Time);
    bars.push_back({time, Bid, Bid, Bid, Bid, 0});
    if (bars.size() > Capacity(series.Period)) bars.pop_front();
  }
}

std::vector<TBar> TPriceHistory::Bars(int32_t Period) const {
  for (const TSeries& series : Series_)
    if (series.Period == Period) return {series.Bars.begin(), series.Bars.end()};
  return {};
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
