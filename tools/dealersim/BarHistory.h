// Bar history of the chart-data connection: the 148-byte request, the reply of header and
// 44-byte bar records, and bar intervals that match the client's own tick-to-bar rule, so
// that the newest bar continues into the live quotes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dealersim {

struct THistoryRequest {
  std::string Record;  // the 148 bytes, echoed as the reply's header
  std::string DSymbol;
  int32_t Period = 0;
  int32_t Digits = 0;
};

struct TBar {
  uint32_t Time = 0;
  double Open = 0;
  double Low = 0;
  double High = 0;
  double Close = 0;
  double Extra = 0;
};

constexpr int kHistoryRecordSize = 148;
constexpr int32_t kHistoryRequestCode = 100;
constexpr int kBarRecordSize = 44;
// The client counts the record area in 16 bits.
constexpr int kMaxBars = 65535 / kBarRecordSize;

// A request body (value 100, then the record); nullopt when it is not one.
std::optional<THistoryRequest> DecodeHistoryRequest(const std::string& Body);
// Start of the interval of Period minutes that holds T (seconds since 1970, local clock).
uint32_t BarStart(int32_t Period, uint32_t T);

// Random-walk bars of Period minutes ending with the interval that holds Now, whose last
// close is LastBid; older bars walk backwards from it. Period 0 gives the price line: one
// point per second; a negative period gives none. Step is the size of one quote step in
// price units.
std::vector<TBar> MakeBars(int32_t Period, uint32_t Now, double LastBid, double Step, int Digits,
                           uint32_t Seed);
std::string HistoryReplyBody(const THistoryRequest& Request, const std::vector<TBar>& Bars);

}  // namespace dealersim
