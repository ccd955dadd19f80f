#pragma once

#include "framework/midi_message.h"

#include <cstdint>

namespace ostrilon {

// One event of a step slot or a template: a message to play (its offset plays
// no part) and the note length as a fraction of one step. A status byte outside
// 0x80..0xEF makes the event a rest.
struct StepEvent
{
  MidiMessage mMessage;
  double mLength = 1.0;
  int32_t mRemaining = 0;

  bool IsVoice() const { return mMessage.mStatus >= 0x80 && mMessage.mStatus <= 0xEF; }
};

} // namespace ostrilon
