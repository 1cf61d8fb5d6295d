// The 24-byte order result: the reply of the synchronous order commands and the payload of the
// order-result pushes.
#pragma once

#include <cstdint>
#include <deque>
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

// Pairs the asynchronous order results with the orders that asked for them. The server answers
// the orders of one connection in the order they were sent, so the oldest unanswered order owns
// the next result. A receiver that leaves before its answer comes is forgotten: its result then
// reaches nobody, and it is never taken for the answer to a later order.
class TOrderResultRoute {
 public:
  // An order went out for Receiver (null: nobody waits for it).
  void Sent(TOrderResultReceiver* Receiver) { Waiting_.push_back(Receiver); }
  // The owner of the next result, or null; the answered order leaves the queue.
  TOrderResultReceiver* Answered();
  void Forget(const TOrderResultReceiver* Receiver);
  // The connection was lost: no answer to what it carried will come.
  void Clear() { Waiting_.clear(); }
  size_t Unanswered() const { return Waiting_.size(); }

 private:
  std::deque<TOrderResultReceiver*> Waiting_;
};
