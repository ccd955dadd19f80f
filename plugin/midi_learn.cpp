#include "plugin/vaskor_ostrilon.h"

#include "bridge/editor_messages.h"

namespace ostrilon {

namespace {

uint64_t GenerationBits(uint32_t generation)
{
  return static_cast<uint64_t>(generation) << 32;
}

} // namespace

// Every arm and cancel renews the word's generation, so a capture, a take-over
// or a take-back that expects an older word fails instead of overwriting it.

void VaskorOstrilon::CancelMidiLearn()
{
  const uint32_t generation = mLearnGeneration.fetch_add(1) + 1u;
  mMidiLearn.exchange(GenerationBits(generation));
}

bool VaskorOstrilon::ArmMidiLearn(uint32_t lane)
{
  if (lane >= static_cast<uint32_t>(kLaneCount))
    return false;
  const uint32_t generation = mLearnGeneration.fetch_add(1) + 1u;
  const uint64_t armed = GenerationBits(generation) + lane + 1;
  mMidiLearn.exchange(armed);
  if ((mNoteModeMask.load() >> lane & 1u) != 0)
    return true;

  // The lane is not in Note mode: take the arm back, unless a newer arm or
  // cancel came in between. A capture for this lane that slipped in is taken
  // back as well.
  uint64_t expected = armed;
  if (!mMidiLearn.compare_exchange_strong(expected, GenerationBits(generation)))
  {
    const bool sameGeneration = (expected >> 32) == generation;
    if (sameGeneration && LaneOfLearnWord(expected) == static_cast<int>(lane))
      mMidiLearn.compare_exchange_strong(expected, GenerationBits(generation));
  }
  return false;
}

} // namespace ostrilon
