/*
 * Keeps the held-note list as one arrival number per note plus a packed sort word, so its order is
 * worked out on reading rather than stored. Adding and removing notes touch the arrival numbers,
 * sorting replaces the sort word, and reading combines a snapshot with that word. Changes to
 * either also raise the counter that callers compare to detect a changed list.
 */
#include "engine/held_notes.h"

#include <algorithm>
#include <utility>

namespace ostrilon {

bool HeldNotes::Add(int32_t note) OSTRILON_NONBLOCKING
{
  if (note < 0 || note >= kNoteCount)
    return false;
  std::atomic<uint64_t>& arrival = mArrival[static_cast<size_t>(note)];
  if (arrival.load(std::memory_order_relaxed) != 0)
    return false;
  // The added 1 makes the first arrival 1, because 0 marks a note that is not held.
  arrival.store(mLastArrival.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
  mChanges.fetch_add(1);
  return true;
}

bool HeldNotes::Remove(int32_t note) OSTRILON_NONBLOCKING
{
  if (note < 0 || note >= kNoteCount)
    return false;
  if (mArrival[static_cast<size_t>(note)].exchange(0, std::memory_order_acq_rel) == 0)
    return false;
  mChanges.fetch_add(1);
  return true;
}

void HeldNotes::TakeSnapshot(Snapshot& snapshot) const
{
  snapshot.mCount = 0;
  snapshot.mNewest = 0;
  for (int32_t note = 0; note < kNoteCount; ++note)
  {
    const uint64_t arrival = mArrival[static_cast<size_t>(note)].load(std::memory_order_acquire);
    if (arrival == 0)
      continue;
    snapshot.mNotes[static_cast<size_t>(snapshot.mCount++)] = {arrival, note};
    snapshot.mNewest = std::max(snapshot.mNewest, arrival);
  }
}

int HeldNotes::Read(List& out) const
{
  Snapshot snapshot;
  TakeSnapshot(snapshot);
  return Read(snapshot, out);
}

int HeldNotes::Read(const Snapshot& snapshot, List& out) const
{
  // With 64 arriving first and 60 second, an ascending sort stores 2 << 1 = 4; a 62 arriving third
  // lies beyond 2, so the list reads 60, 64, 62.
  const uint64_t sortWord = mSortWord.load(std::memory_order_acquire);
  const uint64_t sortedUpTo = sortWord >> 1;
  const bool descending = (sortWord & 1) != 0;

  // The notes covered by the last sort come first; the snapshot holds them in ascending order.
  int count = 0;
  Snapshot later;
  for (int i = 0; i < snapshot.mCount; ++i)
  {
    const auto& held = snapshot.mNotes[static_cast<size_t>(i)];
    if (held.first <= sortedUpTo)
      out[static_cast<size_t>(count++)] = held.second;
    else
      later.mNotes[static_cast<size_t>(later.mCount++)] = held;
  }
  // Reversing before the later notes are appended keeps those in arrival order.
  if (descending)
    std::reverse(out.begin(), out.begin() + count);

  // The later ones by arrival.
  std::sort(later.mNotes.begin(), later.mNotes.begin() + later.mCount);
  for (int i = 0; i < later.mCount; ++i)
    out[static_cast<size_t>(count++)] = later.mNotes[static_cast<size_t>(i)].second;
  return count;
}

int HeldNotes::Sort(bool descending, List& out)
{
  Snapshot snapshot;
  TakeSnapshot(snapshot);
  return Sort(descending, snapshot, out);
}

int HeldNotes::Sort(bool descending, const Snapshot& snapshot, List& out)
{
  const uint64_t sortWord = snapshot.mNewest << 1 | (descending ? 1u : 0u);
  // An equal word means the same direction and newest arrival, so the order stands and repeated
  // arpeggio rebuilds can settle.
  if (mSortWord.exchange(sortWord, std::memory_order_acq_rel) != sortWord)
    mChanges.fetch_add(1);
  for (int i = 0; i < snapshot.mCount; ++i)
  {
    const int from = descending ? snapshot.mCount - 1 - i : i;
    out[static_cast<size_t>(i)] = snapshot.mNotes[static_cast<size_t>(from)].second;
  }
  return snapshot.mCount;
}

} // namespace ostrilon
