// Turns the quote hook into an event for a window or dialog.
#pragma once

#include <functional>
#include <memory>

#include "Public/Serializer.h"

class TTickUpdateObserver : public TCollectionEx {
 public:
  using TTickUpdateEvent = std::function<void(TTickUpdateObserver* Sender, const TTick& Tick)>;

  const char* ClassName() const override { return "TTickUpdateObserver"; }
  void UpdateTick(const TTick& Tick, bool& Changed) override;

  TTickUpdateEvent OnTickUpdate;

 protected:
  // Holds no records.
  std::unique_ptr<TCollectionItemEx> NewItem() const override { return nullptr; }
};
