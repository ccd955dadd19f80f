#include "plugin/parameter_ids.h"
#include "plugin_session.h"

#include <atomic>
#include <thread>

namespace ostrilon {
namespace {

using namespace vst3;

TEST(PluginConcurrency, EditorEditsAndTimerTicksBesideTheAudioThread)
{
  PluginSession session; // created on this thread, the UI thread
  VaskorOstrilon& plugin = session.Plugin();
  for (int lane = 0; lane < 4; ++lane)
    plugin.SetParameterFromEditor(LaneParam(lane, kLaneSeqOn), 1.0);

  std::atomic<bool> done{false};
  std::thread audio([&] {
    session.Host().SetPlaying(true);
    for (int block = 0; block < 400; ++block)
    {
      if (block % 10 == 0)
        session.Host().SendMidi(0, 0x90, static_cast<uint8_t>(60 + block % 12), 100);
      session.Host().ProcessBlock();
    }
    done.store(true);
  });

  int edits = 0;
  while (!done.load() || edits < 200)
  {
    const int lane = edits % 4;
    const double value = (edits % 7) / 7.0;
    plugin.BeginParameterEdit(LaneParam(lane, kLaneSteps));
    plugin.SetParameterFromEditor(LaneParam(lane, kLaneSteps), value);
    plugin.SetParameterFromEditor(LaneParam(lane, kLaneMode), value);
    plugin.SetParameterFromEditor(LaneParam(lane, kLaneLFOSpeed), value);
    plugin.SetParameterFromEditor(kSoloStart + lane, edits % 5 == 0 ? 1.0 : 0.0);
    plugin.EndParameterEdit(LaneParam(lane, kLaneSteps));
    session.Host().AdvanceUiTime(50);
    ++edits;
  }
  audio.join();
  EXPECT_TRUE(session.Host().Ledger().Holds());
  EXPECT_GE(session.Host().Edits().size(), 200u * 6);
}

TEST(PluginConcurrency, FactoryAndInstancesFromTwoThreadsAtOnce)
{
  auto create = [] {
    for (int i = 0; i < 8; ++i)
    {
      IPluginFactory* factory = GetPluginFactory();
      ASSERT_NE(factory, nullptr);
      EXPECT_EQ(factory->countClasses(), 1);
      PClassInfo info{};
      factory->getClassInfo(0, &info);
      void* object = nullptr;
      ASSERT_EQ(factory->createInstance(info.cid, IAudioProcessor::iid.bytes, &object), kResultOk);
      static_cast<IAudioProcessor*>(object)->release();
      factory->release();
    }
  };
  std::thread first(create);
  std::thread second(create);
  first.join();
  second.join();
}

} // namespace
} // namespace ostrilon
