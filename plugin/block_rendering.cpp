#include "plugin/vaskor_ostrilon.h"

#include "engine/block_preparation.h"
#include "engine/lane_sample_loop.h"

#include <algorithm>
#include <cstdint>

namespace ostrilon {

void VaskorOstrilon::RenderBlock(double** inputs, double** outputs, int frames) OSTRILON_NONBLOCKING
{
  (void)inputs;

  // Block set-up: silence, rebuilds left from another thread, transport, solo
  // and output lane, every lane's clock, masks and arming.
  if (mAudioOutputFill)
    mAudioOutputFill->Fill(outputs, frames);
  else
  {
    for (int channel = 0; outputs && channel < ConnectedOutputCount(); ++channel)
    {
      if (outputs[channel])
        std::fill(outputs[channel], outputs[channel] + frames, 0.0);
    }
  }
  mEngine.CompletePendingRebuilds();

  const HostTransport& transport = GetTransport();
  mHostTempo.exchange(transport.mTempo);
  mHostRunning.exchange(transport.mRunning);

  const int32_t soloMask = mEngine.mSoloMask.load();
  const int32_t outputLane = mOutputLane.load();
  if (outputLane != mLastOutputLane)
    ReleaseOutputLane(outputLane);

  const BlockClock clock{transport.mMusicalPosition, transport.mPositionValid, HostSamplesPerBeat(), transport.mRunning};
  const PreparedBlock block = PrepareLanesForBlock(mEngine, clock, frames, soloMask);

  // Per-sample loop; after a count-in the waiting lanes arm on the downbeat's sample.
  const int32_t downbeat = block.mDownbeatOffset >= 0 ? block.mDownbeatOffset : frames;
  RenderSamples(0, downbeat, block.mSamplesPerBeat > 0, outputLane);
  if (downbeat < frames)
  {
    ArmLanesAtDownbeat(mEngine, block.mLanesAtDownbeat);
    RenderSamples(downbeat, frames, true, outputLane);
  }
  // Drain of a block without samples: what the set-up queued waits for the next block.
}

void VaskorOstrilon::RenderSamples(int32_t from, int32_t to, bool hasClock, int32_t outputLane) OSTRILON_NONBLOCKING
{
  // Without a clock every lane is stopped and its position means nothing;
  // only what stopping queued is drained.
  RenderLaneSamples(mEngine, mLfo, mLfoAmount, from, to, hasClock, [this, outputLane](int lane) OSTRILON_NONBLOCKING {
    DrainLane(lane, outputLane == 0 || outputLane == lane + 1);
  });
}

void VaskorOstrilon::ReleaseOutputLane(int32_t outputLane) OSTRILON_NONBLOCKING
{
  // The old setting decides which note-offs reach the host, so the lane that
  // was being output releases its notes.
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    mEngine.GetLane(lane).StopLane();
    DrainLane(lane, mLastOutputLane == 0 || mLastOutputLane == lane + 1);
  }
  mLastOutputLane = outputLane;
}

void VaskorOstrilon::DrainLane(int lane, bool forward) OSTRILON_NONBLOCKING
{
  MidiQueue& queue = mEngine.GetLane(lane).GetOutputQueue();
  while (!queue.Empty())
  {
    if (forward)
      SoundingNoteFilter(lane, queue.Peek());
    queue.Remove();
  }
  queue.Clear();
}

void VaskorOstrilon::SoundingNoteFilter(int lane, const MidiMessage& message) OSTRILON_NONBLOCKING
{
  const int kind = message.mStatus >> 4;
  const bool noteOn = kind == 0x9 && message.mData2 > 0;
  const bool noteOff = kind == 0x8 || (kind == 0x9 && message.mData2 == 0);
  if (!noteOn && !noteOff)
  {
    QueueMidiOutput(message);
    return;
  }
  if (message.mData1 > 127)
    return;
  const int channel = message.mStatus & 0x0F;
  const int note = message.mData1;
  if (noteOn)
  {
    if (mSoundingNotes.Test(lane, channel, note))
      QueueMidiOutput({message.mOffset, static_cast<uint8_t>(0x80 | channel), message.mData1, 0});
    mSoundingNotes.Set(lane, channel, note);
    QueueMidiOutput(message);
    return;
  }
  if (!mSoundingNotes.Test(lane, channel, note))
    return;
  mSoundingNotes.Clear(lane, channel, note);
  QueueMidiOutput(message);
}

void VaskorOstrilon::ResetProcessing()
{
  // Room for 32 messages per sample of the block plus 128, computed in 64 bits;
  // a size beyond what a queue can hold keeps each queue's capacity.
  const int64_t wanted = static_cast<int64_t>(std::max(GetBlockSize(), 1)) * 32 + 128;
  const int queueSize = static_cast<int>(std::min<int64_t>(wanted, INT32_MAX));
  const int32_t sampleRate = static_cast<int32_t>(GetSampleRate());
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    mEngine.RebuildLane(lane);
    mLfo[static_cast<size_t>(lane)].SetSampleRate(sampleRate);
    mEngine.GetLane(lane).GetOutputQueue().Resize(queueSize);
  }
  SetTailLength(16777215);
}

} // namespace ostrilon
