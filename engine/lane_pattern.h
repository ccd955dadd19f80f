#pragma once

#include "engine/euclidean_pattern.h"
#include "engine/step_event.h"

#include <array>
#include <cstdint>
#include <span>

namespace ostrilon {

// Everything a lane plays from: its pattern length, its template events (what
// one hit plays) and the events of every step slot. A rebuild fills one of
// these aside and the lane publishes it whole, so the audio thread never sees
// a half-written pattern.
//
// A step slot can only ever hold a rest, one template, or (in Chord mode) all
// templates in order, so a slot is stored as one byte naming which.
class LanePattern
{
public:
  static constexpr int kSlotCount = kMaxPatternLength;
  static constexpr int kMaxTemplates = 16;

  LanePattern();

  // Every slot below the current pattern length becomes a rest; the slots at
  // and above it already are.
  void ResetStepSlots();
  void SetPatternLength(int32_t length) { mLength = length; }
  // Count is clamped into 0..16; the first count records become the templates.
  void SetTemplateEvents(const StepEvent* records, int32_t count, bool chord);

  void PlaceRest(int step) { mSlots[step] = kRestSlot; }
  // Template index 0 while there are no templates places a rest, as record 0 then is one.
  void PlaceTemplate(int step, int templateIndex) { mSlots[step] = static_cast<uint8_t>(templateIndex); }
  void PlaceAllTemplates(int step) { mSlots[step] = kAllTemplatesSlot; }

  // The events of one step slot (0..255), in slot order; a slot holding a rest
  // only gives a single rest.
  std::span<const StepEvent> SlotEvents(int step) const;

  int32_t GetPatternLength() const { return mLength; }
  int32_t GetTemplateCount() const { return mTemplateCount; }
  bool IsChord() const { return mChord; }
  std::span<const StepEvent> GetTemplates() const { return {mTemplates.data(), static_cast<size_t>(mTemplateCount)}; }
  const StepEvent& GetTemplate(int index) const { return mTemplates[static_cast<size_t>(index)]; }

private:
  static constexpr uint8_t kRestSlot = 0xFF;
  static constexpr uint8_t kAllTemplatesSlot = 0xFE;

  int32_t mLength = 0;
  int32_t mTemplateCount = 0;
  bool mChord = false;
  std::array<StepEvent, kMaxTemplates> mTemplates{};
  std::array<uint8_t, kSlotCount> mSlots{};
};

} // namespace ostrilon
