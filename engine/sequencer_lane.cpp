#include "engine/sequencer_lane.h"

#include "engine/numeric_conversion.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace ostrilon {

namespace {

// A step due exactly at a sample must not slip to the next sample through
// rounding in the host's position or in the clock: the clock counts a
// ten-thousandth of a sample early as on time.
constexpr double kOnTimeTolerance = 1e-4;
// Beyond this many steps a double no longer counts single steps.
constexpr double kMaxStepPosition = 4503599627370496.0; // 2^52

MidiMessage NoteOff(uint8_t status, uint8_t note, int32_t offset)
{
  return {offset, static_cast<uint8_t>(0x80 | (status & 0x0F)), note, 0};
}

// Clamps into [low, high]; a value that is not a number ends at high.
double ClampToRange(double value, double low, double high)
{
  value = value < high ? value : high;
  return value > low ? value : low;
}

} // namespace

int32_t SamplesPerBeatFromHost(double samplesPerBeat)
{
  if (!(samplesPerBeat >= 1.0 && samplesPerBeat < 2147483648.0))
    return 0;
  return static_cast<int32_t>(samplesPerBeat);
}

void SequencerLane::SetBeatPosition(double beatPosition) OSTRILON_NONBLOCKING
{
  mBeatPosition = beatPosition;
  mPositionTick = mTick + 1;
  RecomputeClock(mStepsPerBeat.load(std::memory_order_relaxed));
}

void SequencerLane::SetSamplesPerBeat(int32_t samplesPerBeat) OSTRILON_NONBLOCKING
{
  // A tempo change without a new position continues from where the clock is.
  const int64_t elapsed = mTick + 1 - mPositionTick;
  if (elapsed > 0 && mSamplesPerBeat > 0)
  {
    mBeatPosition += static_cast<double>(elapsed) / mSamplesPerBeat;
    mPositionTick = mTick + 1;
  }
  mSamplesPerBeat = samplesPerBeat;
  RecomputeClock(mStepsPerBeat.load(std::memory_order_relaxed));
}

void SequencerLane::RecomputeClock(double stepsPerBeat) OSTRILON_NONBLOCKING
{
  mClockStepsPerBeat = stepsPerBeat;
  mClockStepPerSample = mSamplesPerBeat > 0 ? stepsPerBeat / mSamplesPerBeat : 0.0;
  mClockBase = stepsPerBeat * mBeatPosition + std::fabs(mClockStepPerSample) * kOnTimeTolerance;
  ForgetStep();
}

void SequencerLane::ForgetStep() OSTRILON_NONBLOCKING
{
  mNextStepTick = kNow;
  mNextEventTick = kNow;
}

void SequencerLane::ArmLane() OSTRILON_NONBLOCKING
{
  if (!mArmed.exchange(true))
    ForgetStep(); // the step under the clock may be due now
}

void SequencerLane::StopLane() OSTRILON_NONBLOCKING
{
  if (!mArmed.exchange(false))
    return;
  for (int i = 0; i < mSoundingCount; ++i)
    mOutputQueue.Add(NoteOff(mSounding[static_cast<size_t>(i)].mStatus, mSounding[static_cast<size_t>(i)].mNote, 0));
  mSoundingCount = 0;
  mNextReleaseTick = kNever;
}

void SequencerLane::SwitchToPublished(int32_t published) OSTRILON_NONBLOCKING
{
  // Announce the buffer, then make sure it is still the published one: a writer
  // that looked at mReading before the announcement may have picked it.
  for (;;)
  {
    mReading.store(published);
    const int32_t again = mPublished.load();
    if (again == published)
      break;
    published = again;
  }
  mReadingIndex = published;
  ForgetStep(); // the pattern length may have changed
}

LanePattern& SequencerLane::BeginPatternBuild()
{
  const int32_t published = mPublished.load();
  const int32_t reading = mReading.load();
  int32_t free = 0;
  while (free == published || free == reading)
    ++free;
  mBuilding = free;
  return mPatterns[static_cast<size_t>(free)];
}

void SequencerLane::PublishPattern()
{
  const int32_t length = mPatterns[static_cast<size_t>(mBuilding)].GetPatternLength();
  mPublished.store(mBuilding);
  mPatternLength.exchange(length);
}

void SequencerLane::TickSlowly(int32_t offset) OSTRILON_NONBLOCKING
{
  const LanePattern& pattern = mPatterns[static_cast<size_t>(mReadingIndex)];
  // Without a pattern nothing happens at all: no countdown, no step, no advance.
  if (pattern.GetPatternLength() <= 0)
  {
    --mTick;
    return;
  }
  if (mTick >= mNextReleaseTick)
    ReleaseDueNotes(offset);
  const double stepsPerBeat = mStepsPerBeat.load(std::memory_order_relaxed);
  if (stepsPerBeat != mClockStepsPerBeat)
    RecomputeClock(stepsPerBeat);
  if (mTick >= mNextStepTick)
    UpdateStep(pattern, offset);
  mNextEventTick = std::min(mNextStepTick, mNextReleaseTick);
}

void SequencerLane::UpdateStep(const LanePattern& pattern, int32_t offset) OSTRILON_NONBLOCKING
{
  const int64_t sample = mTick - mPositionTick;
  const double stepPosition = StepPositionAt(sample);
  // No tempo, or a position that is not a number or too far out to count
  // steps: no step until the clock is set again.
  if (mSamplesPerBeat <= 0 || !(std::fabs(stepPosition) < kMaxStepPosition))
  {
    mNextStepTick = kNever;
    return;
  }
  const double unwrapped = std::floor(stepPosition);
  const double length = pattern.GetPatternLength();
  double wrapped = std::fmod(unwrapped, length); // exact: both are whole numbers
  if (wrapped < 0.0)
    wrapped += length;
  const int32_t step = static_cast<int32_t>(wrapped);
  if (step != mCurrentStep.load(std::memory_order_relaxed) && mArmed.load(std::memory_order_relaxed))
  {
    Emit(pattern, step, offset);
    mCurrentStep.exchange(step);
  }

  // The first later sample whose position reaches the next step. The estimate
  // is checked against the very formula the step comes from, which never
  // decreases from sample to sample; if it cannot be pinned down in a few
  // tries, the next sample is simply evaluated again.
  if (!(mClockStepPerSample > 0.0))
  {
    mNextStepTick = mClockStepPerSample == 0.0 ? kNever : mTick + 1;
    return;
  }
  const double nextStep = unwrapped + 1.0;
  constexpr double kFarthest = 1099511627776.0; // 2^40 samples, re-evaluated then
  const double estimate = std::ceil((nextStep - mClockBase) / mClockStepPerSample);
  if (!(estimate < static_cast<double>(sample) + kFarthest))
  {
    mNextStepTick = mPositionTick + sample + static_cast<int64_t>(kFarthest);
    return;
  }
  int64_t next = sample + 1;
  if (estimate > static_cast<double>(next))
    next = static_cast<int64_t>(estimate);
  for (int tries = 0; tries < 4 && StepPositionAt(next) < nextStep; ++tries)
    ++next;
  for (int tries = 0; tries < 4 && next - 1 > sample && StepPositionAt(next - 1) >= nextStep; ++tries)
    --next;
  const bool pinned = StepPositionAt(next) >= nextStep && (next - 1 == sample || StepPositionAt(next - 1) < nextStep);
  mNextStepTick = mPositionTick + (pinned ? next : sample + 1);
}

void SequencerLane::ReleaseDueNotes(int32_t offset) OSTRILON_NONBLOCKING
{
  int64_t next = kNever;
  int kept = 0;
  for (int i = 0; i < mSoundingCount; ++i)
  {
    const SoundingNote note = mSounding[static_cast<size_t>(i)];
    if (note.mReleaseTick <= mTick)
    {
      mOutputQueue.Add(NoteOff(note.mStatus, note.mNote, offset));
      continue;
    }
    next = std::min(next, note.mReleaseTick);
    mSounding[static_cast<size_t>(kept++)] = note;
  }
  mSoundingCount = kept;
  mNextReleaseTick = next;
}

void SequencerLane::ReleaseNote(uint8_t note, int32_t offset) OSTRILON_NONBLOCKING
{
  int kept = 0;
  for (int i = 0; i < mSoundingCount; ++i)
  {
    const SoundingNote sounding = mSounding[static_cast<size_t>(i)];
    if (sounding.mNote == note)
    {
      mOutputQueue.Add(NoteOff(sounding.mStatus, sounding.mNote, offset));
      continue;
    }
    mSounding[static_cast<size_t>(kept++)] = sounding;
  }
  mSoundingCount = kept;
}

void SequencerLane::EmitStep(int32_t step, int32_t offset) OSTRILON_NONBLOCKING
{
  const int32_t published = mPublished.load(std::memory_order_acquire);
  if (published != mReadingIndex)
    SwitchToPublished(published);
  Emit(mPatterns[static_cast<size_t>(mReadingIndex)], step, offset);
}

void SequencerLane::Emit(const LanePattern& pattern, int32_t step, int32_t offset) OSTRILON_NONBLOCKING
{
  if (mCustom)
  {
    const auto mask = static_cast<uint32_t>(mStepMask);
    const int32_t count = pattern.GetTemplateCount();
    if (step < 0 || step > 31 || (mask >> step & 1u) == 0 || count == 0)
      return;
    if (pattern.IsChord())
    {
      for (const StepEvent& event : pattern.GetTemplates())
        Play(event, step, offset);
      return;
    }
    // An arpeggio steps through its notes one per hit of the custom pattern.
    const int hitsBefore = std::popcount(mask & ((1u << step) - 1u));
    Play(pattern.GetTemplate(hitsBefore % count), step, offset);
    return;
  }
  if (step < 0 || step >= LanePattern::kSlotCount)
    return;
  for (const StepEvent& event : pattern.SlotEvents(step))
    Play(event, step, offset);
}

void SequencerLane::Play(const StepEvent& event, int32_t step, int32_t offset) OSTRILON_NONBLOCKING
{
  const MidiMessage& message = event.mMessage;
  if (!event.IsVoice())
    return;
  const int32_t range = mLfoRange.load(std::memory_order_relaxed);
  const double low = range & 0xFF;
  const double high = range >> 8 & 0xFF;
  const double modulation = mModulation.load(std::memory_order_relaxed);

  switch (message.mStatus >> 4)
  {
  case 0x9:
  {
    ReleaseNote(message.mData1, offset);

    const double stepsPerBeat = mStepsPerBeat.load(std::memory_order_relaxed);
    const int32_t remaining = TruncateToInt32(mSamplesPerBeat * event.mLength / stepsPerBeat);
    // Counted down once per sample from the next one on; released when it reaches 1.
    const int64_t samplesToRelease = std::max<int64_t>(static_cast<int64_t>(remaining) - 1, 1);
    if (mSoundingCount == kSoundingCapacity)
      return; // cannot happen: a note number sounds at most once, and there are 128
    mSounding[static_cast<size_t>(mSoundingCount++)] = {message.mStatus, message.mData1, mTick + samplesToRelease};
    mNextReleaseTick = std::min(mNextReleaseTick, mTick + samplesToRelease);
    mNextEventTick = std::min(mNextEventTick, mNextReleaseTick);

    int32_t velocity = message.mData2;
    if (mCustom && step >= 0 && step < 32 && (static_cast<uint32_t>(mAccentMask) >> step & 1u) != 0)
      velocity = std::min((3 * velocity + 1) / 2, 127);
    const double shaped = ClampToRange(velocity - modulation * velocity, low, high);
    mOutputQueue.Add({offset, message.mStatus, message.mData1, static_cast<uint8_t>(shaped)});
    return;
  }
  case 0xB:
  {
    const double x = message.mData2 / 127.0;
    const double shaped = ClampToRange(x - modulation * x, low / 127.0, high / 127.0);
    mOutputQueue.Add({offset, message.mStatus, message.mData1, static_cast<uint8_t>(shaped * 127.0)});
    return;
  }
  default:
    return;
  }
}

} // namespace ostrilon
