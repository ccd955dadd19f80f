/*
 * Checks a queue that hands out MIDI messages by sample offset whatever order they were added in,
 * and the way its storage grows. Messages are read with Peek and taken with Remove; taken ones
 * keep their slots until a resize or a full queue moves the rest to the front.
 */
#include "framework/core/midi_queue.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace ostrilon {
namespace {

MidiMessage Msg(int offset, int data1)
{
  return {offset, 0x90, static_cast<uint8_t>(data1), 100};
}

std::vector<std::pair<int, int>> Drain(MidiQueue& queue)
{
  std::vector<std::pair<int, int>> out;
  while (!queue.Empty())
  {
    out.emplace_back(queue.Peek().mOffset, queue.Peek().mData1);
    queue.Remove();
  }
  return out;
}

TEST(MidiQueue, KeepsOffsetOrderAndArrivalOrderWithinAnOffset)
{
  MidiQueue queue;
  queue.Add(Msg(5, 1));
  queue.Add(Msg(0, 2));
  queue.Add(Msg(5, 3));
  queue.Add(Msg(2, 4));
  queue.Add(Msg(0, 5));
  const std::vector<std::pair<int, int>> expected{{0, 2}, {0, 5}, {2, 4}, {5, 1}, {5, 3}};
  EXPECT_EQ(Drain(queue), expected);
}

TEST(MidiQueue, CapacityCoversWholePages)
{
  struct Case { int asked; int capacity; };
  // Capacity is rounded up to pages of 512 messages, with one page as the minimum: 513 needs two
  // pages and gives 1024.
  for (const Case c : {Case{0, 512}, Case{1, 512}, Case{512, 512}, Case{513, 1024}, Case{4096, 4096}})
  {
    MidiQueue queue(c.asked);
    EXPECT_EQ(queue.GetSize(), c.capacity) << "asked " << c.asked;
    EXPECT_EQ(queue.GetGranule(), c.capacity) << "asked " << c.asked;
  }
}

TEST(MidiQueue, ResizeBeyondThirtyTwoBitsKeepsTheOldCapacity)
{
  MidiQueue queue(1000);
  // Rounding INT_MAX up to a whole page would pass the int range, so the request is refused and
  // the 1024 made from 1000 stays.
  EXPECT_EQ(queue.Resize(INT_MAX), 1024);
  queue.Add(Msg(0, 1));
  EXPECT_EQ(queue.ToDo(), 1);
}

// Every reset of a plug-in resizes its lane queues; one whose block size did
// not change must not copy megabytes of queue storage for nothing.
TEST(MidiQueue, ResizeToTheSameCapacityKeepsTheStorage)
{
  MidiQueue queue(16512);
  queue.Add(Msg(0, 1));
  queue.Add(Msg(5, 2));
  queue.Remove();
  // Exactly one message has been taken, so the slot before the front one is the start of the
  // storage.
  const MidiMessage* storage = &queue.Peek() - 1;
  EXPECT_EQ(queue.Resize(16512), 16896);
  EXPECT_EQ(queue.ToDo(), 1);
  EXPECT_EQ(&queue.Peek(), storage); // moved to the front of the same storage
  EXPECT_EQ(queue.Peek().mOffset, 5);
}

TEST(MidiQueue, FullQueueDiscardsTakenMessagesBeforeGrowing)
{
  MidiQueue queue;
  for (int i = 0; i < 512; ++i)
    queue.Add(Msg(i, i % 128));
  for (int i = 0; i < 10; ++i)
    queue.Remove();
  // The queue is full, but 10 slots are already taken: dropping them leaves 502 messages, and this
  // one makes 503 without growth.
  queue.Add(Msg(1000, 7));
  EXPECT_EQ(queue.GetSize(), 512);
  EXPECT_EQ(queue.ToDo(), 503);
  EXPECT_EQ(queue.Peek().mOffset, 10);
}

TEST(MidiQueue, FullQueueWithNothingTakenGrowsByItsGranule)
{
  MidiQueue queue(600); // two pages, granule 1024
  // The 1025th message finds all 1024 slots waiting and adds one granule. All share offset 0, so
  // order of arrival must survive the move.
  for (int i = 0; i < 1025; ++i)
    queue.Add(Msg(0, i % 128));
  EXPECT_EQ(queue.GetSize(), 2048);
  EXPECT_EQ(queue.ToDo(), 1025);
  int n = 0;
  while (!queue.Empty())
  {
    EXPECT_EQ(queue.Peek().mData1, n % 128);
    queue.Remove();
    ++n;
  }
}

} // namespace
} // namespace ostrilon
