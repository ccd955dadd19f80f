#pragma once

#include "engine/block_preparation.h"
#include "engine/euclidean_sequencer.h"
#include "framework/core/realtime.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace ostrilon {

// Plays the host for the engine the way block rendering drives the lanes: per
// block the lane set-up (position, samples per beat, masks, arm or stop), then
// per sample and lane a tick and a drain of the lane's queue.

// The block set-up of block rendering itself, at a tempo of whole samples per beat.
inline PreparedBlock SetUpLanesForBlock(EuclideanSequencer& engine, double position, int32_t samplesPerBeat, bool playing,
                                        int32_t frames = 0) OSTRILON_NONBLOCKING
{
  const BlockClock clock{position, true, static_cast<double>(samplesPerBeat), playing};
  return PrepareLanesForBlock(engine, clock, frames, engine.mSoloMask.load());
}

// Sink: callable as sink(lane, offset-bearing MidiMessage). Lanes waiting for
// the downbeat of a count-in arm on its sample.
template <typename Sink>
void TickLanesForBlock(EuclideanSequencer& engine, int frames, Sink& sink, const PreparedBlock& block = {}) OSTRILON_NONBLOCKING
{
  for (int32_t offset = 0; offset < frames; ++offset)
  {
    if (offset == block.mDownbeatOffset)
      ArmLanesAtDownbeat(engine, block.mLanesAtDownbeat);
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
      SequencerLane& target = engine.GetLane(lane);
      target.TickLane(offset);
      MidiQueue& queue = target.GetOutputQueue();
      while (!queue.Empty())
      {
        sink(lane, queue.Peek());
        queue.Remove();
      }
    }
  }
}

struct PlayedMessage
{
  int64_t mSample; // absolute sample of the session
  int mLane;
  MidiMessage mMessage;
};

// A session at a fixed tempo: blocks start at the host position
// (samples so far) / (samples per beat), as a host computes it.
class HostSession
{
public:
  HostSession(EuclideanSequencer& engine, int32_t samplesPerBeat, int64_t startSample = 0)
    : mEngine(engine), mSamplesPerBeat(samplesPerBeat), mSample(startSample)
  {
  }

  void RenderBlock(int frames)
  {
    const double position = static_cast<double>(mSample) / mSamplesPerBeat;
    const PreparedBlock block = SetUpLanesForBlock(mEngine, position, mSamplesPerBeat, mPlaying, frames);
    auto sink = [this](int lane, const MidiMessage& message) {
      mPlayed.push_back({mSample + message.mOffset, lane, message});
    };
    TickLanesForBlock(mEngine, frames, sink, block);
    mSample += frames;
  }

  void Render(int64_t samples, int blockSize)
  {
    while (samples > 0)
    {
      const int frames = static_cast<int>(samples < blockSize ? samples : blockSize);
      RenderBlock(frames);
      samples -= frames;
    }
  }

  // Absolute samples of the note-ons a lane played.
  std::vector<int64_t> NoteOnSamples(int lane) const
  {
    std::vector<int64_t> samples;
    for (const PlayedMessage& played : mPlayed)
      if (played.mLane == lane && (played.mMessage.mStatus & 0xF0) == 0x90)
        samples.push_back(played.mSample);
    return samples;
  }

  EuclideanSequencer& mEngine;
  int32_t mSamplesPerBeat;
  int64_t mSample;
  bool mPlaying = true;
  std::vector<PlayedMessage> mPlayed;
};

// Messages of one lane's queue, front first; empties the queue.
inline std::vector<MidiMessage> DrainQueue(SequencerLane& lane)
{
  std::vector<MidiMessage> messages;
  MidiQueue& queue = lane.GetOutputQueue();
  while (!queue.Empty())
  {
    messages.push_back(queue.Peek());
    queue.Remove();
  }
  return messages;
}

inline bool operator==(const MidiMessage& a, const MidiMessage& b)
{
  return a.mOffset == b.mOffset && a.mStatus == b.mStatus && a.mData1 == b.mData1 && a.mData2 == b.mData2;
}

inline void PrintTo(const MidiMessage& m, std::ostream* os)
{
  *os << "{" << m.mOffset << ", 0x" << std::hex << int{m.mStatus} << std::dec << ", " << int{m.mData1} << ", " << int{m.mData2} << "}";
}

} // namespace ostrilon
