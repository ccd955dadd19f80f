#include "host/hosting/multi_instance_host.h"

#include "framework/wrappers/vst3/iplug_vst3.h"
#include "framework/wrappers/vst3/vst3_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace ostrilon {
namespace {

using namespace vst3;

// A plug-in on the framework that notes, at every editor timer tick, how many
// samples its blocks had rendered by then, and on which threads blocks and
// ticks ran. Its counters are plain on purpose: the host must keep blocks and
// ticks apart, and a block and a tick that it does not order are a data race
// that the thread sanitizer reports.
class ClockWatchingPlugin final : public IPlugVST3
{
public:
  static PluginConfig Config()
  {
    PluginConfig config;
    config.mChannelIO = "0-1";
    return config;
  }

  ClockWatchingPlugin() : IPlugVST3(InstanceInfo{}, Config()), mCreator(std::this_thread::get_id())
  {
    StartEditorTimer();
  }
  ~ClockWatchingPlugin() override { StopEditorTimer(); }

  void RenderBlock(double**, double**, int frames) override
  {
    mRendered += frames;
    if (mAudioThreads.empty() || mAudioThreads.back() != std::this_thread::get_id())
      mAudioThreads.push_back(std::this_thread::get_id());
  }
  void RunUiPump() override
  {
    mTicksAt.push_back(mRendered);
    mTicksOnCreator = mTicksOnCreator && std::this_thread::get_id() == mCreator;
  }

  const std::thread::id mCreator;
  int64_t mRendered = 0;
  std::vector<std::thread::id> mAudioThreads;
  std::vector<int64_t> mTicksAt;
  bool mTicksOnCreator = true;
};

FUnknown* CreateClockWatchingPlugin(void*)
{
  return static_cast<IAudioProcessor*>(new ClockWatchingPlugin);
}

IPluginFactory* MakeFactory()
{
  auto* factory = new CPluginFactory(PFactoryInfo{});
  PClassInfo2 info{};
  info.cid[0] = 1;
  std::strncpy(info.category, kVstAudioEffectClass, sizeof(info.category) - 1);
  std::strncpy(info.name, "Clock watcher", sizeof(info.name) - 1);
  factory->RegisterClass(info, CreateClockWatchingPlugin, nullptr);
  return factory;
}

ClockWatchingPlugin& PluginOf(HeadlessHost& host)
{
  return static_cast<ClockWatchingPlugin&>(host.Processor());
}

// Where a UI clock advanced after every block calls a 50 ms timer: after the
// blocks whose end first reaches each multiple of 50 ms of the song (whole
// milliseconds, on top of carriedMs the clock had gone since its last call),
// once per multiple reached.
std::vector<int64_t> TicksOfAClockAdvancedEveryBlock(int64_t samples, int frames, double sampleRate,
                                                     int64_t carriedMs = 0)
{
  std::vector<int64_t> ticks;
  int64_t firedMs = 0;
  for (int64_t done = 0; done < samples;)
  {
    done += std::min<int64_t>(frames, samples - done);
    const auto ms = carriedMs + static_cast<int64_t>(static_cast<double>(done) * 1000.0 / sampleRate);
    for (; firedMs + 50 <= ms; firedMs += 50)
      ticks.push_back(done);
  }
  return ticks;
}

TEST(MultiInstanceHost, PlayTicksEachUiTimerAfterTheBlockThatReachesItsTimeAndOnItsOwnThread)
{
  struct Case
  {
    double mSampleRate;
    int mFrames;
    int64_t mSamples;
  };
  const Case cases[] = {
    {48000.0, 512, 48000 * 3},       // several blocks per tick
    {44100.0, 64, 44100 + 17},       // small blocks, a short last block
    {22050.0, 8192, 22050 * 2 + 5},  // one block spans several ticks
    {96000.0, 4800, 96000},          // every block ends exactly on a tick
    {48000.0, 512, 2399},            // shorter than one tick: none
  };
  IPluginFactory* factory = MakeFactory();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.mSampleRate << " Hz, blocks of " << c.mFrames << ", " << c.mSamples
                                      << " samples");
    MultiInstanceHost rack(*factory);
    HeadlessHost::Options options;
    options.mSampleRate = c.mSampleRate;
    options.mBlockSize = c.mFrames;
    for (int instance = 0; instance < 2; ++instance)
      ASSERT_EQ(rack.Add(options), instance);

    std::vector<int64_t> progress;
    rack.Play(c.mSamples, c.mFrames, c.mSampleRate, [&progress](int64_t done) { progress.push_back(done); });

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), c.mSamples);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    const std::vector<int64_t> expected = TicksOfAClockAdvancedEveryBlock(c.mSamples, c.mFrames, c.mSampleRate);
    for (int instance = 0; instance < 2; ++instance)
    {
      SCOPED_TRACE(instance);
      ClockWatchingPlugin& plugin = PluginOf(rack.Host(instance));
      EXPECT_EQ(plugin.mRendered, c.mSamples);
      EXPECT_EQ(plugin.mTicksAt, expected);
      EXPECT_TRUE(plugin.mTicksOnCreator) << "ticks run on the thread that created the instance";
      ASSERT_EQ(plugin.mAudioThreads.size(), 1u) << "every block on one thread";
      EXPECT_NE(plugin.mAudioThreads[0], plugin.mCreator) << "blocks never run on the UI thread";
    }
    // A second song: the UI clock goes on from where the first one ended.
    rack.Play(c.mSamples, c.mFrames, c.mSampleRate);
    std::vector<int64_t> twice = expected;
    const auto carriedMs = static_cast<int64_t>(static_cast<double>(c.mSamples) * 1000.0 / c.mSampleRate) % 50;
    for (int64_t tick : TicksOfAClockAdvancedEveryBlock(c.mSamples, c.mFrames, c.mSampleRate, carriedMs))
      twice.push_back(c.mSamples + tick);
    EXPECT_EQ(PluginOf(rack.Host(0)).mTicksAt, twice);
  }
  factory->release();
}

} // namespace
} // namespace ostrilon
