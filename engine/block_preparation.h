#pragma once

#include "engine/euclidean_sequencer.h"
#include "framework/core/realtime.h"

#include <cstdint>

namespace ostrilon {

// The host's clock for one block, as the lanes need it.
struct BlockClock
{
  double mPosition = 0.0;       // quarter notes at the block's first sample
  bool mPositionValid = false;  // the host reported a position
  double mSamplesPerBeat = 0.0; // the host's samples per beat, not rounded (0: no tempo)
  bool mRunning = false;
};

// What the lanes of one block were told.
struct PreparedBlock
{
  int32_t mSamplesPerBeat = 0; // the lane clock's whole number; 0: no clock, nothing ticks
  // The lanes that arm at the downbeat after a count-in, and the sample offset
  // at which the host's position reaches 0 (-1 when no lane waits for it).
  uint32_t mLanesAtDownbeat = 0;
  int32_t mDownbeatOffset = -1;
};

// The set-up of every lane at a block start, in lane order: the lane clock
// restarts at the host's position, the step mask (the custom pattern or the
// Euclidean hits, limited to the lane's Steps) and the accent mask are stored,
// and the lane is armed while the host plays, its Seq. On is set, no other
// lane is soloed instead and the position is 0 or more, or stopped otherwise.
//
// A count-in: a lane that would run but for a negative position, in a block
// where the position reaches 0, stays stopped until that sample and arms there
// (ArmLanesAtDownbeat), so the downbeat lands on its own sample whatever the
// block size. Its clock keeps running from the block start meanwhile, so the
// steps after the downbeat stay on the host's grid. Without a reported
// position no lane is armed.
PreparedBlock PrepareLanesForBlock(EuclideanSequencer& engine, const BlockClock& clock, int32_t frames, int32_t soloMask)
  OSTRILON_NONBLOCKING;

// At the downbeat's sample, before the lanes tick: they arm, their clocks
// where the block start put them.
void ArmLanesAtDownbeat(EuclideanSequencer& engine, uint32_t lanes) OSTRILON_NONBLOCKING;

} // namespace ostrilon
