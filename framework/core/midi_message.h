#pragma once

#include <cstdint>

namespace ostrilon {

// One short MIDI message. The offset is the sample within the current block.
struct MidiMessage
{
  int32_t mOffset = 0;
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;
};

static_assert(sizeof(MidiMessage) == 8, "a MIDI message is 8 bytes");

} // namespace ostrilon
