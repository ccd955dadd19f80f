/*
 * Slots store codes, not events: a lookup resolves the code to a span over the pattern's own
 * templates or a shared rest, so replacing templates changes what filled slots play.
 */
#include "engine/lane_pattern.h"

#include <algorithm>

namespace ostrilon {

namespace {

const StepEvent kRest{};

} // namespace

LanePattern::LanePattern()
{
  mSlots.fill(kRestSlot);
}

void LanePattern::ResetStepSlots()
{
  // Run this before shortening the pattern: if 16 became 8 first, slots 8 to 15 would keep their
  // old codes.
  const int below = std::clamp(mLength, 0, kSlotCount);
  std::fill(mSlots.begin(), mSlots.begin() + below, kRestSlot);
}

// Needs at least one readable record even when count is 0.
void LanePattern::SetTemplateEvents(const StepEvent* records, int32_t count, bool chord)
{
  mTemplateCount = std::clamp(count, 0, kMaxTemplates);
  mChord = chord;
  std::copy(records, records + mTemplateCount, mTemplates.begin());
  // Record 0 stands in for a hit while there are no templates, and is then a rest.
  if (mTemplateCount == 0)
    mTemplates[0] = records[0];
}

std::span<const StepEvent> LanePattern::SlotEvents(int step) const
{
  const uint8_t slot = mSlots[static_cast<size_t>(step)];
  if (slot == kRestSlot)
    return {&kRest, 1};
  if (slot == kAllTemplatesSlot)
  {
    if (mTemplateCount == 0)
      return {&mTemplates[0], 1};
    return {mTemplates.data(), static_cast<size_t>(mTemplateCount)};
  }
  return {&mTemplates[slot], 1};
}

} // namespace ostrilon
