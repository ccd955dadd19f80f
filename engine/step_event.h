#pragma once

#include "framework/core/midi_message.h"

#include <cstdint>

namespace ostrilon {

// One event of a step slot or a template: a message to play (its offset plays
// no part) and the note length as a fraction of one step. A status byte outside
// 0x80..0xEF makes the event a rest. A sounding note's remaining time is kept by
// the lane as the tick of its release, not counted down here.
struct StepEvent
{
  MidiMessage mMessage;
  double mLength = 1.0;

  bool IsVoice() const { return mMessage.mStatus >= 0x80 && mMessage.mStatus <= 0xEF; }
};

} // namespace ostrilon
