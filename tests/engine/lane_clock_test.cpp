#include "block_host.h"
#include "engine/euclidean_sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

namespace ostrilon {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void PlayEveryStep(EuclideanSequencer& engine, int lane, int steps, int rate, double length = 1.0)
{
  engine.SetSteps(lane, steps);
  engine.SetBeats(lane, steps);
  engine.SetRate(lane, rate);
  engine.SetMessageLength(lane, length);
  engine.SetSequenceOn(lane, true);
}

// Lane 0 of engine with the given notes held in mode, playing every one of its
// steps at rate 16, armed at the song's start at 120 BPM and 48 kHz (a beat in
// 24000 samples) and ticked through its first samples.
SequencerLane& PlayHeldNotes(EuclideanSequencer& engine, std::initializer_list<int> notes, int mode, int steps,
                             int32_t samples)
{
  for (const int note : notes)
    engine.AddHeldNote(note);
  engine.SetMode(0, mode);
  PlayEveryStep(engine, 0, steps, 16);
  SequencerLane& lane = engine.GetLane(0);
  lane.SetBeatPosition(0.0);
  lane.SetSamplesPerBeat(24000);
  lane.ArmLane();
  for (int32_t offset = 0; offset < samples; ++offset)
    lane.TickLane(offset);
  return lane;
}

// Samples at which a lane that plays every one of its steps emits, from
// startSample for count samples, by exact integer arithmetic: the first sample
// (the clock's first step) and every sample whose step (sample × rate / (4 ×
// samples per beat), rounded down, modulo the steps) differs from the previous
// sample's.
std::vector<int64_t> ExactStepSamples(int64_t startSample, int64_t count, int64_t samplesPerBeat, int64_t rate, int64_t steps = 16)
{
  std::vector<int64_t> samples;
  const auto stepAt = [&](int64_t s) { return s * rate / (4 * samplesPerBeat) % steps; };
  for (int64_t s = startSample; s < startSample + count; ++s)
    if (s == startSample || stepAt(s) != stepAt(s - 1))
      samples.push_back(s);
  return samples;
}

TEST(LaneClock, StepFollowsTheBeatPosition)
{
  struct Case { double position; int step; };
  for (const Case c : {Case{1.3, 5}, Case{4.0, 0}, Case{0.0, 0}, Case{3.99, 15}, Case{-0.3, 14}, Case{-4.0, 0}})
  {
    EuclideanSequencer engine;
    PlayEveryStep(engine, 0, 16, 16);
    SequencerLane& lane = engine.GetLane(0);
    lane.SetBeatPosition(c.position);
    lane.SetSamplesPerBeat(24000);
    lane.ArmLane();
    lane.TickLane(7);
    EXPECT_EQ(lane.GetCurrentStep(), c.step) << "position " << c.position;
    const std::vector<MidiMessage> played = DrainQueue(lane);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], (MidiMessage{7, 0x90, 100, 100}));
  }
}

// Each step lands on the sample that exact arithmetic gives, whatever the block
// size: the clock computes the position from the block start rather than by
// adding the increment sample after sample (which put some steps at 6001).
TEST(LaneClock, StepsLandOnTheirExactSampleForAnyBlockSize)
{
  struct Tempo { int32_t samplesPerBeat; int rate; int steps; };
  const Tempo tempos[] = {
    {24000, 16, 16}, // 120 BPM at 48 kHz: a step every 6000 samples
    {22677, 16, 16}, // 127 BPM: 5669.25 samples per step
    {24000, 3, 16},  // 32000 samples per step
    {20000, 64, 16}, // 144 BPM, 1250 samples per step
    {29690, 7, 13},  // 97 BPM
    {19894, 12, 16}, // 133 BPM at 44.1 kHz
    {3, 64, 5},      // 5.33 steps per sample
  };
  constexpr int64_t kSamples = 240000;
  for (const Tempo tempo : tempos)
  {
    const std::vector<int64_t> expected = ExactStepSamples(0, kSamples, tempo.samplesPerBeat, tempo.rate, tempo.steps);
    for (const int blockSize : {1, 7, 64, 512, 4096})
    {
      EuclideanSequencer engine;
      PlayEveryStep(engine, 0, tempo.steps, tempo.rate);
      HostSession session(engine, tempo.samplesPerBeat);
      session.Render(kSamples, blockSize);
      EXPECT_EQ(session.NoteOnSamples(0), expected) << tempo.samplesPerBeat << " samples per beat, rate " << tempo.rate << ", block " << blockSize;
    }
  }
}

// Ten hours into a session the position is large; steps still land exactly.
TEST(LaneClock, StepsStayExactLateInALongSession)
{
  constexpr int64_t kStart = int64_t{10} * 3600 * 48000;
  constexpr int64_t kSamples = 48000 * 20;
  for (const int blockSize : {7, 512, 4096})
  {
    EuclideanSequencer engine;
    PlayEveryStep(engine, 0, 16, 64);
    HostSession session(engine, 24000, kStart);
    session.Render(kSamples, blockSize);
    EXPECT_EQ(session.NoteOnSamples(0), ExactStepSamples(kStart, kSamples, 24000, 64)) << "block " << blockSize;
    // Step index of the last sample, wrapped into the pattern.
    EXPECT_EQ(engine.GetLane(0).GetCurrentStep(), ((kStart + kSamples - 1) * 64 / (4 * 24000)) % 16);
  }
}

TEST(LaneClock, SamplesPerBeatFromHostTruncatesOrGivesNoTempo)
{
  struct Case { double host; int32_t samples; };
  for (const Case c : {Case{24000.0, 24000}, Case{22677.165, 22677}, Case{1.0, 1}, Case{0.999, 0}, Case{0.0, 0}, Case{-24000.0, 0},
                       Case{2147483647.9, 2147483647}, Case{2147483648.0, 0}, Case{1e300, 0}, Case{kInf, 0}, Case{kNaN, 0}})
    EXPECT_EQ(SamplesPerBeatFromHost(c.host), c.samples) << c.host;
}

// No tempo, or a position that is not a number: no step is emitted until a
// usable clock arrives. Sounding notes are still released on time.
TEST(LaneClock, UnusableClockEmitsNoStep)
{
  struct Case { double position; int32_t samplesPerBeat; };
  for (const Case c : {Case{0.0, 0}, Case{0.0, -24000}, Case{kNaN, 24000}, Case{kInf, 24000}, Case{-kInf, 24000}, Case{1e300, 24000}, Case{-1e300, 24000}})
  {
    EuclideanSequencer engine;
    PlayEveryStep(engine, 0, 16, 16, 0.5);
    SequencerLane& lane = engine.GetLane(0);
    lane.SetBeatPosition(0.0);
    lane.SetSamplesPerBeat(24000);
    lane.ArmLane();
    lane.TickLane(0);
    ASSERT_EQ(DrainQueue(lane).size(), 1u);

    lane.SetBeatPosition(c.position);
    lane.SetSamplesPerBeat(c.samplesPerBeat);
    std::vector<MidiMessage> played;
    for (int32_t offset = 0; offset < 20000; ++offset)
    {
      lane.TickLane(offset);
      for (const MidiMessage& m : DrainQueue(lane))
        played.push_back(m);
    }
    // Only the note-off of the note started before, after 2999 samples.
    EXPECT_EQ(played, (std::vector<MidiMessage>{{2998, 0x80, 100, 0}})) << c.position << ", " << c.samplesPerBeat;
    EXPECT_EQ(lane.GetCurrentStep(), 0);

    lane.SetBeatPosition(0.5);
    lane.SetSamplesPerBeat(24000);
    lane.TickLane(0);
    EXPECT_EQ(lane.GetCurrentStep(), 2);
  }
}

// Any clock input, any pattern length and rate: every step emitted lies in
// 0..pattern length - 1 and every message is valid MIDI.
TEST(LaneClock, ArbitraryClockInputNeverLeavesThePattern)
{
  const double positions[] = {0.0, -0.0, 1e-300, -1e-300, 0.25, -0.25, 1e9, -1e9, 4503599627370496.0, 1e300, kNaN, kInf, -kInf, 123.456};
  const int32_t samplesPerBeat[] = {0, -1, 1, 2, 3, 24000, 2147483647, -2147483647 - 1};
  const double stepsPerBeat[] = {0.0, 0.25, 16.0, 250.0, -4.0, kNaN, kInf, 1e-300};
  std::mt19937 random(1234);
  EuclideanSequencer engine;
  PlayEveryStep(engine, 0, 16, 16);
  SequencerLane& lane = engine.GetLane(0);
  lane.ArmLane();
  for (int round = 0; round < 3000; ++round)
  {
    if (random() % 4 == 0)
    {
      const int steps = 1 + static_cast<int>(random() % 40);
      engine.SetBeats(0, 0);
      engine.SetSteps(0, steps);
      engine.SetBeats(0, steps);
    }
    lane.SetBeatPosition(positions[random() % std::size(positions)] + static_cast<double>(random() % 1000) / 7.0);
    lane.SetSamplesPerBeat(samplesPerBeat[random() % std::size(samplesPerBeat)]);
    lane.mStepsPerBeat.store(stepsPerBeat[random() % std::size(stepsPerBeat)]);
    const int length = lane.GetPatternLength();
    int32_t previous = lane.GetCurrentStep();
    for (int32_t offset = 0; offset < 50; ++offset)
    {
      lane.TickLane(offset);
      const int32_t step = lane.GetCurrentStep();
      if (step != previous)
      {
        ASSERT_TRUE(step >= 0 && step < length) << "step " << step << " of " << length;
      }
      previous = step;
      for (const MidiMessage& m : DrainQueue(lane))
      {
        ASSERT_TRUE(m.mStatus == 0x90 || m.mStatus == 0x80);
        ASSERT_LE(m.mData1, 127);
        ASSERT_LE(m.mData2, 127);
      }
    }
  }
}

// Between events the clock only counts samples. Whatever the position jumps,
// tempo and rate changes (also within a block), pattern lengths and arming,
// it emits exactly where evaluating the position at every sample would.
TEST(LaneClock, CountingBetweenEventsMatchesEvaluatingEverySample)
{
  // The clock's position formula, evaluated at every sample.
  struct EverySample
  {
    double mStart = 0.0;
    int32_t mSamplesPerBeat = 0;
    int64_t mSample = 0;
    int32_t mCurrent = -1;

    int32_t Tick(double stepsPerBeat, int length, bool armed)
    {
      const double perSample = mSamplesPerBeat > 0 ? stepsPerBeat / mSamplesPerBeat : 0.0;
      const double position = (stepsPerBeat * mStart + std::fabs(perSample) * 1e-4) + static_cast<double>(mSample++) * perSample;
      if (mSamplesPerBeat <= 0 || !(std::fabs(position) < 4503599627370496.0))
        return -1;
      double wrapped = std::fmod(std::floor(position), length);
      if (wrapped < 0.0)
        wrapped += length;
      const auto step = static_cast<int32_t>(wrapped);
      if (step == mCurrent || !armed)
        return -1;
      mCurrent = step;
      return step;
    }
  };

  const int32_t tempos[] = {24000, 22677, 1000, 7, 3, 1, 0};
  std::mt19937 random(99);
  EuclideanSequencer engine;
  PlayEveryStep(engine, 0, 16, 16, 0.5);
  SequencerLane& lane = engine.GetLane(0);
  EverySample reference;
  int length = 16;
  bool armed = false;
  double position = 0.0;
  int emitted = 0;
  for (int block = 0; block < 4000; ++block)
  {
    const int32_t samplesPerBeat = tempos[random() % std::size(tempos)];
    const int frames = 1 + static_cast<int>(random() % 700);
    if (random() % 8 == 0)
    {
      length = 1 + static_cast<int>(random() % 32);
      engine.SetBeats(0, 0);
      engine.SetSteps(0, length);
      engine.SetBeats(0, length);
    }
    // Mostly a running transport; sometimes the host jumps, backwards too.
    if (random() % 10 == 0)
      position = static_cast<double>(static_cast<int>(random() % 4000) - 1000) / 64.0;
    lane.SetBeatPosition(position);
    lane.SetSamplesPerBeat(samplesPerBeat);
    reference.mStart = position;
    reference.mSamplesPerBeat = samplesPerBeat;
    reference.mSample = 0;
    armed = random() % 6 != 0;
    if (armed)
      lane.ArmLane();
    else
      lane.StopLane();
    const int rateChangeAt = static_cast<int>(random() % static_cast<unsigned>(2 * frames));
    for (int32_t offset = 0; offset < frames; ++offset)
    {
      if (offset == rateChangeAt)
        engine.SetRate(0, 1 + static_cast<int>(random() % 64));
      lane.TickLane(offset);
      const int32_t expected = reference.Tick(lane.mStepsPerBeat.load(), length, armed);
      bool noteOn = false;
      for (const MidiMessage& m : DrainQueue(lane))
        noteOn = noteOn || m.mStatus == 0x90;
      ASSERT_EQ(noteOn, expected >= 0) << "block " << block << ", offset " << offset;
      ASSERT_EQ(lane.GetCurrentStep(), reference.mCurrent) << "block " << block << ", offset " << offset;
      emitted += noteOn ? 1 : 0;
    }
    if (samplesPerBeat > 0)
      position += static_cast<double>(frames) / samplesPerBeat;
  }
  EXPECT_GT(emitted, 1000);
}

TEST(LaneClock, StoppedAndRestartedInPlaceEmitsOnlyTheNextStep)
{
  EuclideanSequencer engine;
  PlayEveryStep(engine, 0, 16, 16, 0.5);
  HostSession session(engine, 24000);
  session.Render(21000, 512); // steps 0..3
  ASSERT_EQ(session.NoteOnSamples(0), (std::vector<int64_t>{0, 6000, 12000, 18000}));
  EXPECT_EQ(engine.GetLane(0).GetCurrentStep(), 3);

  // The host stops at step 3 and starts again without moving.
  session.mPlaying = false;
  session.RenderBlock(512);
  session.mSample -= 512;
  EXPECT_FALSE(engine.GetLane(0).IsArmed());
  session.mPlaying = true;
  session.mPlayed.clear();
  session.Render(6000, 512);
  EXPECT_EQ(session.NoteOnSamples(0), (std::vector<int64_t>{24000}));
}

TEST(LaneClock, UnarmedLaneComputesButNeitherEmitsNorStoresSteps)
{
  EuclideanSequencer engine;
  PlayEveryStep(engine, 0, 16, 16);
  engine.SetSequenceOn(0, false);
  HostSession session(engine, 24000);
  session.Render(30000, 512);
  EXPECT_TRUE(session.mPlayed.empty());
  EXPECT_EQ(engine.GetLane(0).GetCurrentStep(), -1);
  // Armed in the middle of step 5: it plays at once.
  engine.SetSequenceOn(0, true);
  session.Render(10, 10);
  EXPECT_EQ(session.NoteOnSamples(0), (std::vector<int64_t>{30000}));
  EXPECT_EQ(engine.GetLane(0).GetCurrentStep(), 5);
}

TEST(LaneClock, LaneWithoutPatternNeitherCountsDownNorAdvances)
{
  EuclideanSequencer engine;
  PlayEveryStep(engine, 0, 16, 16);
  SequencerLane& lane = engine.GetLane(0);
  lane.SetBeatPosition(0.0);
  lane.SetSamplesPerBeat(24000);
  lane.ArmLane();
  lane.TickLane(0);
  ASSERT_EQ(DrainQueue(lane).size(), 1u);
  // Steps 0: nothing at all happens, the note is not released.
  engine.SetSteps(0, 0);
  engine.SetBeats(0, 0);
  for (int32_t offset = 1; offset < 20000; ++offset)
    lane.TickLane(offset);
  EXPECT_TRUE(DrainQueue(lane).empty());
  EXPECT_EQ(lane.GetSoundingCount(), 1);
  // Back to 16 steps, the clock resumes where it stopped.
  engine.SetSteps(0, 16);
  engine.SetBeats(0, 16);
  std::vector<MidiMessage> played;
  for (int32_t offset = 0; offset < 6000; ++offset)
  {
    lane.TickLane(offset);
    for (const MidiMessage& m : DrainQueue(lane))
      played.push_back(m);
  }
  EXPECT_EQ(played, (std::vector<MidiMessage>{{5998, 0x80, 100, 0}, {5999, 0x90, 100, 100}}));
}

TEST(LaneClock, NoteOffFollowsTheNoteLength)
{
  struct Case { double length; int64_t noteOffSample; };
  for (const Case c : {Case{1.0, 5999}, Case{0.5, 2999}, Case{0.0005, 2}, Case{0.0001, 1}, Case{0.0, 1}, Case{-1.0, 1}})
  {
    EuclideanSequencer engine;
    PlayEveryStep(engine, 0, 16, 16, c.length);
    HostSession session(engine, 24000);
    session.Render(6000, 512);
    std::vector<int64_t> noteOffs;
    for (const PlayedMessage& played : session.mPlayed)
      if (played.mMessage.mStatus == 0x80)
        noteOffs.push_back(played.mSample);
    EXPECT_EQ(noteOffs, std::vector<int64_t>{c.noteOffSample}) << "length " << c.length;
  }
}

TEST(LaneClock, ChordNotesReleaseTogetherInListOrder)
{
  EuclideanSequencer engine;
  for (const int note : {67, 60, 64})
    engine.AddHeldNote(note);
  engine.SetMode(0, ModeChord);
  PlayEveryStep(engine, 0, 4, 16, 0.5);
  HostSession session(engine, 24000);
  session.Render(3000, 512);
  std::vector<std::pair<int64_t, int>> noteOffs;
  for (const PlayedMessage& played : session.mPlayed)
    if (played.mMessage.mStatus == 0x80)
      noteOffs.emplace_back(played.mSample, played.mMessage.mData1);
  EXPECT_EQ(noteOffs, (std::vector<std::pair<int64_t, int>>{{2999, 67}, {2999, 60}, {2999, 64}}));
}

// Within one sample: the countdown's note-offs first, then the step's events.
TEST(LaneClock, CountdownNoteOffsComeBeforeTheNewStep)
{
  EuclideanSequencer engine;
  SequencerLane& lane = PlayHeldNotes(engine, {60, 62}, ModeArpUp, 2, 5999);
  ASSERT_EQ(DrainQueue(lane), (std::vector<MidiMessage>{{0, 0x90, 60, 100}}));
  // The host jumps: the next block starts on step 1 just as note 60 runs out.
  lane.SetBeatPosition(0.25);
  lane.TickLane(0);
  EXPECT_EQ(DrainQueue(lane), (std::vector<MidiMessage>{{0, 0x80, 60, 0}, {0, 0x90, 62, 100}}));
}

TEST(LaneClock, RetriggeredNoteIsReleasedRightBeforeItStartsAgain)
{
  EuclideanSequencer engine;
  engine.SetChannel(0, 2);
  PlayEveryStep(engine, 0, 4, 16);
  SequencerLane& lane = engine.GetLane(0);
  lane.SetSamplesPerBeat(24000);
  lane.EmitStep(0, 0);
  lane.SetStepsPerBeat(8.0);
  lane.EmitStep(1, 10);
  EXPECT_EQ(DrainQueue(lane), (std::vector<MidiMessage>{{0, 0x92, 100, 100}, {10, 0x82, 100, 0}, {10, 0x92, 100, 100}}));
  EXPECT_EQ(lane.GetSoundingCount(), 1);
}

TEST(LaneClock, StopLaneReleasesEverySoundingNoteOnce)
{
  EuclideanSequencer engine;
  SequencerLane& lane = PlayHeldNotes(engine, {64, 60, 67}, ModeChord, 4, 100);
  ASSERT_EQ(DrainQueue(lane).size(), 3u);

  lane.StopLane();
  EXPECT_FALSE(lane.IsArmed());
  EXPECT_EQ(DrainQueue(lane), (std::vector<MidiMessage>{{0, 0x80, 64, 0}, {0, 0x80, 60, 0}, {0, 0x80, 67, 0}}));
  lane.StopLane();
  EXPECT_TRUE(DrainQueue(lane).empty());

  // A lane that was never armed: nothing, even with a note sounding.
  EuclideanSequencer other;
  PlayEveryStep(other, 0, 4, 16);
  other.GetLane(0).SetSamplesPerBeat(24000);
  other.GetLane(0).EmitStep(0, 0);
  DrainQueue(other.GetLane(0));
  other.GetLane(0).StopLane();
  EXPECT_TRUE(DrainQueue(other.GetLane(0)).empty());
}

} // namespace
} // namespace ostrilon
