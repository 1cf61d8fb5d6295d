/*
 * Decodes the fixed-size order result and keeps the queue that hands each asynchronous result to
 * the receiver of the oldest unanswered order; Forget blanks a receiver's entries rather than
 * removing them, so the queue keeps pairing results with their orders.
 */
#include "client/session/UOrderResult.h"

#include <cstring>

namespace {
// The fields follow one another: price at 12 to 20, code at 20 to 22, message id at 22 to 24,
// which fills Size.
constexpr size_t BillIdWidth = 12;
constexpr size_t PriceAt = 12;
constexpr size_t CodeAt = 20;
constexpr size_t MsgIdAt = 22;
}  // namespace

bool TOrderResult::Decode(const uint8_t* Data, int64_t Len, TOrderResult& Result) {
  if (Data == nullptr || Len != Size) return false;
  const char* id = reinterpret_cast<const char*>(Data);
  Result.BillId.assign(id, strnlen(id, BillIdWidth));
  std::memcpy(&Result.Price, Data + PriceAt, sizeof Result.Price);
  std::memcpy(&Result.Code, Data + CodeAt, sizeof Result.Code);
  std::memcpy(&Result.MsgId, Data + MsgIdAt, sizeof Result.MsgId);
  return true;
}

TOrderResultReceiver* TOrderResultRoute::Answered() {
  if (Waiting_.empty()) return nullptr;
  TOrderResultReceiver* Receiver = Waiting_.front();
  Waiting_.pop_front();
  return Receiver;
}

void TOrderResultRoute::Forget(const TOrderResultReceiver* Receiver) {
  for (TOrderResultReceiver*& Waiting : Waiting_)
    if (Waiting == Receiver) Waiting = nullptr;
}
