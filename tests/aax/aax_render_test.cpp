// The same session played through the VST 3 module and through the AAX
// module, each loaded as its host loads it: the MIDI that reaches the host is the same message for message, and
// only the audio output differs (silence against the AAX noise floor).
#include "aax/noise_floor.h"
#include "host/hosting/aax_headless_host.h"
#include "host/hosting/headless_host.h"
#include "tests/support/built_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ostrilon {
namespace {

struct Session
{
  const char* mName;
  double mSampleRate = 48000.0;
  int mBlockSize = 512;
  double mTempo = 120.0;
  double mStart = 0.0;
  std::vector<std::pair<const char*, double>> mSettings;
  std::vector<int> mHeld;
  int64_t mSamples = 0;
  // Changed while playing, after the first half.
  std::vector<std::pair<const char*, double>> mLater;
};

// AAX hosts report the musical position in ticks of 1/960000 quarter note. In
// these sessions every block starts on a whole tick (16000 x tempo / sample
// rate ticks per sample is a whole number, the start a whole tick), so both
// deliverables see the same positions.
const Session kSessions[] = {
  {"defaults", 48000.0, 512, 120.0, 0.0, {}, {}, 48000 * 4, {}},
  {"every mode with held notes and the LFO",
   44100.0,
   256,
   176.4,
   1.375,
   {{"Seq. On 1", 1}, {"Mode 1", 1}, {"Rate 1", 32}, {"Seq. On 2", 1}, {"Mode 2", 2}, {"Beats 2", 5},
    {"Seq. On 3", 1}, {"Mode 3", 3}, {"Chan. 3", 9}, {"Seq. On 4", 1}, {"Mode 4", 4}, {"LFO  Amount 4", 80},
    {"LFO  Amount 0", 100}, {"LFO  Speed 0", 3.3}, {"Transpose 2", 7}},
   {60, 64, 67},
   44100 * 6,
   {{"Mode 0", 3}, {"Beats 1", 3}}},
  {"custom pattern, accents and output lanes",
   48000.0,
   64,
   144.0,
   0.0,
   {{"Seq. On 5", 1}, {"Custom pattern 6", 1}, {"Step mask low 6", 0x5555}, {"Accent mask low 6", 0x0101},
    {"Seq. On 2", 1}, {"Output lane", 6}},
   {},
   48000 * 4,
   {{"Output lane", 3}}},
  {"blocks longer than the default, pre-roll and solo",
   96000.0,
   1000,
   90.0,
   -2.0,
   {{"Seq. On 1", 1}, {"Seq. On 2", 1}, {"Solo 2", 1}, {"Rate 1", 8}, {"Rate 0", 64}},
   {},
   96000 * 5,
   {{"Solo 2", 0}, {"Steps 1", 7}}},
};

template <typename Host>
void Play(Host& host, const Session& session)
{
  for (const auto& [name, value] : session.mSettings)
  {
    const int index = host.FindParameter(name);
    ASSERT_GE(index, 0) << name;
    host.SetParameterPlain(index, value);
  }
  for (int note : session.mHeld)
    host.SendMidi(0, 0x90, static_cast<uint8_t>(note), 100);
  host.SetTempo(session.mTempo);
  host.SetPosition(session.mStart);
  host.SetPlaying(true);
  host.Run(session.mSamples / 2);
  for (const auto& [name, value] : session.mLater)
    host.SetParameterPlain(host.FindParameter(name), value);
  host.Run(session.mSamples - session.mSamples / 2);
  host.SetPlaying(false);
  host.ProcessBlock(1);
}

class AaxRender : public testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    mAax = AaxRegisteredPlugin::Load(OSTRILON_AAX_MODULE_PATH, &error);
    ASSERT_TRUE(mAax) << error;
  }

  std::unique_ptr<AaxRegisteredPlugin> mAax;
};

struct BothHosts
{
  std::unique_ptr<HeadlessHost> mVst3;
  std::unique_ptr<AaxHeadlessHost> mAax;
};

BothHosts PlayOnBoth(const AaxRegisteredPlugin& plugin, const Session& session)
{
  vst3::IPluginFactory& factory = test::BuiltModule().Factory();
  HeadlessHost::Options vst3Options;
  vst3Options.mSampleRate = session.mSampleRate;
  vst3Options.mBlockSize = session.mBlockSize;
  vst3Options.mVoicesPerNote = 16;
  BothHosts hosts;
  hosts.mVst3 = HeadlessHost::Create(factory, vst3Options);
  AaxHeadlessHost::Options aaxOptions;
  aaxOptions.mSampleRate = session.mSampleRate;
  aaxOptions.mBlockSize = session.mBlockSize;
  aaxOptions.mVoicesPerNote = 16;
  hosts.mAax = AaxHeadlessHost::Create(plugin, aaxOptions);
  if (hosts.mVst3 && hosts.mAax)
  {
    Play(*hosts.mVst3, session);
    Play(*hosts.mAax, session);
  }
  return hosts;
}

std::string Describe(const TimedMidi& message)
{
  return std::to_string(message.mSample) + " " + std::to_string(message.mStatus) + " " +
         std::to_string(message.mData1) + " " + std::to_string(message.mData2);
}

TEST_F(AaxRender, BothDeliverablesSendTheSameMidiForTheSameSession)
{
  for (const Session& session : kSessions)
  {
    SCOPED_TRACE(session.mName);
    const BothHosts hosts = PlayOnBoth(*mAax, session);
    ASSERT_TRUE(hosts.mVst3 && hosts.mAax);
    const HeadlessHost* vst3 = hosts.mVst3.get();
    const AaxHeadlessHost* aax = hosts.mAax.get();

    const int noteOns = static_cast<int>(std::count_if(vst3->Output().begin(), vst3->Output().end(),
                                                       [](const TimedMidi& message) { return message.IsNoteOn(); }));
    EXPECT_GT(noteOns, 4);
    EXPECT_EQ(aax->Output().size(), vst3->Output().size());
    const size_t common = std::min(aax->Output().size(), vst3->Output().size());
    for (size_t i = 0; i < common; ++i)
    {
      const TimedMidi& expected = vst3->Output()[i];
      const TimedMidi& actual = aax->Output()[i];
      ASSERT_EQ(actual, expected) << "message " << i << ": AAX " << Describe(actual) << ", VST 3 " << Describe(expected);
    }
    EXPECT_TRUE(aax->Ledger().Holds());
    EXPECT_EQ(aax->RefusedEvents(), 0);
  }
}

// Between whole ticks the AAX position is rounded to the nearest tick (at most
// 1/60 of a sample here), which can move a step that falls that close to a
// sample boundary by one sample; nothing else changes.
TEST_F(AaxRender, PositionsBetweenTicksMoveAStepByOneSampleAtMost)
{
  Session session = kSessions[1];
  session.mTempo = 173.0;
  session.mStart = 1.37;
  const BothHosts hosts = PlayOnBoth(*mAax, session);
  ASSERT_TRUE(hosts.mVst3 && hosts.mAax);
  const std::vector<TimedMidi>& vst3 = hosts.mVst3->Output();
  const std::vector<TimedMidi>& aax = hosts.mAax->Output();
  ASSERT_EQ(aax.size(), vst3.size());
  ASSERT_GT(vst3.size(), 100u);
  for (size_t i = 0; i < vst3.size(); ++i)
  {
    const TimedMidi& expected = vst3[i];
    const TimedMidi& actual = aax[i];
    EXPECT_LE(std::llabs(actual.mSample - expected.mSample), 1) << "message " << i;
    EXPECT_EQ(actual.mStatus, expected.mStatus) << "message " << i;
    EXPECT_EQ(actual.mData1, expected.mData1) << "message " << i;
    EXPECT_EQ(actual.mData2, expected.mData2) << "message " << i;
  }
  EXPECT_TRUE(hosts.mAax->Ledger().Holds());
}

TEST_F(AaxRender, TheAudioOutputIsANoiseFloorThatIsNeverSilent)
{
  auto aax = AaxHeadlessHost::Create(*mAax, {});
  ASSERT_TRUE(aax);
  // The peak as the host's single-precision buffer holds it.
  const float peak = static_cast<float>(NoiseFloor::kPeak);
  double sumOfSquares = 0.0;
  int64_t samples = 0;
  for (int block = 0; block < 200; ++block)
  {
    aax->ProcessBlock(64);
    ASSERT_EQ(aax->LastBlockAudio().size(), 1u);
    const std::vector<float>& channel = aax->LastBlockAudio()[0];
    int nonZero = 0;
    for (int i = 0; i < 64; ++i)
    {
      ASSERT_LE(std::fabs(channel[static_cast<size_t>(i)]), peak) << "block " << block << ", sample " << i;
      nonZero += channel[static_cast<size_t>(i)] != 0.0f ? 1 : 0;
      sumOfSquares += static_cast<double>(channel[static_cast<size_t>(i)]) * channel[static_cast<size_t>(i)];
      ++samples;
    }
    EXPECT_GT(nonZero, 56) << "block " << block;
    // What the host left behind the block is not touched.
    EXPECT_EQ(channel[64], 1.0f);
  }
  EXPECT_NEAR(10.0 * std::log10(sumOfSquares / static_cast<double>(samples)), -104.77, 0.3);
}

TEST_F(AaxRender, BlocksLongerThanTheSetUpPlayAsTheSameMusicInShorterBlocks)
{
  AaxHeadlessHost::Options longBlocks;
  longBlocks.mBlockSize = 4000;
  AaxHeadlessHost::Options shortBlocks;
  shortBlocks.mBlockSize = 1000;
  auto longer = AaxHeadlessHost::Create(*mAax, longBlocks);
  auto shorter = AaxHeadlessHost::Create(*mAax, shortBlocks);
  ASSERT_TRUE(longer && shorter);
  for (AaxHeadlessHost* host : {longer.get(), shorter.get()})
  {
    host->SetPlaying(true);
    host->Run(48000 * 2);
  }
  ASSERT_GE(shorter->Output().size(), 16u);
  EXPECT_EQ(longer->Output(), shorter->Output());
}

TEST_F(AaxRender, InstancesMakeNoiseOfTheirOwnThatDoesNotAddUpCoherently)
{
  auto first = AaxHeadlessHost::Create(*mAax, {});
  auto second = AaxHeadlessHost::Create(*mAax, {});
  ASSERT_TRUE(first && second);
  // Two instances on one bus: their sum is as loud as two unrelated noises
  // (3 dB above one), not one noise doubled (6 dB).
  double one = 0.0;
  double sum = 0.0;
  for (int block = 0; block < 64; ++block)
  {
    first->ProcessBlock(512);
    second->ProcessBlock(512);
    const std::vector<float>& a = first->LastBlockAudio()[0];
    const std::vector<float>& b = second->LastBlockAudio()[0];
    for (size_t i = 0; i < 512; ++i)
    {
      one += static_cast<double>(a[i]) * a[i];
      sum += (static_cast<double>(a[i]) + b[i]) * (static_cast<double>(a[i]) + b[i]);
    }
  }
  EXPECT_NEAR(10.0 * std::log10(sum / one), 3.01, 0.3);
}

} // namespace
} // namespace ostrilon
