/*
 * Implements the chart-data protocol's bar arithmetic over plain byte ranges. A history request is
 * a 148-byte record with the symbol at byte 68 and the period, digits and time zone at bytes 80,
 * 84 and 88. A reply repeats that header and is checked against the request before its 44-byte
 * records are filtered by age and price and trimmed to the newest kMaxReplyBars. Live quotes
 * extend the newest bar or start a new one, and BarStart and SameBar place times into intervals
 * using UTC day arithmetic.
 */
#include "client/chart/UChartBars.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Public/ToolsUtils.h"

namespace {

constexpr int64_t Day = 86400;
// Weeks start on Sunday; 2012-03-04 was one (day 15403 since 1970).
constexpr int64_t SundayDay = 15403;

// This rounds toward minus infinity where C++ division rounds toward zero: FloorDiv(-1, 7) is -1,
// not 0.
int64_t FloorDiv(int64_t A, int64_t B) { return A / B - (A % B != 0 && (A < 0) != (B < 0)); }

struct TCivil {
  int64_t Y, M, D;
};

// Years are counted from March, so the leap day falls last. Traced for 1970-01-01: Y becomes 1969,
// Era 4, Yoe 369, Doy 306, and the sum 719468 minus 719468 gives 0.
int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) {
  Y -= M <= 2;
  const int64_t Era = FloorDiv(Y, 400);
  const int64_t Yoe = Y - Era * 400;
  const int64_t Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  return Era * 146097 + Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy - 719468;
}

// This is the inverse of DaysFromCivil. For Z = 0: Era 4, Doe 135080, Yoe 369, Doy 306, Mp 10,
// which gives month 1, day 1, year 1970.
TCivil CivilFromDays(int64_t Z) {
  Z += 719468;
  const int64_t Era = FloorDiv(Z, 146097);
  const int64_t Doe = Z - Era * 146097;
  const int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const int64_t Mp = (5 * Doy + 2) / 153;
  const int64_t D = Doy - (153 * Mp + 2) / 5 + 1;
  const int64_t M = Mp < 10 ? Mp + 3 : Mp - 9;
  return {Yoe + Era * 400 + (M <= 2), M, D};
}

template <class T>
T ReadAt(const uint8_t* P) {
  T V;
  std::memcpy(&V, P, sizeof V);
  return V;
}

std::string SymbolAt(const uint8_t* P) {
  // The symbol ends at the first NUL, or after 12 bytes if there is none.
  const void* End = std::memchr(P, 0, 12);
  return std::string(reinterpret_cast<const char*>(P),
                     End ? static_cast<const uint8_t*>(End) - P : 12);
}

// A NaN fails both comparisons, an infinity one of them.
bool PricePlausible(double V) { return V > 0 && V <= kMaxBarPrice; }

bool PricesPlausible(const TChartData& Bar) {
  return PricePlausible(Bar.Open) && PricePlausible(Bar.Low) && PricePlausible(Bar.High) &&
         PricePlausible(Bar.Close);
}

// Sorts Bars by time, records of one time in their order, and drops all but the newest
// kMaxReplyBars: a chart is about the present.
void KeepNewest(std::vector<TChartData>& Bars) {
  std::stable_sort(Bars.begin(), Bars.end(),
                   [](const TChartData& A, const TChartData& B) { return A.Time < B.Time; });
  // This keeps the last 1489 bars (65535 / 44).
  if (Bars.size() > kMaxReplyBars) Bars.erase(Bars.begin(), Bars.end() - kMaxReplyBars);
}

}  // namespace

THistoryRequest MakeHistoryRequest(const std::string& DSymbol, int32_t Period, int32_t Digits,
                                   int32_t TimeZone) {
  THistoryRequest R{};
  // At most 11 bytes are copied, so byte 79 stays zero and SymbolAt finds a terminator.
  std::memcpy(R.data() + 68, DSymbol.data(), std::min<size_t>(DSymbol.size(), 11));
  std::memcpy(R.data() + 80, &Period, 4);
  std::memcpy(R.data() + 84, &Digits, 4);
  std::memcpy(R.data() + 88, &TimeZone, 4);
  return R;
}

std::string RequestSymbol(const THistoryRequest& Request) { return SymbolAt(Request.data() + 68); }

int32_t RequestPeriod(const THistoryRequest& Request) { return ReadAt<int32_t>(Request.data() + 80); }

std::string HistoryRequestBody(const THistoryRequest& Request) {
  THistoryRequest Copy = Request;
  // Only the copy is cleared; the caller's request is unchanged. The body is 4 + 148 = 152 bytes.
  std::fill(Copy.begin() + 96, Copy.begin() + 104, 0);
  const int32_t Code = 100;
  std::string Body(reinterpret_cast<const char*>(&Code), 4);
  Body.append(reinterpret_cast<const char*>(Copy.data()), Copy.size());
  return Body;
}

bool ReadHistoryReply(const uint8_t* Data, size_t Len, const THistoryRequest& Request,
                      int64_t Oldest, std::vector<TChartData>& Bars, size_t& Implausible) {
  if (Len < kHistoryRequestSize) return false;
  if (!SameText(SymbolAt(Data + 68), RequestSymbol(Request)) ||
      ReadAt<int32_t>(Data + 80) != RequestPeriod(Request))
    return false;
  // A trailing partial record is ignored. For example, Len 148 + 100 gives 2 records, and the last
  // 12 bytes are dropped.
  const size_t Count = (Len - kHistoryRequestSize) / kBarRecordSize;
  Bars.clear();
  // Trimmed as it goes, a long reply costs no more memory than twice what is kept.
  Bars.reserve(std::min(Count, 2 * kMaxReplyBars));
  Implausible = 0;
  for (size_t I = 0; I < Count; ++I) {
    const uint8_t* R = Data + kHistoryRequestSize + I * kBarRecordSize;
    TChartData Bar;
    Bar.Time = ReadAt<uint32_t>(R);
    Bar.Open = ReadAt<double>(R + 4);
    Bar.Low = ReadAt<double>(R + 12);
    Bar.High = ReadAt<double>(R + 20);
    Bar.Close = ReadAt<double>(R + 28);
    Bar.Extra = ReadAt<double>(R + 36);
    // Age is checked before price, so records that are both old and damaged are not counted in
    // Implausible.
    if (int64_t(Bar.Time) < Oldest) continue;
    if (!PricesPlausible(Bar)) {
      ++Implausible;
      continue;
    }
    Bars.push_back(Bar);
    // Trimming at 2978 bars back to 1489 keeps the vector within its reserve.
    if (Bars.size() == 2 * kMaxReplyBars) KeepNewest(Bars);
  }
  // The final sort runs even when no trimming happened, because the reply's own order is not
  // relied on.
  KeepNewest(Bars);
  return true;
}

TBarQuote ApplyQuote(std::vector<TChartData>& Bars, int32_t Period, uint32_t Time, double Bid, double Ask) {
  if (Bars.empty() || !PricePlausible(Bid) || !PricePlausible(Ask)) return TBarQuote::Refused;
  TChartData& Last = Bars.back();
  // Only the bid moves the open, high, low and close values; the ask is only stored.
  if (SameBar(Period, Last.Time, Time)) {
    Last.Bid = Bid;
    Last.Ask = Ask;
    Last.High = std::max(Last.High, Bid);
    Last.Low = std::min(Last.Low, Bid);
    Last.Close = Bid;
    return TBarQuote::Extended;
  }
  TChartData Bar;
  Bar.Bid = Bid;
  Bar.Ask = Ask;
  Bar.Time = BarStart(Period, Time);
  Bar.Open = Bar.High = Bar.Low = Bar.Close = Bid;
  Bars.push_back(Bar);
  return TBarQuote::Started;
}

uint32_t BarStart(int32_t Period, uint32_t Time) {
  // With Period 15 and Time 90125, DayStart is 86400 and Minute is 62, which gives 86400 + 60 × 60
  // = 90000.
  const int64_t T = Time, DayStart = T - T % Day, Minute = T % Day / 60;
  switch (Period) {
    case 1:
    case 5:
    case 15:
    case 30:
    case 60:
    case 240: return uint32_t(DayStart + Minute / Period * Period * 60);
    case 1440: return uint32_t(DayStart);
    case 10080:
      // The first days of 1970 belong to a week that began before the clock did.
      return uint32_t(std::max<int64_t>(0, (SundayDay + FloorDiv(T / Day - SundayDay, 7) * 7) * Day));
    case 43200: {
      const TCivil C = CivilFromDays(T / Day);
      return uint32_t(DaysFromCivil(C.Y, C.M, 1) * Day);
    }
    // An unknown period makes SameBar false, so every quote starts a new bar.
    default: return Time;
  }
}

bool SameBar(int32_t Period, uint32_t BarTime, uint32_t Time) {
  switch (Period) {
    // A daily quote timed before BarTime does not join the bar, although the same quote does under
    // the other periods.
    case 1440: return Time >= BarTime && Time < BarStart(1440, BarTime) + Day;
    case 1:
    case 5:
    case 15:
    case 30:
    case 60:
    case 240:
    case 10080:
    case 43200: return BarStart(Period, BarTime) == BarStart(Period, Time);
    default: return false;
  }
}

int64_t FiveYearsBefore(int64_t Now) {
  const int64_t Days = FloorDiv(Now, Day);
  TCivil C = CivilFromDays(Days);
  C.Y -= 5;
  // The time of day is kept. For example, 2024-02-29 12:00 becomes 2019-02-28 12:00, since 2019
  // has no 29 February.
  if (C.M == 2 && C.D == 29) C.D = 28;
  return DaysFromCivil(C.Y, C.M, C.D) * Day + (Now - Days * Day);
}

double BarDateValue(uint32_t Time) {
  const TCivil C = CivilFromDays(int64_t(Time) / Day);
  return double(C.Y * 10000 + C.M * 100 + C.D);
}

double BarTimeValue(uint32_t Time) {
  const int64_t S = int64_t(Time) % Day;
  // For 3725 seconds into a day, this gives 1 × 100 + 2 = 102.
  return double(S / 3600 * 100 + S % 3600 / 60);
}
