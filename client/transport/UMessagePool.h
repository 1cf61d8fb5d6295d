// The waiting slots of the request channel: each waiting request holds one, and a reply finds
// its request by the slot's tag.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TMessagePool {
 public:
  static constexpr int kSlots = 100;

  // The next free slot after the one handed out last, wrapping round; the last one itself is
  // not examined. -1 when none is free.
  int Acquire();
  void Release(int Slot);

  uint32_t Tag(int Slot) const { return Slots_[Slot].Tag; }
  bool InUse(int Slot) const { return Slots_[Slot].InUse; }
  bool Replied(int Slot) const { return Slots_[Slot].Replied; }
  // The whole reply body, header included; it stays until another reply lands in the slot.
  const std::string& Reply(int Slot) const { return Slots_[Slot].Reply; }
  int LastSlot() const { return LastSlot_; }

  // Stores Body in the waiting slot tagged Tag; false when no waiting slot has that tag.
  bool Deliver(uint32_t Tag, const uint8_t* Body, size_t Len);

 private:
  struct TSlot {
    uint32_t Tag = 0;
    bool InUse = false;
    bool Replied = false;
    std::string Reply;
  };

  std::array<TSlot, kSlots> Slots_;
  int LastSlot_ = 0;
  uint32_t LastTag_ = 0;
};
