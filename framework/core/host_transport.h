#pragma once

#include <cstdint>

namespace ostrilon {

// The host's transport as the processor sees it at the start of a block.
// A tempo the host did not report is 0; a musical position it did not report is -1.
struct HostTransport
{
  double mTempo = 0.0;             // beats per minute
  double mMusicalPosition = -1.0;  // quarter notes at the first sample of the block
  bool mPositionValid = false;     // the host reported the musical position
  int64_t mSamplePosition = 0;     // samples since the project start
  bool mRunning = false;
};

} // namespace ostrilon
