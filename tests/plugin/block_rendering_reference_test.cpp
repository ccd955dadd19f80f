// The plug-in's block rendering against the per-sample reference: two
// instances receive the same parameter changes, MIDI input and transport; one
// renders through the host's process call, the other through the reference.
// Their MIDI must match message for message, sample for sample.

#include "host/state_stream.h"
#include "per_sample_rendering.h"
#include "plugin/parameter_ids.h"
#include "plugin_session.h"
#include "tests/support/test_random.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

class RenderingPair
{
public:
  explicit RenderingPair(const HeadlessHost::Options& options) : mFast(options), mReference(options) {}

  HeadlessHost& Host() { return mFast.Host(); }

  bool RestoreState(const std::vector<uint8_t>& state)
  {
    return mFast.Host().RestoreState(state) && mReference.Host().RestoreState(state);
  }
  // A host change at an offset within the next block; the framework applies
  // the block's last value of each parameter before the block, all of them
  // stored before any is dispatched.
  void SetParameter(int index, double normalised, int offset)
  {
    mFast.Host().SetParameterNormalized(index, normalised, offset);
    mPendingParameters.push_back({index, normalised});
  }
  void SendMidi(int offset, uint8_t status, uint8_t data1, uint8_t data2)
  {
    mFast.Host().SendMidi(offset, status, data1, data2);
    mPendingMidi.push_back({offset, status, data1, data2});
  }

  void Block(int frames)
  {
    const int64_t start = mFast.Host().SampleTime();
    mFast.Host().ProcessBlock(frames);

    // The block's changes as one set: every last value stored, then each
    // parameter dispatched once, in index order.
    VaskorOstrilon& reference = mReference.Plugin();
    std::set<int> changed;
    for (const auto& [index, normalised] : mPendingParameters)
    {
      reference.GetParam(index)->SetNormalized(normalised);
      changed.insert(index);
    }
    for (const int index : changed)
      reference.HandleParameterChange(index);
    for (const MidiMessage& message : mPendingMidi)
      reference.HandleMidiInput(message);
    mPendingParameters.clear();
    mPendingMidi.clear();

    // The transport exactly as the other instance was given it.
    const VaskorOstrilon& fast = mFast.Plugin();
    std::vector<MidiMessage> messages;
    mRendering.RenderBlock(fast.GetTransport(), fast.HostSamplesPerBeat(), frames, messages);
    for (const MidiMessage& message : messages)
      mReferenceOutput.push_back({start + message.mOffset, message.mStatus, message.mData1, message.mData2});
  }

  // Empty when both played the same; else where they part.
  std::string Difference()
  {
    const std::vector<TimedMidi>& fast = mFast.Host().Output();
    std::ostringstream text;
    for (size_t i = 0; i < std::max(fast.size(), mReferenceOutput.size()); ++i)
    {
      if (i < fast.size() && i < mReferenceOutput.size() && fast[i] == mReferenceOutput[i])
        continue;
      text << "message " << i << " of " << fast.size() << " / " << mReferenceOutput.size() << ": ";
      const auto show = [&](const std::vector<TimedMidi>& list) {
        if (i < list.size())
          text << "(" << list[i].mSample << " " << std::hex << int{list[i].mStatus} << " " << std::dec
               << int{list[i].mData1} << " " << int{list[i].mData2} << ") ";
        else
          text << "(none) ";
      };
      show(fast);
      show(mReferenceOutput);
      return text.str();
    }
    return {};
  }
  size_t MessageCount() { return mReferenceOutput.size(); }

private:
  PluginSession mFast;
  PluginSession mReference;
  PerSampleRendering mRendering{mReference.Plugin()};
  std::vector<std::pair<int, double>> mPendingParameters;
  std::vector<MidiMessage> mPendingMidi;
  std::vector<TimedMidi> mReferenceOutput;
};

std::string ReadGolden(const char* name)
{
  std::ifstream file(std::string(OSTRILON_GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int LaneSetting(int lane, int setting) { return lane * 12 + setting; }
int LaneBlock(int lane, int block) { return kSoloStart + 16 * block + lane; }

// Random values for one lane's parameters, most of them often at values that
// make the lane busy or odd (fast rates, custom masks, LFO, short notes).
void RandomLane(RenderingPair& pair, TestRandom& random, int lane, int offset)
{
  const auto set = [&](int index, double normalised) { pair.SetParameter(index, normalised, offset); };
  set(LaneSetting(lane, kLaneSteps), random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneBeats), random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneShift), random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneChannel), random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneMode), random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneRate), random.Chance(0.3) ? 1.0 : random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneMsgNum), random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneMsgVal), random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneMsgLen), random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneLFOSpeed), random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneLFOAmount), random.Chance(0.3) ? 0.0 : random.Real(0.0, 1.0));
  set(LaneSetting(lane, kLaneSeqOn), random.Chance(0.7) ? 1.0 : 0.0);
  const bool custom = random.Chance(0.3);
  set(LaneBlock(lane, 3), custom ? 1.0 : 0.0); // Custom pattern
  if (custom)
  {
    for (int block : {1, 2, 4, 5}) // step and accent mask halves
      set(LaneBlock(lane, block), random.Real(0.0, 1.0));
  }
  set(LaneBlock(lane, 7), random.Real(0.0, 1.0)); // Transpose
  if (random.Chance(0.3))
  {
    set(LaneBlock(lane, 8), random.Real(0.0, 1.0)); // LFO Min
    set(LaneBlock(lane, 9), random.Real(0.0, 1.0)); // LFO Max
  }
}

void RandomHeldNote(RenderingPair& pair, TestRandom& random, int offset)
{
  const auto note = static_cast<uint8_t>(random.Pick(36, 84));
  switch (random.Pick(0, 3))
  {
  case 0:
  case 1:
    pair.SendMidi(offset, static_cast<uint8_t>(0x90 | random.Pick(0, 15)), note, 100);
    break;
  case 2:
    pair.SendMidi(offset, 0x80, note, 0);
    break;
  default:
    pair.SendMidi(offset, 0xB0, 1, 64);
    break;
  }
}

// One session: settings, held notes, a transport that may start in a count-in,
// change tempo, stop and relocate, blocks of varying length with automation
// and MIDI inside them.
size_t PlayRandomSession(uint32_t seed)
{
  TestRandom random(seed);
  const double sampleRates[] = {22050.0, 44100.0, 48000.0, 96000.0};
  const int blockSizes[] = {1, 2, 7, 64, 333, 512, 1024, 4096, 8192};
  const double tempos[] = {60.0, 97.0, 120.0, 133.3, 174.0, 300.0};
  HeadlessHost::Options options;
  options.mSampleRate = sampleRates[random.Pick(0, 3)];
  options.mBlockSize = blockSizes[random.Pick(0, 8)];
  RenderingPair pair(options);

  HeadlessHost& host = pair.Host();
  host.SetTempo(tempos[random.Pick(0, 5)]);
  const int lanes = random.Pick(1, 16);
  for (int lane = 0; lane < lanes; ++lane)
    RandomLane(pair, random, lane, 0);
  if (random.Chance(0.2))
    pair.SetParameter(LaneBlock(random.Pick(0, 15), 0), 1.0, 0); // a solo
  if (random.Chance(0.3))
    pair.SetParameter(kOutputLane, random.Real(0.0, 1.0), 0);
  for (int notes = random.Pick(0, 6); notes > 0; --notes)
    pair.SendMidi(0, 0x90, static_cast<uint8_t>(random.Pick(40, 80)), 90);

  host.SetPosition(random.Chance(0.4) ? -random.Real(0.0, 2.0) : random.Real(0.0, 8.0));
  host.SetPlaying(true);
  // Two to three beats of rendering, in at most 2000 blocks.
  int64_t left = static_cast<int64_t>(random.Real(2.0, 3.0) * options.mSampleRate * 60.0 / 120.0);
  left = std::min<int64_t>(left, int64_t{2000} * options.mBlockSize);
  while (left > 0)
  {
    const int frames = static_cast<int>(std::min<int64_t>(left, random.Chance(0.8) ? options.mBlockSize
                                                                                      : random.Pick(0, options.mBlockSize)));
    const int inside = frames > 0 ? random.Pick(0, frames - 1) : 0;
    if (random.Chance(0.05))
      RandomLane(pair, random, random.Pick(0, 15), inside);
    if (random.Chance(0.1))
      RandomHeldNote(pair, random, inside);
    if (random.Chance(0.02))
      pair.SetParameter(kOutputLane, random.Real(0.0, 1.0), inside);
    if (random.Chance(0.01))
      host.SetTempo(tempos[random.Pick(0, 5)]);
    if (random.Chance(0.01))
      host.SetPlaying(!host.Playing());
    if (random.Chance(0.01))
      host.SetPosition(random.Real(-1.0, 16.0));
    pair.Block(frames);
    left -= frames;
  }
  EXPECT_EQ(pair.Difference(), "") << "seed " << seed;
  return pair.MessageCount();
}

TEST(BlockRenderingReference, RandomSessionsPlayAsThePerSampleRendering)
{
  size_t messages = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed)
  {
    messages += PlayRandomSession(seed);
    if (HasFailure())
      return;
  }
  EXPECT_GT(messages, 10000u); // the sessions do play
}

TEST(BlockRenderingReference, GoldenStatesPlayAsThePerSampleRendering)
{
  // The golden state as saved, and the same state with every lane switched on
  // and given an LFO, at the sizes a host uses.
  const std::string golden = ReadGolden("default_state.json");
  for (int blockSize : {1, 64, 512, 8192})
  {
    for (bool everyLane : {false, true})
    {
      HeadlessHost::Options options;
      options.mBlockSize = blockSize;
      RenderingPair pair(options);
      ASSERT_TRUE(pair.RestoreState(StateStreamForDocument(golden)));
      for (int lane = 0; everyLane && lane < kParamLaneCount; ++lane)
      {
        pair.SetParameter(LaneSetting(lane, kLaneSeqOn), 1.0, 0);
        pair.SetParameter(LaneSetting(lane, kLaneLFOAmount), 0.5, 0);
        pair.SetParameter(LaneSetting(lane, kLaneRate), lane / 15.0, 0);
      }
      pair.Host().SetPosition(-0.3);
      pair.Host().SetPlaying(true);
      for (int64_t left = 4 * 24000; left > 0; left -= blockSize)
        pair.Block(static_cast<int>(std::min<int64_t>(left, blockSize)));
      EXPECT_GT(pair.MessageCount(), 0u);
      EXPECT_EQ(pair.Difference(), "") << "blocks of " << blockSize << (everyLane ? ", every lane on" : "");
    }
  }
}

} // namespace
} // namespace ostrilon
