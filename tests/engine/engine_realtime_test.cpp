#include "block_host.h"
#include "engine/euclidean_sequencer.h"
#include "engine/lfo.h"
#include "framework/core/realtime.h"
#include "tests/support/allocation_hooks.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace ostrilon {
namespace {

using test::AllocationCount;

constexpr int32_t kSamplesPerBeat = 24000; // 120 BPM at 48 kHz
constexpr int kBlockSize = 512;

// The engine in its busiest state: 16 lanes armed at Rate 64, Chord mode over
// 16 held notes, LFO amount 100 %.
struct BusyEngine
{
  BusyEngine()
  {
    for (int note = 60; note < 76; ++note)
      mEngine.AddHeldNote(note);
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
      mEngine.SetSteps(lane, 16);
      mEngine.SetBeats(lane, 16 - lane % 4);
      mEngine.SetMode(lane, ModeChord);
      mEngine.SetRate(lane, 64);
      mEngine.SetSequenceOn(lane, true);
      mLfos[static_cast<size_t>(lane)].SetSampleRate(48000);
      mLfos[static_cast<size_t>(lane)].SetFrequency(10.0);
    }
  }

  // One block as block rendering plays it. The audio thread must not allocate,
  // lock or block here; RealtimeSanitizer checks it in its build.
  void RenderBlock() OSTRILON_NONBLOCKING
  {
    SetUpLanesForBlock(mEngine, static_cast<double>(mSample) / kSamplesPerBeat, kSamplesPerBeat, true);
    for (int32_t offset = 0; offset < kBlockSize; ++offset)
    {
      for (int lane = 0; lane < kLaneCount; ++lane)
      {
        LFO& lfo = mLfos[static_cast<size_t>(lane)];
        lfo.mPhase = lfo.mPhase < lfo.mPeriod.load() ? lfo.mPhase + 1 : 0;
        mEngine.SetLaneModulation(lane, lfo.ValueAtPhase(lfo.mPhase) * 1.0);
        SequencerLane& target = mEngine.GetLane(lane);
        target.TickLane(offset);
        MidiQueue& queue = target.GetOutputQueue();
        while (!queue.Empty())
        {
          mMessages += 1;
          queue.Remove();
        }
      }
    }
    mSample += kBlockSize;
  }

  // The held-note half of MIDI input (the rebuild takes the pattern mutex).
  void HoldNotes(int32_t released, int32_t pressed) OSTRILON_NONBLOCKING
  {
    mEngine.RemoveHeldNote(released);
    mEngine.AddHeldNote(pressed);
  }

  EuclideanSequencer mEngine;
  std::array<LFO, kLaneCount> mLfos;
  int64_t mSample = 0;
  long mMessages = 0;
};

TEST(EngineRealtime, SteadyStateRenderingAllocatesNothing)
{
  auto rig = std::make_unique<BusyEngine>();
  for (int block = 0; block < 100; ++block)
    rig->RenderBlock();
  const long warmedUp = rig->mMessages;
  AllocationCount allocations;
  for (int block = 0; block < 400; ++block) // a little over 4 s of audio
  {
    rig->RenderBlock();
    if (block % 50 == 0)
      rig->HoldNotes(60 + block % 16, 60 + block % 16);
  }
  EXPECT_EQ(allocations.Count(), 0);
  EXPECT_GT(rig->mMessages - warmedUp, 10000); // it did play
}

TEST(EngineRealtime, MidiInputRebuildAllocatesNothing)
{
  auto rig = std::make_unique<BusyEngine>();
  rig->RenderBlock();
  for (int lane = 0; lane < kLaneCount; ++lane)
    rig->mEngine.SetMode(lane, lane % 5);
  AllocationCount allocations;
  for (int message = 0; message < 500; ++message)
  {
    // A note-on or note-off at the input, then every lane rebuilt.
    const auto note = static_cast<int32_t>(30 + message * 7 % 90);
    if (message % 3 == 0)
      rig->mEngine.RemoveHeldNote(note);
    else
      rig->mEngine.AddHeldNote(note);
    for (int lane = 0; lane < kLaneCount; ++lane)
      rig->mEngine.RebuildLane(lane);
    // Host automation reaches the setters on the audio thread too.
    rig->mEngine.SetBeats(message % kLaneCount, 1 + message % 16);
    rig->mEngine.SetShift(message % kLaneCount, message % 20);
    rig->mEngine.SetMode(message % kLaneCount, message % 5);
    rig->RenderBlock();
  }
  EXPECT_EQ(allocations.Count(), 0);
  HeldNotes::List held;
  EXPECT_GT(rig->mEngine.GetHeldNotes(held), 0);
}

// The counter itself works: an allocation while counting is seen.
TEST(EngineRealtime, AllocationCounterSeesAllocations)
{
  std::vector<int> grown;
  {
    AllocationCount allocations;
    grown.reserve(64);
    EXPECT_EQ(allocations.Count(), 1);
  }
  EXPECT_GE(grown.capacity(), 64u);
}

} // namespace
} // namespace ostrilon
