// Drives the 16 lanes the way block rendering does (the sample loop of
// RenderLaneSamples: the LFOs every sample, each lane at its events, the drain
// of its queue) at 48 kHz in 512-sample blocks, and prints how fast that runs
// against a floor loop that only does the per-sample work that remains with
// every lane off (the LFO recurrence of the 16 lanes).
// Also times the rebuild of all 16 lanes that follows every MIDI input message.

#include "engine/block_preparation.h"
#include "engine/euclidean_sequencer.h"
#include "engine/lane_sample_loop.h"
#include "engine/lfo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

namespace ostrilon {
namespace {

constexpr int kSampleRate = 48000;
constexpr int kBlockSize = 512;
constexpr int32_t kSamplesPerBeat = 24000; // 120 BPM
double kAudioSeconds = 60.0; // --short: 5
int kBlocks = static_cast<int>(kAudioSeconds * kSampleRate / kBlockSize);
int kRepeats = 7;               // --short: 3

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Rig
{
  EuclideanSequencer mEngine;
  std::array<LFO, kLaneCount> mLfos;
  std::array<std::atomic<double>, kLaneCount> mLfoAmount{};
  int64_t mSample = 0;
  long mMessages = 0;
  long mChecksum = 0;

  Rig()
  {
    for (LFO& lfo : mLfos)
    {
      lfo.SetFrequency(10.0);
      lfo.SetSampleRate(kSampleRate);
    }
  }

  // The plug-in's defaults: every lane 16 steps, 16 beats, Rate 16, Note mode,
  // LFO amount 0; only lane 0 switched on.
  void Defaults()
  {
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
      mEngine.SetRate(lane, 16);
      mEngine.SetChannel(lane, lane);
      mEngine.SetSteps(lane, 16);
      mEngine.SetBeats(lane, 16);
      mEngine.SetSequenceOn(lane, lane == 0);
    }
  }

  // The busiest state: 16 lanes armed at Rate 64, Chord mode over 16 held
  // notes, every step a hit, LFO amount 100 %.
  void WorstCase()
  {
    for (int note = 60; note < 76; ++note)
      mEngine.AddHeldNote(note);
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
      mEngine.SetRate(lane, 64);
      mEngine.SetSteps(lane, 16);
      mEngine.SetBeats(lane, 16);
      mEngine.SetMode(lane, ModeChord);
      mEngine.SetSequenceOn(lane, true);
      mLfoAmount[static_cast<size_t>(lane)].store(1.0);
    }
  }

  void RenderBlock()
  {
    // Block set-up, as block rendering does it.
    const BlockClock clock{static_cast<double>(mSample) / kSamplesPerBeat, true, kSamplesPerBeat, true};
    PrepareLanesForBlock(mEngine, clock, kBlockSize, mEngine.mSoloMask.load());
    // Sample loop.
    RenderLaneSamples(mEngine, mLfos, mLfoAmount, 0, kBlockSize, true, [this](int lane) {
      MidiQueue& queue = mEngine.GetLane(lane).GetOutputQueue();
      while (!queue.Empty())
      {
        ++mMessages;
        mChecksum += queue.Peek().mData2;
        queue.Remove();
      }
    });
    mSample += kBlockSize;
  }
};

// Only the per-sample work that remains with every lane off: the 16 LFOs.
struct Floor
{
  std::array<LFO, kLaneCount> mLfos;
  double mChecksum = 0.0;

  Floor()
  {
    for (LFO& lfo : mLfos)
    {
      lfo.SetFrequency(10.0);
      lfo.SetSampleRate(kSampleRate);
    }
  }

  void RenderBlock()
  {
    LaneLfoBank bank;
    bank.Load(mLfos);
    bank.Advance(kBlockSize);
    bank.Store(mLfos);
    mChecksum += bank.Value(0);
  }

  double Checksum() const { return mChecksum; }
};

struct Figures
{
  double mSeconds = 1e30;
  long mMessages = 0;
};

void Print(const char* name, const Figures& figures)
{
  const double laneSamples = static_cast<double>(kBlocks) * kBlockSize * kLaneCount;
  std::printf("%-12s %7.0f x real time  %6.3f ns per lane-sample  (%ld messages)\n", name, kAudioSeconds / figures.mSeconds,
              figures.mSeconds * 1e9 / laneSamples, figures.mMessages);
}

template <typename Setup>
void TimeRendering(Setup setup, Figures& best)
{
  auto rig = std::make_unique<Rig>();
  setup(*rig);
  const auto start = Clock::now();
  for (int block = 0; block < kBlocks; ++block)
    rig->RenderBlock();
  best.mSeconds = std::min(best.mSeconds, SecondsSince(start));
  best.mMessages = rig->mMessages;
}

double TimeFloor(Figures& best)
{
  auto floor = std::make_unique<Floor>();
  const auto start = Clock::now();
  for (int block = 0; block < kBlocks; ++block)
    floor->RenderBlock();
  best.mSeconds = std::min(best.mSeconds, SecondsSince(start));
  return floor->Checksum();
}

// Microseconds per MIDI input message, as the plug-in handles one: the
// held-note change and the rebuild of what it can have changed. Every note
// message changes the held notes; controllers change none.
template <typename Setup>
double TimeMidiInputRebuild(Setup setup, bool notes)
{
  constexpr int kMessages = 20000;
  auto rig = std::make_unique<Rig>();
  setup(*rig);
  double best = 1e30;
  for (int repeat = 0; repeat < kRepeats; ++repeat)
  {
    const auto start = Clock::now();
    for (int message = 0; message < kMessages; ++message)
    {
      // A note beyond the held ones is pressed, then released.
      const auto note = static_cast<int32_t>(80 + message / 2 % 16);
      bool changed = false;
      if (notes)
        changed = message % 2 == 0 ? rig->mEngine.AddHeldNote(note) : rig->mEngine.RemoveHeldNote(note);
      rig->mEngine.RebuildAfterMidiInput(changed);
    }
    best = std::min(best, SecondsSince(start) * 1e6 / kMessages);
  }
  return best;
}

} // namespace
} // namespace ostrilon

int main(int argc, char** argv)
{
  using namespace ostrilon;
  if (argc > 1 && std::string_view(argv[1]) == "--short")
  {
    kAudioSeconds = 5.0;
    kBlocks = static_cast<int>(kAudioSeconds * kSampleRate / kBlockSize);
    kRepeats = 3;
  }
  std::printf("16 lanes, %d Hz, %d-sample blocks, %.0f s of audio, best of %d interleaved runs\n", kSampleRate, kBlockSize, kAudioSeconds, kRepeats);
  const auto worstCase = [](Rig& rig) { rig.WorstCase(); };
  const auto defaults = [](Rig& rig) { rig.Defaults(); };
  Figures worst;
  Figures plain;
  Figures floor;
  double checksum = 0.0;
  // Interleaved, so that a busy machine slows all three alike.
  for (int repeat = 0; repeat < kRepeats; ++repeat)
  {
    TimeRendering(worstCase, worst);
    TimeRendering(defaults, plain);
    checksum += TimeFloor(floor);
  }
  Print("worst case", worst);
  Print("defaults", plain);
  Print("floor", floor);
  std::printf("worst case / floor: %.2f   defaults / floor: %.2f   (floor checksum %.1f)\n", worst.mSeconds / floor.mSeconds,
              plain.mSeconds / floor.mSeconds, checksum);
  std::printf("MIDI input: %.2f us per input note with 16 chord lanes, %.2f us with the defaults (Note lanes)\n",
              TimeMidiInputRebuild(worstCase, true), TimeMidiInputRebuild(defaults, true));
  std::printf("MIDI input: %.3f us per controller message with 16 chord lanes\n", TimeMidiInputRebuild(worstCase, false));
  return 0;
}
