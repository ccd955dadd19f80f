#pragma once

// The block rendering as it was before its cost followed the events, kept as
// the reference that the plug-in's own rendering must match message for
// message: every lane visited at every sample (LFO, modulation, tick, drain of
// its queue through the sounding-note filter). It drives a plug-in object's
// own engine, LFOs and sounding-note table, and collects what the plug-in
// would have queued for the host instead of queueing it.
//
// Block preparation and the arming at a count-in's downbeat are the engine's
// own (shared with the plug-in), so a mend there reaches both.

#include "engine/block_preparation.h"
#include "framework/core/host_transport.h"
#include "framework/core/midi_message.h"
#include "plugin/vaskor_ostrilon.h"

#include <cstdint>
#include <vector>

namespace ostrilon {

class PerSampleRendering
{
public:
  explicit PerSampleRendering(VaskorOstrilon& plugin) : mPlugin(plugin) {}

  // One block, after its parameter changes and MIDI input have been applied
  // to the plug-in. Messages are appended with their offsets within the block.
  void RenderBlock(const HostTransport& transport, double hostSamplesPerBeat, int frames,
                   std::vector<MidiMessage>& out)
  {
    mOut = &out;
    EuclideanSequencer& engine = mPlugin.mEngine;
    engine.CompletePendingRebuilds();

    const int32_t soloMask = engine.mSoloMask.load();
    const int32_t outputLane = mPlugin.mOutputLane.load();
    if (outputLane != mPlugin.mLastOutputLane)
    {
      for (int lane = 0; lane < kLaneCount; ++lane)
      {
        engine.GetLane(lane).StopLane();
        DrainLane(lane, mPlugin.mLastOutputLane == 0 || mPlugin.mLastOutputLane == lane + 1);
      }
      mPlugin.mLastOutputLane = outputLane;
    }

    const BlockClock clock{transport.mMusicalPosition, transport.mPositionValid, hostSamplesPerBeat, transport.mRunning};
    const PreparedBlock block = PrepareLanesForBlock(engine, clock, frames, soloMask);
    const int32_t downbeat = block.mDownbeatOffset >= 0 ? block.mDownbeatOffset : frames;
    RenderSamples(0, downbeat, block.mSamplesPerBeat > 0, outputLane);
    if (downbeat < frames)
    {
      ArmLanesAtDownbeat(engine, block.mLanesAtDownbeat);
      RenderSamples(downbeat, frames, true, outputLane);
    }
    mOut = nullptr;
  }

private:
  void RenderSamples(int32_t from, int32_t to, bool hasClock, int32_t outputLane)
  {
    for (int32_t offset = from; offset < to; ++offset)
    {
      for (int lane = 0; lane < kLaneCount; ++lane)
      {
        LFO& lfo = mPlugin.mLfo[static_cast<size_t>(lane)];
        const int32_t phase = AdvanceLfoPhase(lfo);
        mPlugin.mEngine.SetLaneModulation(lane, lfo.ValueAtPhase(phase) * mPlugin.mLfoAmount[static_cast<size_t>(lane)].load());
        if (hasClock)
          mPlugin.mEngine.GetLane(lane).TickLane(offset);
        DrainLane(lane, outputLane == 0 || outputLane == lane + 1);
      }
    }
  }

  void DrainLane(int lane, bool forward)
  {
    MidiQueue& queue = mPlugin.mEngine.GetLane(lane).GetOutputQueue();
    while (!queue.Empty())
    {
      if (forward)
        SoundingNoteFilter(lane, queue.Peek());
      queue.Remove();
    }
    queue.Clear();
  }

  void Queue(const MidiMessage& message) { mOut->push_back(message); }

  void SoundingNoteFilter(int lane, const MidiMessage& message)
  {
    const int kind = message.mStatus >> 4;
    const bool noteOn = kind == 0x9 && message.mData2 > 0;
    const bool noteOff = kind == 0x8 || (kind == 0x9 && message.mData2 == 0);
    if (!noteOn && !noteOff)
    {
      Queue(message);
      return;
    }
    if (message.mData1 > 127)
      return;
    const int channel = message.mStatus & 0x0F;
    const int note = message.mData1;
    SoundingNoteTable& sounding = mPlugin.mSoundingNotes;
    if (noteOn)
    {
      if (sounding.Test(lane, channel, note))
        Queue({message.mOffset, static_cast<uint8_t>(0x80 | channel), message.mData1, 0});
      sounding.Set(lane, channel, note);
      Queue(message);
      return;
    }
    if (!sounding.Test(lane, channel, note))
      return;
    sounding.Clear(lane, channel, note);
    Queue(message);
  }

  VaskorOstrilon& mPlugin;
  std::vector<MidiMessage>* mOut = nullptr;
};

} // namespace ostrilon
