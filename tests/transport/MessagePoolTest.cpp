/*
 * Checks three rules of TMessagePool. The search for a free slot starts just after the slot handed
 * out last and wraps around. A slot that is the only free one and is also the last one handed out
 * is not found. A reply is delivered by tag only to a slot whose request is still waiting. Each
 * acquire gives the slot a tag that no other slot holds and that is never 0.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/transport/UMessagePool.h"

namespace {

// A fresh pool hands out slot 1 first, then 2, 3 and so on, and slot 0 last. Once all kSlots are
// taken, Acquire answers -1.
TEST(MessagePool, SearchStartsAfterTheLastSlotAndWraps) {
  TMessagePool Pool;
  std::vector<int> Order;
  for (int I = 0; I < TMessagePool::kSlots; ++I) Order.push_back(Pool.Acquire());
  EXPECT_EQ(Order.front(), 1);
  EXPECT_EQ(Order[98], 99);
  EXPECT_EQ(Order.back(), 0);
  EXPECT_EQ(Pool.Acquire(), -1);

  Pool.Release(50);
  Pool.Release(20);
  // Slot 0 was handed out last, so the search starts at slot 1. It reaches 20 before 50, whatever
  // order they were released in.
  EXPECT_EQ(Pool.Acquire(), 20);  // searched from slot 1, after the last slot 0
  EXPECT_EQ(Pool.Acquire(), 50);
}

TEST(MessagePool, TheLastSlotAloneFreeIsNotFound) {
  TMessagePool Pool;
  for (int I = 0; I < TMessagePool::kSlots; ++I) Pool.Acquire();
  ASSERT_EQ(Pool.LastSlot(), 0);
  Pool.Release(0);
  // Slot 0 is free but was the last one handed out; the search starts at 1 and stops before
  // reaching 0 again, so nothing is found.
  EXPECT_EQ(Pool.Acquire(), -1);
  Pool.Release(7);
  EXPECT_EQ(Pool.Acquire(), 7);
}

TEST(MessagePool, RepliesFindOnlyTheirWaitingSlot) {
  TMessagePool Pool;
  int A = Pool.Acquire();
  int B = Pool.Acquire();
  uint32_t TagA = Pool.Tag(A);
  const std::string Body = "tag+code+payload";
  const auto* P = reinterpret_cast<const uint8_t*>(Body.data());

  // Tag 0 never matches a waiting slot, so this delivery is refused and nothing is stored.
  EXPECT_FALSE(Pool.Deliver(0, P, Body.size()));
  EXPECT_TRUE(Pool.Deliver(TagA, P, Body.size()));
  EXPECT_TRUE(Pool.Replied(A));
  EXPECT_FALSE(Pool.Replied(B));
  EXPECT_EQ(Pool.Reply(A), Body);

  // Once the request gave up, its reply belongs to nobody, even when the slot waits again.
  Pool.Release(A);
  EXPECT_FALSE(Pool.Deliver(TagA, P, Body.size()));
  // Slot B is still held, so kSlots - 1 acquires take every free slot, A among them, under a new
  // tag.
  for (int I = 0; I < TMessagePool::kSlots - 1; ++I) Pool.Acquire();
  ASSERT_TRUE(Pool.InUse(A));
  EXPECT_FALSE(Pool.Deliver(TagA, P, Body.size()));

  // All kSlots tags are distinct and none is 0, so a reply can never match two slots or match a
  // tagless push.
  std::set<uint32_t> Tags;
  for (int I = 0; I < TMessagePool::kSlots; ++I) Tags.insert(Pool.Tag(I));
  EXPECT_EQ(Tags.size(), size_t(TMessagePool::kSlots));
  EXPECT_EQ(Tags.count(0), 0u);
}

}  // namespace
