#include "framework/core/midi_queue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ostrilon {

namespace {

// Messages that fill whole pages and cover size, computed without overflow.
// Returns 0 when the result would not fit the int capacity the queue reports.
size_t WholePages(int size)
{
  constexpr int64_t perPage = MidiQueue::kMessagesPerPage;
  const int64_t wanted = size < 1 ? 1 : size;
  const int64_t pages = (wanted + perPage - 1) / perPage;
  const int64_t messages = pages * perPage;
  if (messages > INT32_MAX)
    return 0;
  return static_cast<size_t>(messages);
}

} // namespace

MidiQueue::MidiQueue(int size)
{
  Resize(size);
}

MidiQueue::~MidiQueue()
{
  std::free(mBuf);
}

bool MidiQueue::Grow(size_t capacity)
{
  if (capacity == 0)
    return false;
  // Move the live messages to the front first, so they survive the reallocation in place.
  if (mFront > 0)
  {
    std::memmove(mBuf, mBuf + mFront, (mBack - mFront) * sizeof(MidiMessage));
    mBack -= mFront;
    mFront = 0;
  }
  if (capacity < mBack)
    capacity = mBack;
  // The storage is only replaced when the capacity changes.
  if (capacity == mCapacity)
    return true;
  void* grown = std::realloc(mBuf, capacity * sizeof(MidiMessage));
  if (!grown)
    return false;
  mBuf = static_cast<MidiMessage*>(grown);
  mCapacity = capacity;
  return true;
}

int MidiQueue::Resize(int size)
{
  const size_t capacity = WholePages(size);
  if (capacity > 0 && capacity >= mBack - mFront && Grow(capacity))
    mGranule = capacity;
  return GetSize();
}

void MidiQueue::Add(const MidiMessage& msg)
{
  if (mBack == mCapacity)
  {
    if (mFront > 0)
    {
      std::memmove(mBuf, mBuf + mFront, (mBack - mFront) * sizeof(MidiMessage));
      mBack -= mFront;
      mFront = 0;
    }
    else if (mGranule == 0 || mCapacity > static_cast<size_t>(INT32_MAX) - mGranule || !Grow(mCapacity + mGranule))
    {
      return;
    }
  }

  size_t at = mBack;
  while (at > mFront && mBuf[at - 1].mOffset > msg.mOffset)
  {
    mBuf[at] = mBuf[at - 1];
    --at;
  }
  mBuf[at] = msg;
  ++mBack;
}

} // namespace ostrilon
