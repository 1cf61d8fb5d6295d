/*
 * Forwards each tick to the base update, then to OnTickUpdate, if set, under the collection's
 * lock.
 */
#include "client/model/UTickUpdateObserver.h"


void TTickUpdateObserver::UpdateTick(const TTick& Tick, bool& Changed) {
  TCollectionEx::UpdateTick(Tick, Changed);
  if (!OnTickUpdate) return;
  TListLock lock(*this);
  OnTickUpdate(this, Tick);
}
