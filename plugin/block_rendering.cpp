#include "plugin/vaskor_ostrilon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ostrilon {

namespace {

uint32_t LimitToSteps(uint32_t mask, int32_t steps) OSTRILON_NONBLOCKING
{
  if (steps <= 0)
    return 0;
  if (steps >= 32)
    return mask;
  return mask & ((uint32_t{1} << steps) - 1);
}

uint32_t Halves(int32_t low, int32_t high) OSTRILON_NONBLOCKING
{
  return static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
}

} // namespace

void VaskorOstrilon::RenderBlock(double** inputs, double** outputs, int frames) OSTRILON_NONBLOCKING
{
  (void)inputs;

  // Block set-up: silence, transport, solo and output lane, every lane's clock,
  // masks and arming.
#if defined(AAX_API)
  // The AAX deliverable writes a low noise floor to its one output channel.
  if (outputs && outputs[0])
    mNoiseFloor.Fill(outputs[0], frames);
#else
  for (int channel = 0; outputs && channel < ConnectedOutputCount(); ++channel)
  {
    if (outputs[channel])
      std::fill(outputs[channel], outputs[channel] + frames, 0.0);
  }
#endif

  const HostTransport& transport = GetTransport();
  const double position = transport.mMusicalPosition;
  // A block has a clock only with a usable samples-per-beat (a whole number
  // from 1 to the int32 limit: no tempo, one that is not finite or one so slow
  // that a beat overflows 32 bits gives none) and a finite position.
  int32_t samplesPerBeat = SamplesPerBeatFromHost(HostSamplesPerBeat());
  if (!std::isfinite(position))
    samplesPerBeat = 0;
  const bool hasClock = samplesPerBeat > 0;
  mHostTempo.exchange(transport.mTempo);
  mHostRunning.exchange(transport.mRunning);

  const int32_t soloMask = mEngine.mSoloMask.load();
  const int32_t outputLane = mOutputLane.load();
  if (outputLane != mLastOutputLane)
    ReleaseOutputLane(outputLane);

  for (int lane = 0; lane < kLaneCount; ++lane)
    SetUpLane(lane, hasClock ? position : 0.0, samplesPerBeat, transport.mRunning, soloMask);

  // Per-sample loop: LFO, modulation, clock tick and drain of every lane.
  for (int32_t offset = 0; offset < frames; ++offset)
  {
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
      LFO& lfo = mLfo[static_cast<size_t>(lane)];
      const int32_t phase = AdvanceLfoPhase(lfo);
      mEngine.SetLaneModulation(lane, lfo.ValueAtPhase(phase) * mLfoAmount[static_cast<size_t>(lane)].load());

      // Without a clock every lane is stopped and its position means nothing;
      // only what stopping queued is drained.
      if (hasClock)
        mEngine.GetLane(lane).TickLane(offset);
      DrainLane(lane, outputLane == 0 || outputLane == lane + 1);
    }
  }
  // Drain of a block without samples: what the set-up queued waits for the next block.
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

void VaskorOstrilon::SetUpLane(int lane, double position, int32_t samplesPerBeat, bool running, int32_t soloMask)
  OSTRILON_NONBLOCKING
{
  SequencerLane& sequencerLane = mEngine.GetLane(lane);
  sequencerLane.SetBeatPosition(position);
  if (samplesPerBeat > 0)
    sequencerLane.SetSamplesPerBeat(samplesPerBeat);

  const bool custom = mEngine.mCustomPattern[lane].load();
  const uint32_t stepMask = custom ? Halves(mEngine.mCustomMaskLow[lane].load(), mEngine.mCustomMaskHigh[lane].load())
                                   : static_cast<uint32_t>(mEngine.mHitMask[lane].load());
  sequencerLane.mCustom = custom;
  sequencerLane.mStepMask = static_cast<int32_t>(LimitToSteps(stepMask, mEngine.mSteps[lane].load()));
  sequencerLane.mAccentMask =
    static_cast<int32_t>(Halves(mEngine.mAccentMaskLow[lane].load(), mEngine.mAccentMaskHigh[lane].load()));

  const bool soloAllows = soloMask == 0 || (soloMask & (int32_t{1} << lane)) != 0;
  if (samplesPerBeat > 0 && running && mEngine.mSequenceOn[lane].load() && soloAllows && position >= 0.0)
    sequencerLane.ArmLane();
  else
    sequencerLane.StopLane();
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
