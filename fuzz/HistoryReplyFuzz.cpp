// History replies of the chart-data server: any body is read into bars or refused, never
// more bars than the reply's 16-bit record area can hold and none with a price out of range,
// and the bar intervals of any period take any time without undefined arithmetic.
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/chart/UChartBars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const THistoryRequest Request = MakeHistoryRequest("EURUSD", 60, 4, 8);
  std::vector<TChartData> Bars;
  size_t Implausible = 0;
  if (ReadHistoryReply(Data, Size, Request, 0, Bars, Implausible) && Bars.size() > kMaxReplyBars) __builtin_trap();
  const auto Plausible = [](double V) { return V > 0 && V <= kMaxBarPrice; };
  for (const TChartData& Bar : Bars)
    if (!Plausible(Bar.Open) || !Plausible(Bar.Low) || !Plausible(Bar.High) || !Plausible(Bar.Close)) __builtin_trap();
  for (size_t I = 1; I < Bars.size(); ++I)
    if (Bars[I - 1].Time > Bars[I].Time) __builtin_trap();
  if (Size >= 8) {
    int32_t Period;
    uint32_t Time;
    std::memcpy(&Period, Data, 4);
    std::memcpy(&Time, Data + 4, 4);
    const uint32_t Start = BarStart(Period, Time);
    if (Start > Time) __builtin_trap();
    SameBar(Period, Start, Time);
    BarDateValue(Time);
    BarTimeValue(Time);
  }
  return 0;
}
