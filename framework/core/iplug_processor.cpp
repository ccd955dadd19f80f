#include "framework/core/iplug_processor.h"

#include <algorithm>
#include <cstdint>

namespace ostrilon {

double IPlugProcessor::HostSamplesPerBeat() const OSTRILON_NONBLOCKING
{
  if (mTransport.mTempo > 0.0)
    return mSampleRate * 60.0 / mTransport.mTempo;
  return 0.0;
}

void IPlugProcessor::SetSampleRateAndBlockSize(double sampleRate, int blockSize)
{
  mSampleRate = sampleRate;
  mBlockSize = blockSize;
  // Room for every lane of a dense block; computed in 64 bits and capped so the
  // request never overflows the queue's int capacity (an oversize request keeps
  // the previous capacity).
  const int64_t wanted = static_cast<int64_t>(std::max(blockSize, 1)) * 64 + 4096;
  mMidiOutputQueue.Resize(static_cast<int>(std::min<int64_t>(wanted, INT32_MAX)));
}

} // namespace ostrilon
