#pragma once

#include "framework/core/realtime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

namespace ostrilon {

// The notes held at the MIDI input, without duplicates, in the order that the
// arpeggio and chord lanes use: arrival order, until an arpeggio rebuild sorts
// the whole list; notes that arrive later follow the sorted ones in arrival
// order.
//
// No lock: the audio thread adds and removes notes while a rebuild on the UI
// thread may read or sort the list. Each note 0..127 keeps the sequence number
// of its arrival (0 while not held), and a sort only records its direction and
// the newest arrival it covered. The list is then: the notes that arrived up to
// that sort, in the sort's direction, followed by the later ones by arrival.
// Only the last sort matters, because every sort orders the whole list.
class HeldNotes
{
public:
  static constexpr int kNoteCount = 128;
  using List = std::array<int32_t, kNoteCount>;

  // Appends the note unless it is already held; notes outside 0..127 are
  // ignored. True when the list changed.
  bool Add(int32_t note) OSTRILON_NONBLOCKING;
  // Removes the note if held; the others keep their order. True when the list changed.
  bool Remove(int32_t note) OSTRILON_NONBLOCKING;
  // Counts every change of the list: its notes or their order.
  uint64_t ChangeCount() const { return mChanges.load(); }

  // One look at the held notes (each with its arrival), for a caller that
  // reads or sorts the list several times over without the notes changing in
  // between (a round of rebuilds).
  struct Snapshot
  {
    // Held notes in ascending note order with their arrival numbers.
    std::array<std::pair<uint64_t, int32_t>, kNoteCount> mNotes;
    int mCount = 0;
    uint64_t mNewest = 0;
  };
  void TakeSnapshot(Snapshot& snapshot) const;

  // Writes the list into out and returns how many notes it holds.
  int Read(List& out) const;
  int Read(const Snapshot& snapshot, List& out) const;
  // Sorts the whole list (ascending, or descending) and returns it like Read.
  // Callers serialise sorts (the engine calls it under its pattern mutex).
  int Sort(bool descending, List& out);
  int Sort(bool descending, const Snapshot& snapshot, List& out);

private:

  std::array<std::atomic<uint64_t>, kNoteCount> mArrival{};
  std::atomic<uint64_t> mLastArrival{0};
  // Newest arrival covered by the last sort, shifted left by one, or-ed with 1 when descending.
  std::atomic<uint64_t> mSortWord{0};
  std::atomic<uint64_t> mChanges{0};
};

} // namespace ostrilon
