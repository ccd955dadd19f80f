#pragma once

#include "engine/euclidean_pattern.h"
#include "engine/held_notes.h"
#include "engine/lane_mode.h"
#include "engine/pattern_mutex.h"
#include "engine/sequencer_lane.h"
#include "framework/core/realtime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

namespace ostrilon {

constexpr int kLaneCount = 16;

// The sequencer engine: 16 lanes, every per-lane setting that shapes a lane's
// pattern or output, and the notes held at the MIDI input.
//
// Settings arrive from the audio thread (host automation) and the UI thread
// (editor, link groups); each is an atomic written with a sequentially
// consistent exchange. A setter that shapes the lane rebuilds it before it
// returns. The parameter layer stores the switches and masks that need no
// rebuild straight into the public arrays; block rendering reads them.
//
// Setters that check a range throw the message text as a plain character
// string, and store nothing then. Only the upper bound is checked.
class EuclideanSequencer
{
public:
  EuclideanSequencer();
  EuclideanSequencer(const EuclideanSequencer&) = delete;
  EuclideanSequencer& operator=(const EuclideanSequencer&) = delete;

  // Rebuilds only while Beats do not exceed Steps.
  void SetSteps(int lane, int32_t steps);
  void SetBeats(int lane, int32_t beats);
  // Stores the smaller of shift and the lane's Steps.
  void SetShift(int lane, int32_t shift);
  void SetTranspose(int lane, int32_t semitones);
  // 0-based; 17 or more throws.
  void SetChannel(int lane, int32_t channel);
  void SetMode(int lane, int32_t mode);
  void SetMessageNumber(int lane, int32_t number);
  void SetMessageValue(int lane, int32_t value);
  void SetMessageLength(int lane, double length);
  // Steps per whole note (16 = sixteenth notes); no rebuild.
  void SetRate(int lane, int32_t rate);
  // Either order; both bounds are clamped into 0..127. No rebuild.
  void SetLfoRange(int lane, int32_t min, int32_t max);
  void SetSequenceOn(int lane, bool on);
  // Audio thread, every sample.
  void SetLaneModulation(int lane, double modulation) OSTRILON_NONBLOCKING
  {
    mLanes[static_cast<size_t>(lane)].mModulation.store(modulation, std::memory_order_relaxed);
  }

  int32_t GetSteps(int lane) const { return mSteps[static_cast<size_t>(lane)].load(); }

  // MIDI input, audio thread. Notes outside 0..127 are ignored. True when the
  // held notes changed.
  bool AddHeldNote(int32_t note) OSTRILON_NONBLOCKING { return mHeldNotes.Add(note); }
  bool RemoveHeldNote(int32_t note) OSTRILON_NONBLOCKING { return mHeldNotes.Remove(note); }
  // The held notes in the order the arpeggio and chord lanes use; returns the count.
  int GetHeldNotes(HeldNotes::List& out) const { return mHeldNotes.Read(out); }

  // Rebuilds the lane's pattern, templates, step slots and hit mask from its
  // settings and the held notes, and publishes them at once. While the lane's
  // Beats exceed its Steps (or Steps exceed the 256 step slots) the lane keeps
  // its previous pattern.
  //
  // Never waits: while another thread is rebuilding, the rebuild is left to
  // that thread, or to the next call here or of CompletePendingRebuilds. Any
  // thread.
  void RebuildLane(int lane) OSTRILON_NONBLOCKING;
  // Rebuilds what earlier calls had to leave; true when nothing is left.
  // Block rendering calls it at every block start, the UI pump every pass.
  bool CompletePendingRebuilds() OSTRILON_NONBLOCKING;

  // After one message of MIDI input (audio thread): rebuilds what the message
  // can have changed, with the same outcome as rebuilding every lane in order.
  // Only the arpeggio and chord lanes follow the held notes, and a message
  // that changed none of them (a controller, pitch bend, a note already held)
  // rebuilds nothing once a rebuild after input has left the lanes and the
  // held notes' order as it found them.
  void RebuildAfterMidiInput(bool heldNotesChanged) OSTRILON_NONBLOCKING;

  SequencerLane& GetLane(int lane) { return mLanes[static_cast<size_t>(lane)]; }
  const SequencerLane& GetLane(int lane) const { return mLanes[static_cast<size_t>(lane)]; }
  // The lane's rotated Euclidean pattern as '1' and '0', for inspection while
  // no rebuild runs.
  std::string_view GetPattern(int lane) const;

  template <typename T>
  using PerLane = std::array<std::atomic<T>, kLaneCount>;

  std::array<SequencerLane, kLaneCount> mLanes;
  PerLane<int32_t> mSteps{};
  PerLane<int32_t> mBeats{};
  PerLane<int32_t> mShift{};
  PerLane<int32_t> mTranspose{};
  PerLane<int32_t> mChannel{};
  PerLane<int32_t> mMode{};
  PerLane<int32_t> mMessageNumber{};
  PerLane<int32_t> mMessageValue{};
  PerLane<double> mMessageLength{};
  PerLane<bool> mSequenceOn{};
  std::atomic<int32_t> mSoloMask{0};
  HeldNotes mHeldNotes;
  std::array<std::array<char, kMaxPatternLength + 1>, kLaneCount> mPatterns{};
  PerLane<int32_t> mHitMask{};
  PerLane<int32_t> mCustomMaskLow{};
  PerLane<int32_t> mCustomMaskHigh{};
  PerLane<bool> mCustomPattern{};
  PerLane<int32_t> mAccentMaskLow{};
  PerLane<int32_t> mAccentMaskHigh{};
  // The engine's only lock, taken only by the rebuilds.
  PatternMutex mPatternMutex;

private:
  // The held notes as one round of rebuilds reads them: looked at once, on
  // the first lane that needs them; an arpeggio lane sorts that look, and the
  // lanes after it see the sorted list.
  struct HeldNotesInRound
  {
    HeldNotes::Snapshot mSnapshot;
    bool mTaken = false;
    HeldNotes::List mNotes;
    int mCount = -1; // the list not read yet
  };

  void RequestRebuilds(uint32_t lanes) OSTRILON_NONBLOCKING;
  void BuildLane(int lane, HeldNotesInRound& held) OSTRILON_NONBLOCKING;
  void BuildTemplates(int lane, LanePattern& pattern, HeldNotesInRound& held) OSTRILON_NONBLOCKING;

  // Lanes whose rebuild was asked for and not yet done (bit per lane).
  std::atomic<uint32_t> mPendingRebuilds{0};
  // Counts the rebuilds asked for outside RebuildAfterMidiInput.
  std::atomic<uint64_t> mRebuildRequests{0};
  // The last rebuild after MIDI input (audio thread only): whether it ended
  // where it started, and the counts it ended with.
  bool mInputRebuildSettled = false;
  uint64_t mInputRebuildRequests = 0;
  uint64_t mInputRebuildHeldChanges = 0;
};

} // namespace ostrilon
