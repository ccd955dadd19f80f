#pragma once

#include "framework/core/midi_message.h"

#include <cstddef>

namespace ostrilon {

// A queue of MIDI messages kept in order of their sample offset.
//
// Capacity always covers whole 4096-byte pages. Adding to a full queue first
// discards the messages already taken from its front and, when there are none,
// grows by its granule (the capacity it was last sized to). A message that
// still has no room after a failed growth is dropped. Nothing here throws.
class MidiQueue
{
public:
  static constexpr int kPageBytes = 4096;
  static constexpr int kMessagesPerPage = kPageBytes / static_cast<int>(sizeof(MidiMessage));

  explicit MidiQueue(int size = kMessagesPerPage);
  ~MidiQueue();

  MidiQueue(const MidiQueue&) = delete;
  MidiQueue& operator=(const MidiQueue&) = delete;

  // Sizes the queue to hold at least size messages, rounded up to whole pages,
  // and makes that the growth granule. Queued messages are kept. Returns the
  // capacity; a failed allocation keeps the previous capacity.
  int Resize(int size);

  // Inserts after every queued message whose offset is not greater, so
  // messages of one offset leave in the order they were added.
  void Add(const MidiMessage& msg);

  void Remove() { if (mFront < mBack) ++mFront; }
  const MidiMessage& Peek() const { return mBuf[mFront]; }
  bool Empty() const { return mFront == mBack; }
  int ToDo() const { return static_cast<int>(mBack - mFront); }
  void Clear() { mFront = mBack = 0; }

  int GetSize() const { return static_cast<int>(mCapacity); }
  int GetGranule() const { return static_cast<int>(mGranule); }

private:
  bool Grow(size_t capacity);

  MidiMessage* mBuf = nullptr;
  size_t mCapacity = 0;
  size_t mGranule = 0;
  size_t mFront = 0;
  size_t mBack = 0;
};

} // namespace ostrilon
