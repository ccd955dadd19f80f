#pragma once

#include "framework/core/realtime.h"

namespace ostrilon {

// What a deliverable writes to a block's audio outputs in place of silence
// (the plug-in itself makes MIDI only, so its outputs carry no signal of its
// own). The deliverable's wrapper installs one before processing starts; the
// audio thread calls it once per block, first thing.
class AudioOutputFill
{
public:
  virtual ~AudioOutputFill() = default;

  // outputs: the block's output channel buffers, frames samples each; null, or
  // null channels, when the host connected none.
  virtual void Fill(double** outputs, int frames) OSTRILON_NONBLOCKING = 0;
};

} // namespace ostrilon
