// The order result decoder takes exactly its record and never reads beyond it.
#include <cstdlib>
#include <vector>

#include "client/session/UOrderResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // A copy of exactly Size bytes, so the sanitizer sees any read past the end.
  const std::vector<uint8_t> Bytes(Data, Data + Size);
  TOrderResult Result;
  const bool Decoded = TOrderResult::Decode(Bytes.data(), int64_t(Bytes.size()), Result);
  if (Decoded != (Size == size_t(TOrderResult::Size))) std::abort();
  if (Decoded && (Result.BillId.size() > 12 || Result.BillId.find('\0') != std::string::npos)) std::abort();
  return 0;
}
