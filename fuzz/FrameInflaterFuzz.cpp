// A connection's frames through one inflater: damaged or lying frames are refused, the state
// survives them, and a frame that inflates holds exactly what it declares.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "Public/ToolsUtils.h"
#include "client/transport/UFrameInflater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider In(Data, Size);
  TFrameInflater Inflater(kMaxDecompressedSize);
  std::string Out;
  while (In.remaining_bytes() > 0) {
    const std::string Packed = In.ConsumeRandomLengthString(Size);
    if (Inflater.Inflate(Packed, Out)) {
      const auto* P = reinterpret_cast<const uint8_t*>(Packed.data());
      const size_t Declared = size_t(P[0]) | size_t(P[1]) << 8 | size_t(P[2]) << 16 | size_t(P[3]) << 24;
      if (Out.size() != Declared || !Inflater.Error().empty()) std::abort();
    } else if (!Out.empty() || Inflater.Error().empty()) {
      std::abort();
    }
  }
  return 0;
}
