// Bars of the chart-data server: the bar record, the history request and reply, and the bar
// intervals of every period. Plain functions over byte ranges, without a socket.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TChartData {
  double Bid = 0, Ask = 0;  // of the last tick applied; 0 for bars from the history
  uint32_t Time = 0;        // start of the bar's interval, seconds since 1970
  double Open = 0, Low = 0, High = 0, Close = 0;
  double Extra = 0;  // the history record's fifth value, carried and not shown
};

constexpr size_t kHistoryRequestSize = 148;
constexpr size_t kBarRecordSize = 44;
// The server counts a reply's record area in 16 bits.
constexpr size_t kMaxReplyBars = 65535 / kBarRecordSize;

using THistoryRequest = std::array<uint8_t, kHistoryRequestSize>;

// A request for DSymbol (at most 11 characters kept) in Period minutes.
THistoryRequest MakeHistoryRequest(const std::string& DSymbol, int32_t Period, int32_t Digits,
                                   int32_t TimeZone);
std::string RequestSymbol(const THistoryRequest& Request);
int32_t RequestPeriod(const THistoryRequest& Request);
// The frame body sent for Request: the value 100, then the record with bytes 96..103 cleared.
std::string HistoryRequestBody(const THistoryRequest& Request);

// Above this a price is a damaged record, not a quote: the order dialogs accept no higher.
constexpr double kMaxBarPrice = 1e9;

// Reads a reply body for Request into Bars, sorted by time. False (Bars untouched) when the
// body is too short or answers another symbol or period. Records older than Oldest are
// skipped; records with a price that is not a number, infinite, zero or less, or above
// kMaxBarPrice are skipped and counted in Implausible. Of more than kMaxReplyBars records
// the newest are kept.
bool ReadHistoryReply(const uint8_t* Data, size_t Len, const THistoryRequest& Request,
                      int64_t Oldest, std::vector<TChartData>& Bars, size_t& Implausible);

enum class TBarQuote { Refused, Extended, Started };

// Applies a live quote at Time to Bars: the newest bar takes it when Time falls into its
// interval, otherwise a bar starts at the start of the interval that holds Time. Without bars,
// or with a bid or ask the history reply would refuse as a price, nothing changes (Refused).
TBarQuote ApplyQuote(std::vector<TChartData>& Bars, int32_t Period, uint32_t Time, double Bid, double Ask);

// Start of the Period-minute interval that holds Time (Time itself for an unknown period).
uint32_t BarStart(int32_t Period, uint32_t Time);
// Whether Time falls into the interval that starts at BarTime.
bool SameBar(int32_t Period, uint32_t BarTime, uint32_t Time);
// Now minus five calendar years, the age beyond which history records are dropped.
int64_t FiveYearsBefore(int64_t Now);
// The "date" (yyyymmdd) and "time" (hhnn) series values of a bar time.
double BarDateValue(uint32_t Time);
double BarTimeValue(uint32_t Time);
