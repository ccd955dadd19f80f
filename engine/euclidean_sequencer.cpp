#include "engine/euclidean_sequencer.h"

#include <algorithm>
#include <cstring>

namespace ostrilon {

namespace {

// MIDI data bytes are 0..127; settings are only checked against their upper bound.
uint8_t DataByte(int64_t value)
{
  return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 127));
}

// The status byte of a channel message; a channel outside 0..16 may make it a rest.
uint8_t ChannelStatus(int kind, int32_t channel)
{
  return static_cast<uint8_t>((kind | channel) & 0xFF);
}

} // namespace

EuclideanSequencer::EuclideanSequencer()
{
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    const auto i = static_cast<size_t>(lane);
    mMessageNumber[i].store(100);
    mMessageValue[i].store(100);
    mMessageLength[i].store(1.0);
  }
}

void EuclideanSequencer::SetSteps(int lane, int32_t steps)
{
  const auto i = static_cast<size_t>(lane);
  mSteps[i].exchange(steps);
  mRebuildRequests.fetch_add(1); // also when no rebuild follows: a rebuild then keeps the old pattern
  if (steps >= mBeats[i].load())
    RebuildLane(lane);
}

void EuclideanSequencer::SetBeats(int lane, int32_t beats)
{
  const auto i = static_cast<size_t>(lane);
  mBeats[i].exchange(beats);
  mRebuildRequests.fetch_add(1); // also when no rebuild follows: a rebuild then keeps the old pattern
  if (mSteps[i].load() >= beats)
    RebuildLane(lane);
}

void EuclideanSequencer::SetShift(int lane, int32_t shift)
{
  const auto i = static_cast<size_t>(lane);
  mShift[i].exchange(std::min(shift, mSteps[i].load()));
  RebuildLane(lane);
}

void EuclideanSequencer::SetTranspose(int lane, int32_t semitones)
{
  mTranspose[static_cast<size_t>(lane)].exchange(semitones);
  RebuildLane(lane);
}

void EuclideanSequencer::SetChannel(int lane, int32_t channel)
{
  if (channel >= 17)
    throw "MIDI channel number cannot be larger than 16";
  mChannel[static_cast<size_t>(lane)].exchange(channel);
  RebuildLane(lane);
}

void EuclideanSequencer::SetMode(int lane, int32_t mode)
{
  mMode[static_cast<size_t>(lane)].exchange(mode);
  RebuildLane(lane);
}

void EuclideanSequencer::SetMessageNumber(int lane, int32_t number)
{
  if (number >= 128)
    throw "Note or Controller number cannot be larger than 127";
  mMessageNumber[static_cast<size_t>(lane)].exchange(number);
  RebuildLane(lane);
}

void EuclideanSequencer::SetMessageValue(int lane, int32_t value)
{
  if (value >= 128)
    throw "Note or Controller value cannot be larger than 127";
  mMessageValue[static_cast<size_t>(lane)].exchange(value);
  RebuildLane(lane);
}

void EuclideanSequencer::SetMessageLength(int lane, double length)
{
  if (length > 1.0)
    throw "Message lenght cannot be greater than 1";
  mMessageLength[static_cast<size_t>(lane)].exchange(length);
  RebuildLane(lane);
}

void EuclideanSequencer::SetRate(int lane, int32_t rate)
{
  // Steps per beat is rate / 4, kept exact (1 / (4 / rate) is not, for rate 49).
  mLanes[static_cast<size_t>(lane)].SetStepsPerBeat(rate / 4.0);
}

void EuclideanSequencer::SetLfoRange(int lane, int32_t min, int32_t max)
{
  const int32_t low = std::clamp(std::min(min, max), 0, 127);
  const int32_t high = std::clamp(std::max(min, max), 0, 127);
  mLanes[static_cast<size_t>(lane)].mLfoRange.exchange(high * 256 + low);
}

void EuclideanSequencer::SetSequenceOn(int lane, bool on)
{
  mSequenceOn[static_cast<size_t>(lane)].exchange(on);
}

std::string_view EuclideanSequencer::GetPattern(int lane) const
{
  return mPatterns[static_cast<size_t>(lane)].data();
}

void EuclideanSequencer::BuildTemplates(int lane, LanePattern& pattern, HeldNotesInRound& held) OSTRILON_NONBLOCKING
{
  const auto i = static_cast<size_t>(lane);
  const int32_t channel = mChannel[i].load();
  const int32_t value = mMessageValue[i].load();
  const int32_t mode = mMode[i].load();

  std::array<StepEvent, LanePattern::kMaxTemplates> records{};
  const auto placeNotes = [&](const HeldNotes::List& notes, int count, int32_t transpose) {
    for (int n = 0; n < count && n < LanePattern::kMaxTemplates; ++n)
      records[static_cast<size_t>(n)].mMessage = {0, ChannelStatus(0x90, channel), DataByte(int64_t{notes[static_cast<size_t>(n)]} + transpose), DataByte(value)};
  };

  switch (mode)
  {
  case ModeNote:
    records[0].mMessage = {0, ChannelStatus(0x90, channel), DataByte(mMessageNumber[i].load()), DataByte(value)};
    break;
  case ModeController:
    records[0].mMessage = {0, ChannelStatus(0xB0, channel), DataByte(mMessageNumber[i].load()), DataByte(static_cast<int64_t>(value / 127.0 * 127.0))};
    break;
  case ModeArpUp:
  case ModeArpDown:
  {
    // An arpeggio rebuild sorts the held-note list itself; later chord rebuilds use that order.
    if (!held.mTaken)
      mHeldNotes.TakeSnapshot(held.mSnapshot);
    held.mTaken = true;
    held.mCount = mHeldNotes.Sort(mode == ModeArpDown, held.mSnapshot, held.mNotes);
    placeNotes(held.mNotes, held.mCount, mTranspose[i].load());
    break;
  }
  case ModeChord:
    if (held.mCount < 0)
    {
      if (!held.mTaken)
        mHeldNotes.TakeSnapshot(held.mSnapshot);
      held.mTaken = true;
      held.mCount = mHeldNotes.Read(held.mSnapshot, held.mNotes);
    }
    placeNotes(held.mNotes, held.mCount, 0);
    break;
  default:
    break;
  }

  const double length = mMessageLength[i].load();
  int32_t count = 0;
  for (StepEvent& record : records)
    record.mLength = length;
  while (count < LanePattern::kMaxTemplates && records[static_cast<size_t>(count)].IsVoice())
    ++count;
  pattern.SetTemplateEvents(records.data(), count, mode == ModeChord);
}

void EuclideanSequencer::RebuildLane(int lane) OSTRILON_NONBLOCKING
{
  mRebuildRequests.fetch_add(1);
  RequestRebuilds(1u << lane);
}

void EuclideanSequencer::RequestRebuilds(uint32_t lanes) OSTRILON_NONBLOCKING
{
  mPendingRebuilds.fetch_or(lanes);
  CompletePendingRebuilds();
}

bool EuclideanSequencer::CompletePendingRebuilds() OSTRILON_NONBLOCKING
{
  // Requests that arrive while this thread rebuilds are taken in the next
  // round; the rounds are bounded so that the audio thread's share of another
  // thread's burst of edits stays small. What is left waits for the next call.
  for (int round = 0; round < 4; ++round)
  {
    if (mPendingRebuilds.load() == 0)
      return true;
    if (!mPatternMutex.try_lock())
      return false;
    const uint32_t lanes = mPendingRebuilds.exchange(0);
    HeldNotesInRound held;
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
      if ((lanes >> lane & 1u) != 0)
        BuildLane(lane, held);
    }
    mPatternMutex.unlock();
  }
  return mPendingRebuilds.load() == 0;
}

void EuclideanSequencer::RebuildAfterMidiInput(bool heldNotesChanged) OSTRILON_NONBLOCKING
{
  // Rebuilding a Note or controller lane again gives the pattern it has. An
  // arpeggio or chord lane reads the held notes in the order the arpeggio
  // lanes before it sorted them; once a round of rebuilds ends with the
  // notes' order as it began, with no other rebuild or held-note change since,
  // the next round would build the same patterns again.
  const uint64_t requests = mRebuildRequests.load();
  const uint64_t heldChanges = mHeldNotes.ChangeCount();
  if (!heldNotesChanged && mInputRebuildSettled && requests == mInputRebuildRequests &&
      heldChanges == mInputRebuildHeldChanges)
    return;

  uint32_t lanes = 0;
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    const int32_t mode = mMode[static_cast<size_t>(lane)].load();
    if (mode == ModeArpUp || mode == ModeArpDown || mode == ModeChord)
      lanes |= 1u << lane;
  }
  mPendingRebuilds.fetch_or(lanes);
  const bool done = CompletePendingRebuilds();
  mInputRebuildRequests = mRebuildRequests.load();
  mInputRebuildHeldChanges = mHeldNotes.ChangeCount();
  mInputRebuildSettled = done && mInputRebuildRequests == requests && mInputRebuildHeldChanges == heldChanges;
}

void EuclideanSequencer::BuildLane(int lane, HeldNotesInRound& held) OSTRILON_NONBLOCKING
{
  const auto i = static_cast<size_t>(lane);
  const int32_t steps = mSteps[i].load();
  const int32_t beats = mBeats[i].load();
  // A Euclidean pattern needs 0 <= Beats <= Steps; otherwise the lane keeps its
  // previous pattern, as the count setters do. Steps also has to fit the step slots.
  if (beats < 0 || beats > steps || steps > kMaxPatternLength)
    return;

  SequencerLane& target = mLanes[i];

  LanePattern& pattern = target.BeginPatternBuild();
  pattern.ResetStepSlots();
  pattern.SetPatternLength(steps);
  BuildTemplates(lane, pattern, held);

  char* const text = mPatterns[i].data();
  const int length = ComposeEuclideanPattern(steps, beats, text);
  text[length] = '\0';
  int32_t shift = mShift[i].load();
  if (shift < 0 || shift > length)
  {
    shift = length;
    mShift[i].exchange(length);
  }
  RotatePatternRight(text, length, shift);

  // Step walk: an arpeggio places its notes one per hit, cycling through all
  // templates from the pattern's first hit; a chord places all at every hit.
  const bool chord = pattern.IsChord();
  const int32_t templateCount = pattern.GetTemplateCount();
  uint32_t hitMask = 0;
  int cursor = 0;
  for (int step = 0; step < length; ++step)
  {
    if (text[step] != '1')
    {
      pattern.PlaceRest(step);
      continue;
    }
    if (step < 32)
      hitMask |= 1u << step;
    if (chord)
      pattern.PlaceAllTemplates(step);
    else if (cursor < templateCount)
      pattern.PlaceTemplate(step, cursor++);
    else
    {
      pattern.PlaceTemplate(step, 0);
      cursor = 1;
    }
  }

  target.PublishPattern();
  mHitMask[i].exchange(static_cast<int32_t>(hitMask));
}

} // namespace ostrilon
