// Indicator formulas as a user or an indicator file supplies them, compiled and run over a
// few bars whose values come from the chart-data server: any text and any prices compile or
// are refused, and a run ends without a crash or undefined arithmetic.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "client/chart/UGS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider In(Data, Size);
  const int Bars = In.ConsumeIntegralInRange(1, 24);
  TGS Gs;
  for (const char* Name : {"open", "high", "low", "close", "vol", "amount", "date", "time"}) {
    std::vector<double> Values(size_t(Bars), 0.0);
    for (double& V : Values) V = In.ConsumeBool() ? In.ConsumeFloatingPoint<double>() : In.ConsumeIntegralInRange(-5, 5);
    Gs.AppendSeries(Name, Values.data(), Bars);
  }
  if (Gs.CompileText(In.ConsumeRemainingBytesAsString())) Gs.Run();
  return 0;
}
