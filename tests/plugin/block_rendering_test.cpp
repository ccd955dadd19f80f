#include "plugin/parameter_ids.h"
#include "plugin_session.h"

#include <cmath>
#include <limits>

namespace ostrilon {
namespace {

using namespace vst3;

// At 48 kHz and 120 BPM a beat is 24000 samples; Rate 16 makes a step 6000.
constexpr int64_t kStep = 6000;

TEST(BlockRendering, DefaultInstancePlaysNote100EverySixteenthFromSampleZero)
{
  PluginSession session;
  session.Play(4 * 24000);
  const std::vector<TimedMidi> ons = session.NoteOns();
  const std::vector<TimedMidi> offs = session.NoteOffs();
  ASSERT_EQ(ons.size(), 16u);
  ASSERT_EQ(offs.size(), 16u);
  for (size_t i = 0; i < ons.size(); ++i)
  {
    EXPECT_EQ(ons[i], (TimedMidi{static_cast<int64_t>(i) * kStep, 0x90, 100, 100}));
    EXPECT_EQ(offs[i], (TimedMidi{static_cast<int64_t>(i) * kStep + kStep - 1, 0x80, 100, 0}));
  }
  EXPECT_TRUE(session.Host().Ledger().Holds());
  EXPECT_TRUE(session.Host().LastBlockSilent());
  EXPECT_EQ(session.Plugin().mHostTempo.load(), 120.0);
  EXPECT_TRUE(session.Plugin().mHostRunning.load());
}

TEST(BlockRendering, NoteOffsFallAtTheLengthsSample)
{
  struct Case
  {
    double mLength;
    int64_t mOffAfter;
  };
  for (const Case& c : {Case{100, 5999}, Case{50, 2999}, Case{25, 1499}, Case{10, 599}})
  {
    PluginSession session;
    session.Set("Msg. Len.0", c.mLength);
    session.Play(2 * kStep);
    const std::vector<TimedMidi> offs = session.NoteOffs();
    ASSERT_EQ(offs.size(), 2u) << c.mLength;
    EXPECT_EQ(offs[0].mSample, c.mOffAfter) << c.mLength;
    EXPECT_EQ(offs[1].mSample, kStep + c.mOffAfter) << c.mLength;
  }
}

TEST(BlockRendering, OutputLaneLetsOnlyThatLaneReachTheHost)
{
  PluginSession session;
  session.Set("Seq. On 4", 1);
  session.Set("Msg. Num. 4", 64);
  session.Set("Output lane", 5);
  session.Play(4 * kStep);
  ASSERT_FALSE(session.NoteOns().empty());
  for (const TimedMidi& message : session.Host().Output())
  {
    EXPECT_EQ(message.Channel(), 4);
    EXPECT_EQ(message.mData1, 64);
  }
  EXPECT_TRUE(session.Host().Ledger().Holds());
}

TEST(BlockRendering, SwitchingTheOutputLaneReleasesTheNotesOfTheLaneThatWasOutput)
{
  PluginSession session;
  session.Set("Seq. On 2", 1);
  session.Set("Seq. On 6", 1);
  session.Set("Output lane", 3); // lane 2 (0-based)
  session.Play(kStep + 100);     // lane 2's second note sounds
  ASSERT_TRUE(session.Host().Ledger().IsSounding(2, 100));
  const int64_t switchAt = session.Host().SampleTime();

  session.Set("Output lane", 7);
  session.Host().ProcessBlock();
  std::vector<TimedMidi> atSwitch;
  for (const TimedMidi& message : session.Host().Output())
  {
    if (message.mSample == switchAt)
      atSwitch.push_back(message);
  }
  ASSERT_EQ(atSwitch.size(), 1u);
  EXPECT_EQ(atSwitch[0], (TimedMidi{switchAt, 0x82, 100, 0}));
  EXPECT_FALSE(session.Host().Ledger().IsSounding(2, 100));
  // Lane 6 is re-armed in the same block and reaches the host from its next step.
  session.Host().Run(kStep);
  bool lane6 = false;
  for (const TimedMidi& message : session.NoteOns())
    lane6 = lane6 || message.Channel() == 6;
  EXPECT_TRUE(lane6);
  EXPECT_TRUE(session.Host().Ledger().Holds());
}

TEST(BlockRendering, StopReleasesAtOffsetZeroAndRestartInPlaceWaitsForTheNextStep)
{
  PluginSession session;
  session.Play(3 * kStep + 100); // step 3 sounding
  session.Host().SetPlaying(false);
  const int64_t stopAt = session.Host().SampleTime();
  session.Host().ProcessBlock();
  ASSERT_FALSE(session.NoteOffs().empty());
  EXPECT_EQ(session.NoteOffs().back(), (TimedMidi{stopAt, 0x80, 100, 0}));
  EXPECT_TRUE(session.Host().Ledger().Holds());
  EXPECT_FALSE(session.Plugin().mHostRunning.load());

  // Starting again without moving: nothing at step 3; step 4 plays when the
  // position, frozen at 18100 / 24000 beats while stopped, reaches beat 1.
  session.Host().ClearOutput();
  session.Host().SetPlaying(true);
  session.Host().Run(kStep);
  const std::vector<TimedMidi> ons = session.NoteOns();
  ASSERT_EQ(ons.size(), 1u);
  EXPECT_EQ(ons[0].mSample, stopAt + 512 + (24000 - stopAt));
}

TEST(BlockRendering, SoloArmsOnlySoloedLanesThatAreSwitchedOn)
{
  PluginSession session;
  session.Set("Seq. On 1", 1);
  session.Set("Seq. On 2", 1);
  session.Set("Solo 2", 1); // lane 1
  session.Set("Solo 4", 1); // lane 3, switched off
  session.Play(4 * kStep);
  ASSERT_FALSE(session.NoteOns().empty());
  for (const TimedMidi& message : session.NoteOns())
    EXPECT_EQ(message.Channel(), 1);
}

TEST(BlockRendering, AfterACountInTheDownbeatLandsOnItsOwnSampleWhateverTheBlockSize)
{
  struct Case
  {
    double start;
    double tempo;
    int block;
    int64_t downbeat; // the first sample at which the host's position is 0 or more
  };
  const Case cases[] = {
    {-1.0, 120.0, 1, 24000},    {-1.0, 120.0, 7, 24000},      {-1.0, 120.0, 512, 24000},
    {-1.0, 120.0, 8192, 24000}, {-0.25, 120.0, 8192, 6000},   {-2.3, 97.0, 4096, 68289}, // 2.3 × 2 880 000 / 97 = 68 288.66
    {-2.3, 97.0, 100, 68289},   {-3.0, 90.0, 64, 96000},      {-1e-9, 120.0, 512, 0},
  };
  for (const Case& c : cases)
  {
    HeadlessHost::Options options;
    options.mBlockSize = c.block;
    PluginSession session(options);
    session.Host().SetTempo(c.tempo);
    session.Play(c.downbeat + 24000, c.start);
    const std::vector<TimedMidi> ons = session.NoteOns();
    ASSERT_FALSE(ons.empty()) << c.start << " " << c.block;
    EXPECT_EQ(ons.front().mSample, c.downbeat) << c.start << " at " << c.tempo << " BPM, blocks of " << c.block;
    EXPECT_TRUE(session.Host().Ledger().Holds());
  }
}

TEST(BlockRendering, StepsAfterACountInFollowTheDownbeatAsFromBeatZero)
{
  for (int block : {1, 7, 512, 4096, 8192})
  {
    HeadlessHost::Options options;
    options.mBlockSize = block;
    PluginSession session(options);
    session.Play(24000 + 4 * 24000, -1.0);
    const std::vector<TimedMidi> ons = session.NoteOns();
    ASSERT_EQ(ons.size(), 16u) << block;
    for (size_t i = 0; i < ons.size(); ++i)
      EXPECT_EQ(ons[i].mSample, 24000 + static_cast<int64_t>(i) * kStep) << "blocks of " << block;
  }
}

// Regression: the lanes used to restart their clock at the downbeat's sample,
// so every later step came late by the fraction of a sample between the
// position 0 and that sample (at 22 050 Hz from -0.75 the second step sounded
// at 11 026 instead of 11 025).
TEST(BlockRendering, StepsAfterACountInSoundOnTheHostsGrid)
{
  struct Case
  {
    double sampleRate;
    double tempo;
    double start;
  };
  // Tempos of whole samples per beat, so that the host's grid and the lane clock agree.
  const Case cases[] = {{22050.0, 120.0, -0.75}, {44100.0, 105.0, -2.3}, {48000.0, 150.0, -0.1}, {44100.0, 98.0, -1.37}};
  for (const Case& c : cases)
  {
    for (int block : {1, 64, 512, 8192})
    {
      HeadlessHost::Options options;
      options.mSampleRate = c.sampleRate;
      options.mBlockSize = block;
      PluginSession session(options);
      session.Host().SetTempo(c.tempo);
      const double samplesPerBeat = c.sampleRate * 60.0 / c.tempo;
      session.Play(static_cast<int64_t>(-c.start * samplesPerBeat) + 4 * static_cast<int64_t>(samplesPerBeat), c.start);
      const std::vector<TimedMidi> ons = session.NoteOns();
      ASSERT_GE(ons.size(), 12u);
      for (size_t i = 0; i < ons.size(); ++i)
      {
        // Step i of Rate 16 lies at position i / 4: the first sample at or after it.
        const double at = (static_cast<double>(i) / 4.0 - c.start) * samplesPerBeat;
        EXPECT_EQ(ons[i].mSample, static_cast<int64_t>(std::ceil(at - 1e-4)))
          << "step " << i << " at " << c.sampleRate << " Hz, " << c.tempo << " BPM from " << c.start << ", blocks of " << block;
      }
    }
  }
  // The example in numbers.
  HeadlessHost::Options options;
  options.mSampleRate = 22050.0;
  PluginSession session(options);
  session.Play(12000, -0.75);
  ASSERT_EQ(session.NoteOns().size(), 2u);
  EXPECT_EQ(session.NoteOns()[0].mSample, 8269);
  EXPECT_EQ(session.NoteOns()[1].mSample, 11025);
}

TEST(BlockRendering, NoLaneArmsWithoutAReportedPosition)
{
  PluginSession unreported;
  unreported.Host().ReportPosition(false);
  unreported.Play(4 * kStep);
  EXPECT_TRUE(unreported.Host().Output().empty());
}

TEST(BlockRendering, ABlockWithoutAUsableClockStopsEveryLane)
{
  const double cases[] = {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          1e-6 /* a beat longer than 32 bits of samples */};
  for (double tempo : cases)
  {
    PluginSession session;
    session.Play(kStep + 10);
    ASSERT_TRUE(session.Host().Ledger().IsSounding(0, 100));
    session.Host().SetTempo(tempo);
    const int64_t at = session.Host().SampleTime();
    session.Host().Run(4 * kStep);
    EXPECT_EQ(session.NoteOffs().back(), (TimedMidi{at, 0x80, 100, 0})) << tempo;
    EXPECT_EQ(session.NoteOns().size(), 2u) << tempo;
    EXPECT_FALSE(session.Plugin().mEngine.GetLane(0).IsArmed()) << tempo;
    EXPECT_TRUE(session.Host().Ledger().Holds()) << tempo;

    // With a tempo (and a position) again the lane plays on.
    session.Host().SetTempo(120.0);
    session.Host().SetPosition(2.0);
    session.Host().Run(2 * kStep);
    EXPECT_GT(session.NoteOns().size(), 2u) << tempo;
  }
}

TEST(BlockRendering, TheSameNoteOnTwoLanesSoundsOnEach)
{
  PluginSession session;
  session.Set("Seq. On 1", 1);
  session.Set("Chan. 1", 1); // lane 1 plays channel 1 like lane 0
  session.Set("Msg. Len.0", 100);
  session.Play(kStep);
  const std::vector<TimedMidi> ons = session.NoteOns();
  ASSERT_EQ(ons.size(), 2u);
  EXPECT_EQ(ons[0], ons[1]);
  EXPECT_EQ(session.NoteOffs().size(), 2u);
}

TEST(BlockRendering, ARetriggeredNoteIsReleasedRightBeforeItsNewNoteOn)
{
  // The note's length was counted at 120 BPM; at 240 BPM the next step comes
  // while it still sounds.
  PluginSession session;
  session.Play(512);
  session.Host().SetTempo(240.0);
  session.Host().Run(kStep);
  const std::vector<TimedMidi>& output = session.Host().Output();
  ASSERT_GE(output.size(), 3u);
  EXPECT_EQ(output[0], (TimedMidi{0, 0x90, 100, 100}));
  const int64_t second = 512 + (6000 - 512) / 2; // the rest of step 0 at double speed
  EXPECT_EQ(output[1], (TimedMidi{second, 0x80, 100, 0}));
  EXPECT_EQ(output[2], (TimedMidi{second, 0x90, 100, 100}));
  EXPECT_TRUE(session.Host().Ledger().Holds());
}

TEST(BlockRendering, AudioOutputIsSilenceAndAZeroFrameBlockPublishesTheTransport)
{
  PluginSession session;
  session.Host().SetTempo(90.0);
  session.Host().SetPlaying(true);
  session.Host().ProcessBlock(0);
  EXPECT_EQ(session.Plugin().mHostTempo.load(), 90.0);
  EXPECT_TRUE(session.Plugin().mHostRunning.load());
  EXPECT_TRUE(session.Host().Output().empty());
  session.Host().ProcessBlock(100);
  EXPECT_TRUE(session.Host().LastBlockSilent());
}

TEST(BlockRendering, ProcessingResetSizesLaneQueuesForTheBlockSize)
{
  struct Case
  {
    int mBlock;
    int mCapacity;
  };
  for (const Case& c : {Case{512, 16896}, Case{1, 512}, Case{0, 512}, Case{64, 2560}})
  {
    HeadlessHost::Options options;
    options.mBlockSize = c.mBlock;
    PluginSession session(options);
    for (int lane = 0; lane < kLaneCount; ++lane)
      EXPECT_EQ(session.Plugin().mEngine.GetLane(lane).GetOutputQueue().GetSize(), c.mCapacity) << c.mBlock;
  }
}

TEST(BlockRendering, ABlockSizeWhoseQueuesWouldOverflowKeepsTheCapacities)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  // The wrapper refuses a block size no host uses before any queue is sized.
  EXPECT_FALSE(session.Host().Reconfigure(48000.0, INT32_MAX));
  for (int lane = 0; lane < kLaneCount; ++lane)
    EXPECT_EQ(plugin.mEngine.GetLane(lane).GetOutputQueue().GetSize(), 16896);
  session.Play(2 * kStep);
  EXPECT_EQ(session.NoteOns().size(), 2u);
}

} // namespace
} // namespace ostrilon
