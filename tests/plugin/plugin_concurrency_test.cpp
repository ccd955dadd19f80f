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

// A host's component handler that counts what reaches it, from any thread.
class CountingHandler final : public HostObject<IComponentHandler>
{
public:
  tresult OSTRILON_VST3_CALL beginEdit(ParamID) override { return Count(mBegins); }
  tresult OSTRILON_VST3_CALL performEdit(ParamID, ParamValue) override { return Count(mPerforms); }
  tresult OSTRILON_VST3_CALL endEdit(ParamID) override { return Count(mEnds); }
  tresult OSTRILON_VST3_CALL restartComponent(int32_t) override { return Count(mRestarts); }

  std::atomic<int> mBegins{0};
  std::atomic<int> mPerforms{0};
  std::atomic<int> mEnds{0};
  std::atomic<int> mRestarts{0};

private:
  static tresult Count(std::atomic<int>& counter)
  {
    counter.fetch_add(1);
    return kResultOk;
  }
};

// One thread of the host takes the handler away and gives it back while the
// UI thread edits from the editor (corrections included) and the editor timer
// ticks: every edit reaches the handler of the moment or none, and the handler
// is released once the controller no longer holds it. ThreadSanitizer checks
// the hand-over: the host's thread runs from before the first edit to after
// the last, and the two threads meet only at its start and its end, so that
// nothing but the handler's own lock orders the edits against the hand-overs.
TEST(PluginConcurrency, TheHandlerIsReplacedWhileTheEditorEditsAndTheTimerTicks)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  IEditController& controller = session.Host().Controller();
  Owned<CountingHandler> handler(new CountingHandler);

  std::atomic<bool> hostStarted{false};
  std::atomic<bool> editsDone{false};
  std::thread host([&] {
    hostStarted.store(true);
    for (int round = 0; !editsDone.load(std::memory_order_relaxed); ++round)
      controller.setComponentHandler(round % 2 == 0 ? nullptr : handler.Get());
  });
  while (!hostStarted.load())
    std::this_thread::yield();
  // An edit whose own value is kept, and one that corrects another parameter
  // (Custom stored follows Custom pattern), which the host is told of.
  for (int round = 0; round < 200; ++round)
  {
    const int steps = LaneParam(round % 4, kLaneSteps);
    plugin.BeginParameterEdit(steps);
    plugin.SetParameterFromEditor(steps, (round % 7) / 7.0);
    plugin.EndParameterEdit(steps);
    plugin.SetParameterFromEditor(kCustomPatternStart + round % 4, round % 2 == 0 ? 1.0 : 0.0);
    plugin.SetParameterFromEditor(kCustomStoredStart + round % 4, 0.0);
    session.Host().AdvanceUiTime(50);
  }
  editsDone.store(true);
  host.join();

  // Given back once more, the handler has every part of an edit.
  ASSERT_EQ(controller.setComponentHandler(handler.Get()), kResultTrue);
  const int begins = handler->mBegins.load();
  const int performs = handler->mPerforms.load();
  const int ends = handler->mEnds.load();
  plugin.BeginParameterEdit(LaneParam(0, kLaneSteps));
  plugin.SetParameterFromEditor(LaneParam(0, kLaneSteps), 0.5);
  plugin.EndParameterEdit(LaneParam(0, kLaneSteps));
  EXPECT_EQ(handler->mBegins.load(), begins + 1);
  EXPECT_EQ(handler->mPerforms.load(), performs + 1);
  EXPECT_EQ(handler->mEnds.load(), ends + 1);
  ASSERT_EQ(controller.setComponentHandler(nullptr), kResultTrue);
  EXPECT_EQ(handler->RefCount(), 1u) << "the controller keeps no reference to a handler taken away";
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
