#pragma once

#include <cstdint>

namespace ostrilon {

// A MIDI message the plug-in sent, at its sample counted from the host's start.
struct TimedMidi
{
  int64_t mSample = 0;
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  bool IsNoteOn() const { return (mStatus & 0xF0) == 0x90 && mData2 > 0; }
  bool IsNoteOff() const { return (mStatus & 0xF0) == 0x80 || ((mStatus & 0xF0) == 0x90 && mData2 == 0); }
  bool IsController() const { return (mStatus & 0xF0) == 0xB0; }
  int Channel() const { return mStatus & 0x0F; }

  bool operator==(const TimedMidi&) const = default;
};

} // namespace ostrilon
