#pragma once

#include "aax/noise_floor.h"
#include "plugin/audio_output_fill.h"

namespace ostrilon {

// The AAX deliverable's audio output: its noise floor on output channel 0 in
// place of silence; no channel count is consulted and no other channel is
// written. One per instance, so each instance runs its own generator.
class NoiseFloorOutput final : public AudioOutputFill
{
public:
  void Fill(double** outputs, int frames) OSTRILON_NONBLOCKING override;

private:
  NoiseFloor mNoiseFloor;
};

} // namespace ostrilon
