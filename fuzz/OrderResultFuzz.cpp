// Order results as a connection pushes them, and the route that hands each to the order that
// asked for it. The input is a run of steps: an order sent for one of four dialogs or for
// nobody, a dialog that closes, a lost connection, or a pushed result of any length and push
// code. A result decodes only from exactly its 24 bytes, with an order number of at most 12
// bytes and no NUL, and never is read beyond its bytes; every result but a filled pending
// order's answers the oldest order still waiting, and a dialog that closed is never answered.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <vector>

#include "client/session/UOrderResult.h"

namespace {

struct TDialog : TOrderResultReceiver {
  void DoOrderResult(const TOrderResult&) override {}
};

enum TStep { Send, Close, Lose, Push, StepCount };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider In(Data, Size);
  std::array<TDialog, 4> Dialogs;
  TOrderResultRoute Route;
  // What the route must do: the orders in the order sent, each with its dialog or nobody.
  std::deque<TOrderResultReceiver*> Waiting;
  while (In.remaining_bytes() > 0) {
    switch (In.ConsumeIntegralInRange<int>(0, StepCount - 1)) {
      case Send: {
        const size_t I = In.ConsumeIntegralInRange<size_t>(0, Dialogs.size());
        TOrderResultReceiver* Dialog = I < Dialogs.size() ? &Dialogs[I] : nullptr;
        Route.Sent(Dialog);
        Waiting.push_back(Dialog);
        break;
      }
      case Close: {
        const TOrderResultReceiver* Dialog = &Dialogs[In.ConsumeIntegralInRange<size_t>(0, Dialogs.size() - 1)];
        Route.Forget(Dialog);
        for (TOrderResultReceiver*& W : Waiting)
          if (W == Dialog) W = nullptr;
        break;
      }
      case Lose:
        Route.Clear();
        Waiting.clear();
        break;
      case Push: {
        const int Code = In.PickValueInArray({5302, 5303, 5305, 5306});
        // A copy of exactly its bytes, so the sanitizer sees any read past the end.
        const std::vector<uint8_t> Bytes = In.ConsumeBytes<uint8_t>(In.ConsumeIntegralInRange<size_t>(0, 32));
        TOrderResult Result;
        const bool Decoded = TOrderResult::Decode(Bytes.data(), int64_t(Bytes.size()), Result);
        if (Decoded != (Bytes.size() == size_t(TOrderResult::Size))) std::abort();
        if (Decoded && (Result.BillId.size() > 12 || Result.BillId.find('\0') != std::string::npos)) std::abort();
        if (Code == 5306) break;
        TOrderResultReceiver* Expected = nullptr;
        if (!Waiting.empty()) {
          Expected = Waiting.front();
          Waiting.pop_front();
        }
        if (Route.Answered() != Expected) std::abort();
        break;
      }
    }
    if (Route.Unanswered() != Waiting.size()) std::abort();
  }
  return 0;
}
