#pragma once

#include "engine/lane_pattern.h"
#include "engine/step_event.h"
#include "framework/core/midi_queue.h"
#include "framework/core/realtime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

namespace ostrilon {

// Converts a host's samples per beat (sample rate × 60 / tempo) to the lane
// clock's whole number, truncated toward zero. A value that is not finite, is
// below 1 or does not fit 32 bits gives 0, which the lane clock treats as "no
// tempo": it emits no step until a usable value arrives.
int32_t SamplesPerBeatFromHost(double samplesPerBeat);

// One lane of the sequencer: a clock driven once per sample that turns the
// musical position into steps, emits each new step's events (with accents, LFO
// modulation and the velocity range applied) into its own output queue, and
// releases every note it started when its length has run out.
//
// Threads: everything here runs on the audio thread, except the pattern
// building (BeginPatternBuild / PublishPattern, called by the engine's
// RebuildLane under its pattern mutex on either thread) and the atomics that
// other threads read or write (the setters of the engine store into them).
//
// Patterns: a rebuild fills one of three pattern buffers aside, one that is
// neither the published one nor the one the audio thread reads, and publishes
// it with one atomic store. The audio thread announces the buffer it reads and
// re-checks that it is still the published one before using it.
class SequencerLane
{
public:
  static constexpr int kSoundingCapacity = 128;

  SequencerLane() = default;
  SequencerLane(const SequencerLane&) = delete;
  SequencerLane& operator=(const SequencerLane&) = delete;

  // Block set-up: the host's position in quarter notes at the block start, and
  // the block's samples per beat (0 or less: no tempo, no step is emitted).
  void SetBeatPosition(double beatPosition) OSTRILON_NONBLOCKING;
  void SetSamplesPerBeat(int32_t samplesPerBeat) OSTRILON_NONBLOCKING;
  // Any thread; takes effect at the lane's next sample.
  void SetStepsPerBeat(double stepsPerBeat) { mStepsPerBeat.store(stepsPerBeat); }

  void ArmLane() OSTRILON_NONBLOCKING;
  // Releases every sounding note at offset 0, if the lane was armed.
  void StopLane() OSTRILON_NONBLOCKING;

  // One sample of the clock at the given offset within the block.
  void TickLane(int32_t offset) OSTRILON_NONBLOCKING;
  // Queues the events of one step at the given offset.
  void EmitStep(int32_t step, int32_t offset) OSTRILON_NONBLOCKING;

  // How many of the coming samples TickLane would only count: no step to
  // evaluate, no note to release, no new pattern or rate to take up. A lane
  // that is not armed and sounds nothing shows nothing of its ticks, and one
  // without a pattern does not even count them: both are quiet for good
  // (kQuietForGood) until a new pattern is published or the lane is armed.
  int64_t QuietSamples() const OSTRILON_NONBLOCKING;
  // Stands for count calls of TickLane that QuietSamples said would only count.
  void SkipQuietSamples(int64_t count) OSTRILON_NONBLOCKING;
  static constexpr int64_t kQuietForGood = std::numeric_limits<int64_t>::max();

  MidiQueue& GetOutputQueue() { return mOutputQueue; }
  const MidiQueue& GetOutputQueue() const { return mOutputQueue; }

  // Any thread.
  int32_t GetCurrentStep() const { return mCurrentStep.load(); }
  int32_t GetPatternLength() const { return mPatternLength.load(); }
  bool IsArmed() const { return mArmed.load(); }
  // Audio thread.
  int GetSoundingCount() const { return mSoundingCount; }

  // Pattern building, for RebuildLane under the engine's pattern mutex: the
  // buffer to fill, and its publication.
  LanePattern& BeginPatternBuild();
  void PublishPattern();
  // The published pattern, for inspection while no rebuild runs.
  const LanePattern& GetPublishedPattern() const { return mPatterns[static_cast<size_t>(mPublished.load())]; }

  // Shared with other threads.
  std::atomic<double> mModulation{0.0};       // LFO modulation, set every sample
  std::atomic<int32_t> mPatternLength{0};     // length of the published pattern
  std::atomic<double> mStepsPerBeat{0.0};     // rate / 4, set by SetRate on any thread
  std::atomic<int32_t> mLfoRange{0x7f00};     // LFO Max × 256 + LFO Min, ordered, 0..127 each

  // Written by block rendering every block (audio thread).
  bool mCustom = false;    // play mStepMask and the templates instead of the step slots
  int32_t mStepMask = 0;   // bit i: step i is a hit of the custom pattern
  int32_t mAccentMask = 0; // bit i: step i is accented (custom pattern only)

private:
  struct SoundingNote
  {
    uint8_t mStatus = 0;
    uint8_t mNote = 0;
    int64_t mReleaseTick = 0; // tick at which the countdown of its length reaches 1
  };

  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  static constexpr int64_t kNow = std::numeric_limits<int64_t>::min();

  void SwitchToPublished(int32_t published) OSTRILON_NONBLOCKING;
  void TickSlowly(int32_t offset) OSTRILON_NONBLOCKING;
  void RecomputeClock(double stepsPerBeat) OSTRILON_NONBLOCKING;
  void ForgetStep() OSTRILON_NONBLOCKING;
  double StepPositionAt(int64_t sample) const { return mClockBase + static_cast<double>(sample) * mClockStepPerSample; }
  void UpdateStep(const LanePattern& pattern, int32_t offset) OSTRILON_NONBLOCKING;
  void ReleaseDueNotes(int32_t offset) OSTRILON_NONBLOCKING;
  void ReleaseNote(uint8_t note, int32_t offset) OSTRILON_NONBLOCKING;
  void Emit(const LanePattern& pattern, int32_t step, int32_t offset) OSTRILON_NONBLOCKING;
  void Play(const StepEvent& event, int32_t step, int32_t offset) OSTRILON_NONBLOCKING;

  // Clock, audio thread. mTick counts the samples ticked while the lane had a
  // pattern. The step position at the n-th of them after the last
  // SetBeatPosition is mClockBase + n × mClockStepPerSample: computed from the
  // block start, never accumulated, so that every step lands on its exact
  // sample. Between events (a step change, a note to release, a new pattern,
  // position, tempo, rate or arming) a tick only counts.
  int64_t mTick = 0;
  int64_t mNextEventTick = kNow;
  int64_t mNextStepTick = kNow;
  int64_t mNextReleaseTick = kNever;
  int64_t mPositionTick = 1; // the tick of sample 0 after the last SetBeatPosition
  double mClockStepsPerBeat = 0.0;
  double mClockBase = 0.0;
  double mClockStepPerSample = 0.0;
  double mBeatPosition = 0.0;
  int32_t mSamplesPerBeat = 0;
  int32_t mReadingIndex = 0; // audio thread's copy of mReading
  std::atomic<int32_t> mCurrentStep{-1}; // last step emitted
  std::atomic<bool> mArmed{false};

  // Pattern buffers.
  std::atomic<int32_t> mPublished{0};
  std::atomic<int32_t> mReading{0}; // written by the audio thread only
  int32_t mBuilding = 0;            // under the engine's pattern mutex
  std::array<LanePattern, 3> mPatterns;

  std::array<SoundingNote, kSoundingCapacity> mSounding{};
  int mSoundingCount = 0;
  MidiQueue mOutputQueue{MidiQueue::kMessagesPerPage};
};

inline void SequencerLane::TickLane(int32_t offset) OSTRILON_NONBLOCKING
{
  const int32_t published = mPublished.load(std::memory_order_acquire);
  if (published != mReadingIndex) [[unlikely]]
    SwitchToPublished(published);
  ++mTick;
  if (mTick < mNextEventTick && mStepsPerBeat.load(std::memory_order_relaxed) == mClockStepsPerBeat) [[likely]]
    return;
  TickSlowly(offset);
}

inline int64_t SequencerLane::QuietSamples() const OSTRILON_NONBLOCKING
{
  if (mPublished.load(std::memory_order_acquire) != mReadingIndex)
    return 0;
  if (mPatterns[static_cast<size_t>(mReadingIndex)].GetPatternLength() <= 0)
    return kQuietForGood;
  if (mStepsPerBeat.load(std::memory_order_relaxed) != mClockStepsPerBeat)
    return 0;
  if (mSoundingCount == 0 && !mArmed.load(std::memory_order_relaxed))
    return kQuietForGood;
  return mNextEventTick > mTick ? mNextEventTick - mTick - 1 : 0;
}

inline void SequencerLane::SkipQuietSamples(int64_t count) OSTRILON_NONBLOCKING
{
  if (mPatterns[static_cast<size_t>(mReadingIndex)].GetPatternLength() > 0)
    mTick += count;
}

} // namespace ostrilon
