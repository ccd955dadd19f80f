#pragma once

#include "engine/euclidean_pattern.h"
#include "engine/held_notes.h"
#include "engine/lane_mode.h"
#include "engine/sequencer_lane.h"
#include "framework/realtime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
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

  // MIDI input, audio thread. Notes outside 0..127 are ignored.
  void AddHeldNote(int32_t note) OSTRILON_NONBLOCKING { mHeldNotes.Add(note); }
  void RemoveHeldNote(int32_t note) OSTRILON_NONBLOCKING { mHeldNotes.Remove(note); }
  // The held notes in the order the arpeggio and chord lanes use; returns the count.
  int GetHeldNotes(HeldNotes::List& out) const { return mHeldNotes.Read(out); }

  // Rebuilds the lane's pattern, templates, step slots and hit mask from its
  // settings and the held notes, and publishes them at once. While the lane's
  // Beats exceed its Steps (or Steps exceed the 256 step slots) the lane keeps
  // its previous pattern. Waits at most for one rebuild on the other thread.
  void RebuildLane(int lane);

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
  // The engine's only lock, taken only inside RebuildLane.
  std::mutex mPatternMutex;

private:
  void BuildTemplates(int lane, LanePattern& pattern);
};

} // namespace ostrilon
