// What a chart keeps: a history reply, then live quotes applied to its bars. The input is a
// 16-bit reply length, the reply (its own header is the request, so any symbol and period are
// read), then quotes of 20 bytes each: time, bid and ask. Whatever the reply and the quotes
// carry, no bar ever holds a price that is not a number, infinite, zero or less or above
// kMaxBarPrice; a refused quote changes nothing, an applied one only the newest bar.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/chart/UChartBars.h"

namespace {

template <class T>
T Take(const uint8_t*& P) {
  T V;
  std::memcpy(&V, P, sizeof V);
  P += sizeof V;
  return V;
}

bool Plausible(double V) { return V > 0 && V <= kMaxBarPrice; }

bool Kept(const TChartData& Bar) {
  return Plausible(Bar.Open) && Plausible(Bar.Low) && Plausible(Bar.High) && Plausible(Bar.Close) &&
         ((Bar.Bid == 0 && Bar.Ask == 0) || (Plausible(Bar.Bid) && Plausible(Bar.Ask)));
}

bool SameRecord(const TChartData& A, const TChartData& B) { return std::memcmp(&A, &B, sizeof A) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const uint8_t* P = Data;
  const uint8_t* const End = Data + Size;
  const size_t ReplyLen = std::min<size_t>(Take<uint16_t>(P), size_t(End - P));
  THistoryRequest Request{};
  std::memcpy(Request.data(), P, std::min(ReplyLen, Request.size()));
  std::vector<TChartData> Bars;
  size_t Implausible = 0;
  const bool Read = ReadHistoryReply(P, ReplyLen, Request, 0, Bars, Implausible);
  if (Read != (ReplyLen >= kHistoryRequestSize) || Bars.size() > kMaxReplyBars) __builtin_trap();
  for (size_t I = 0; I < Bars.size(); ++I)
    if (!Kept(Bars[I]) || Bars[I].Bid != 0 || (I > 0 && Bars[I - 1].Time > Bars[I].Time)) __builtin_trap();
  P += ReplyLen;

  const int32_t Period = RequestPeriod(Request);
  while (End - P >= 20) {
    const uint32_t Time = Take<uint32_t>(P);
    const double Bid = Take<double>(P), Ask = Take<double>(P);
    const size_t Count = Bars.size();
    const TChartData Newest = Count ? Bars.back() : TChartData{};
    switch (ApplyQuote(Bars, Period, Time, Bid, Ask)) {
      case TBarQuote::Refused:
        if (Bars.size() != Count || (Count && !SameRecord(Bars.back(), Newest))) __builtin_trap();
        if (Count && Plausible(Bid) && Plausible(Ask)) __builtin_trap();
        break;
      case TBarQuote::Extended:
        if (Bars.size() != Count || Bars.back().Close != Bid || Bars.back().Time != Newest.Time) __builtin_trap();
        break;
      case TBarQuote::Started:
        if (Bars.size() != Count + 1 || Bars.back().Open != Bid || Bars.back().Time != BarStart(Period, Time))
          __builtin_trap();
        break;
    }
    if (!Bars.empty() && !Kept(Bars.back())) __builtin_trap();
  }
  return 0;
}
