// Bar history of the chart-data connection: the 148-byte request, the reply of header and
// 44-byte bar records, bar intervals that match the client's own tick-to-bar rule, so that
// the newest bar continues into the live quotes, and the bars themselves.
#pragma once

#include <cstdint>
#include <deque>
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

// How a product's history before the simulator's own quotes is made up: a walk that arrives
// at Bid at Time and, going back, keeps near Centre, the product's seed price.
struct THistoryWalk {
  double Centre = 1;
  double Step = 0;  // standard deviation of one quote step, one a second, in price units
  int Digits = 4;
  double Bid = 1;
  uint32_t Time = 0;
  uint32_t Seed = 0;
};

// The periods of the chart, in minutes; 0 is the price line.
constexpr int32_t kChartPeriods[] = {0, 1, 5, 15, 30, 60, 240, 1440, 10080, 43200};
// Made-up prices stay within this share of the centre (or reach out to a bid beyond it).
constexpr double kHistoryBand = 0.10;

// Bars of Period minutes ending with the interval that holds Walk.Time, whose last close is
// Walk.Bid; older bars walk backwards from it. Period 0 gives the price line: one point per
// second. A period the chart does not have gives none.
std::vector<TBar> MakeBars(int32_t Period, const THistoryWalk& Walk);

// The bars of one product in every period of the chart: made up up to the simulator's start,
// built from its quotes since, so that a chart holds every price the simulator quoted.
class TPriceHistory {
 public:
  explicit TPriceHistory(const THistoryWalk& Walk);
  // The bid joins the current bar of every period, or opens the next one.
  void Record(uint32_t Time, double Bid);
  // Oldest first; none for a period the chart does not have.
  std::vector<TBar> Bars(int32_t Period) const;

 private:
  struct TSeries {
    int32_t Period;
    std::deque<TBar> Bars;
  };

  std::vector<TSeries> Series_;
};

std::string HistoryReplyBody(const THistoryRequest& Request, const std::vector<TBar>& Bars);

}  // namespace dealersim
