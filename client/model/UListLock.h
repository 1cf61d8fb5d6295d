// Scoped hold of a record list's re-entrant lock.
#pragma once

#include "Public/Serializer.h"

class TListLock {
 public:
  explicit TListLock(const TCollectionEx& List) : List_(List) { List_.Lock(); }
  ~TListLock() { List_.Unlock(); }
  TListLock(const TListLock&) = delete;
  TListLock& operator=(const TListLock&) = delete;

 private:
  const TCollectionEx& List_;
};
