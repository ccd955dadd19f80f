/*
 * Checks a bounded queue between one producer and one consumer: it refuses when full or empty
 * instead of waiting, and values come out in the order they went in.
 */
#include "framework/core/spsc_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace ostrilon {
namespace {

TEST(SpscQueue, AFullQueueRefusesAndKeepsOrder)
{
  SpscQueue<int> queue(2);
  EXPECT_TRUE(queue.Push(1));
  EXPECT_TRUE(queue.Push(2));
  EXPECT_FALSE(queue.Push(3));
  int value = 0;
  ASSERT_TRUE(queue.Pop(value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(queue.Push(4));
  ASSERT_TRUE(queue.Pop(value));
  EXPECT_EQ(value, 2);
  ASSERT_TRUE(queue.Pop(value));
  EXPECT_EQ(value, 4);
  EXPECT_FALSE(queue.Pop(value));
}

TEST(SpscQueue, OneProducerAndOneConsumerOnTwoThreads)
{
  SpscQueue<int> queue(64);
  constexpr int kCount = 100000;
  std::thread producer([&queue] {
    // The counter moves on only after a successful push, so a value refused by the full queue is
    // tried again. With 100000 values through 64 places, both sides meet the full and empty cases.
    for (int i = 0; i < kCount;)
    {
      if (queue.Push(i))
        ++i;
    }
  });
  int expected = 0;
  while (expected < kCount)
  {
    int value = 0;
    if (queue.Pop(value))
    {
      ASSERT_EQ(value, expected);
      ++expected;
    }
  }
  producer.join();
}

} // namespace
} // namespace ostrilon
