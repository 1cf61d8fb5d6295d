#include "client/transport/UMessagePool.h"

int TMessagePool::Acquire() {
  int Found = -1;
  for (int I = LastSlot_ + 1; I < kSlots && Found < 0; ++I)
    if (!Slots_[I].InUse) Found = I;
  for (int I = 0; I < LastSlot_ && Found < 0; ++I)
    if (!Slots_[I].InUse) Found = I;
  if (Found < 0) return -1;

  // A fresh tag for every request: a reply that comes after its request gave up must not be
  // taken for the answer to a later request that happens to wait in the same slot.
  do ++LastTag_;
  while (LastTag_ == 0);
  TSlot& S = Slots_[Found];
  S.Tag = LastTag_;
  S.InUse = true;
  S.Replied = false;
  LastSlot_ = Found;
  return Found;
}

void TMessagePool::Release(int Slot) {
  Slots_[Slot].InUse = false;
  Slots_[Slot].Replied = false;
}

bool TMessagePool::Deliver(uint32_t Tag, const uint8_t* Body, size_t Len) {
  if (Tag == 0) return false;
  for (TSlot& S : Slots_) {
    if (S.InUse && S.Tag == Tag) {
      S.Reply.assign(reinterpret_cast<const char*>(Body), Len);
      S.Replied = true;
      return true;
    }
  }
  return false;
}
