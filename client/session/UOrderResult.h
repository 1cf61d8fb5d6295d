// The 24-byte order result: the reply of the synchronous order commands and the payload of the
// order-result pushes.
#pragma once

#include <cstdint>
#include <string>

struct TOrderResult {
  static constexpr int64_t Size = 24;
  static constexpr int16_t Success = 5001;

  std::string BillId;
  double Price = 0;
  int16_t Code = 0;
  uint16_t MsgId = 0;

  bool Succeeded() const { return Code == Success; }

  // False unless Len is exactly Size; the order number stops at its NUL or at 12 bytes.
  static bool Decode(const uint8_t* Data, int64_t Len, TOrderResult& Result);
};

// Receives the asynchronous results of PlaceOrder and CloseOrder; the order dialogs implement it.
class TOrderResultReceiver {
 public:
  virtual ~TOrderResultReceiver() = default;
  virtual void DoOrderResult(const TOrderResult& Result) = 0;
};
