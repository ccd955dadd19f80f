#include "block_host.h"
#include "engine/euclidean_sequencer.h"
#include "engine/lfo.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bitset>
#include <random>
#include <thread>

namespace ostrilon {
namespace {

// What the audio thread saw: every message checked as it left a lane.
struct AudioReport
{
  std::array<int, kLaneCount> mLaneNoteOns{};
  int mInvalidMessages = 0;
  int mUnbalancedNotes = 0; // a note-off without its note-on, or a note-on twice
  int mStepsOutOfRange = 0;
  std::array<std::bitset<128>, kLaneCount> mSounding;

  void Check(int lane, const MidiMessage& m)
  {
    const int kind = m.mStatus >> 4;
    if ((kind != 0x8 && kind != 0x9 && kind != 0xB) || m.mData1 > 127 || m.mData2 > 127)
    {
      ++mInvalidMessages;
      return;
    }
    std::bitset<128>& sounding = mSounding[static_cast<size_t>(lane)];
    if (kind == 0x9)
    {
      ++mLaneNoteOns[static_cast<size_t>(lane)];
      mUnbalancedNotes += sounding.test(m.mData1) ? 1 : 0;
      sounding.set(m.mData1);
    }
    else if (kind == 0x8)
    {
      mUnbalancedNotes += sounding.test(m.mData1) ? 0 : 1;
      sounding.reset(m.mData1);
    }
  }
};

// The lanes as both runs below start them.
void SetUpLanes(EuclideanSequencer& engine, std::array<LFO, kLaneCount>& lfos)
{
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    engine.SetSteps(lane, 16);
    engine.SetBeats(lane, 5 + lane % 7);
    engine.SetRate(lane, 16 + lane * 3);
    engine.SetMode(lane, lane % 5);
    engine.SetMessageLength(lane, 0.5);
    engine.SetSequenceOn(lane, true);
    lfos[static_cast<size_t>(lane)].SetSampleRate(48000);
    lfos[static_cast<size_t>(lane)].SetFrequency(10.0);
  }
}

constexpr int kBlocks = 1000;
constexpr int kBlockSize = 64;
constexpr int32_t kSamplesPerBeat = 1200; // a fast tempo, so that many steps pass

// The audio thread's work: MIDI input, then every lane rendered block by block.
void PlayAllBlocks(EuclideanSequencer& engine, std::array<LFO, kLaneCount>& lfos, AudioReport& report)
{
  std::mt19937 random(7);
  auto sink = [&](int lane, const MidiMessage& m) { report.Check(lane, m); };
  for (int block = 0; block < kBlocks; ++block)
  {
    // MIDI input of the block: a note on or off, then every lane rebuilt.
    for (int message = 0; message < 2; ++message)
    {
      const auto note = static_cast<int32_t>(40 + random() % 40);
      if (random() % 3 == 0)
        engine.RemoveHeldNote(note);
      else
        engine.AddHeldNote(note);
      for (int lane = 0; lane < kLaneCount; ++lane)
        engine.RebuildLane(lane);
    }
    SetUpLanesForBlock(engine, static_cast<double>(block * kBlockSize) / kSamplesPerBeat, kSamplesPerBeat, true);
    for (int32_t offset = 0; offset < kBlockSize; ++offset)
    {
      for (int lane = 0; lane < kLaneCount; ++lane)
      {
        LFO& lfo = lfos[static_cast<size_t>(lane)];
        lfo.mPhase = lfo.mPhase < lfo.mPeriod.load() ? lfo.mPhase + 1 : 0;
        engine.SetLaneModulation(lane, lfo.ValueAtPhase(lfo.mPhase) * 0.5);
        SequencerLane& target = engine.GetLane(lane);
        target.TickLane(offset);
        const int32_t step = target.GetCurrentStep();
        report.mStepsOutOfRange += step < -1 || step >= 32 ? 1 : 0;
        MidiQueue& queue = target.GetOutputQueue();
        while (!queue.Empty())
        {
          sink(lane, queue.Peek());
          queue.Remove();
        }
      }
    }
  }
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    engine.GetLane(lane).StopLane();
    for (const MidiMessage& m : DrainQueue(engine.GetLane(lane)))
      report.Check(lane, m);
  }
}

// The UI thread edits every lane but the last and rebuilds while the audio
// thread renders all 16 lanes block by block and feeds MIDI input (held notes
// and the rebuild of all lanes after every message). Run under
// ThreadSanitizer. What the edited lanes play depends on where the edits stand
// when each step comes (all of them may sit in a silent set-up while the UI
// thread waits for a core); the last lane plays the same in every interleaving.
TEST(EngineConcurrency, EditsAndRebuildsOnTheUiThreadWhileTheAudioThreadPlays)
{
  constexpr int kSteadyLane = kLaneCount - 1;
  AudioReport alone;
  {
    EuclideanSequencer engine;
    std::array<LFO, kLaneCount> lfos;
    SetUpLanes(engine, lfos);
    PlayAllBlocks(engine, lfos, alone);
  }

  EuclideanSequencer engine;
  std::array<LFO, kLaneCount> lfos;
  SetUpLanes(engine, lfos);
  std::atomic<bool> audioDone{false};
  AudioReport report;

  std::thread audio([&] {
    PlayAllBlocks(engine, lfos, report);
    audioDone.store(true);
  });

  // UI thread: parameter edits of every kind, direct rebuilds and the reads of
  // the editor's display, until the audio thread is done (and at least a few
  // hundred edits).
  std::mt19937 random(11);
  int edits = 0;
  int64_t displayed = 0;
  while (!audioDone.load() || edits < 500)
  {
    const int lane = static_cast<int>(random() % kSteadyLane);
    const auto value = static_cast<int32_t>(random() % 33);
    switch (random() % 14)
    {
    case 0: engine.SetSteps(lane, std::max(value, 2)); break;
    case 1: engine.SetBeats(lane, value); break;
    case 2: engine.SetShift(lane, value); break;
    case 3: engine.SetMode(lane, value % 6); break;
    case 4: engine.SetTranspose(lane, value - 16); break;
    case 5: engine.SetChannel(lane, value % 16); break;
    case 6: engine.SetMessageNumber(lane, value * 3); break;
    case 7: engine.SetMessageValue(lane, value * 3 + 1); break;
    case 8: engine.SetMessageLength(lane, 0.1 + value / 40.0); break;
    case 9: engine.SetRate(lane, 1 + value * 2); break;
    case 10: engine.SetLfoRange(lane, value * 4, 127 - value); break;
    case 11:
      engine.mCustomPattern[static_cast<size_t>(lane)].exchange(value % 2 == 0);
      engine.mCustomMaskLow[static_cast<size_t>(lane)].exchange(static_cast<int32_t>(random() & 0xFFFF));
      engine.mAccentMaskLow[static_cast<size_t>(lane)].exchange(static_cast<int32_t>(random() & 0xFFFF));
      break;
    case 12: lfos[static_cast<size_t>(lane)].SetFrequency(0.5 + value / 2.0); break;
    default: engine.RebuildLane(lane); break;
    }
    HeldNotes::List held;
    displayed += int64_t{engine.GetSteps(lane)} + engine.mHitMask[static_cast<size_t>(lane)].load() + engine.GetLane(lane).GetCurrentStep() + engine.GetHeldNotes(held);
    ++edits;
  }
  audio.join();

  EXPECT_GT(alone.mLaneNoteOns[kSteadyLane], 50);
  EXPECT_EQ(report.mLaneNoteOns[kSteadyLane], alone.mLaneNoteOns[kSteadyLane]);
  EXPECT_EQ(report.mInvalidMessages, 0);
  EXPECT_EQ(report.mUnbalancedNotes, 0);
  EXPECT_EQ(report.mStepsOutOfRange, 0);
  for (int lane = 0; lane < kLaneCount; ++lane)
    EXPECT_TRUE(report.mSounding[static_cast<size_t>(lane)].none()) << "lane " << lane << " left notes sounding";
  EXPECT_NE(displayed, 0);
}

} // namespace
} // namespace ostrilon
