#include "framework/core/editor_timer.h"
#include "host/hosting/multi_instance_host.h"
#include "plugin/parameter_ids.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"

#include "tests/plugin/link_test_support.h"

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace ostrilon {
namespace {

using namespace vst3;

using LinkGroupsStressTest = test::LinkGroupTest;

struct Lcg
{
  uint32_t mState;
  int Next(int bound)
  {
    mState = mState * 1664525u + 1013904223u;
    return static_cast<int>((mState >> 8) % static_cast<uint32_t>(bound));
  }
  double Unit() { return Next(1001) / 1000.0; }
};

// Parameters of every kind, couplings included, on the first four lanes.
int SomeParameter(Lcg& rng)
{
  static constexpr std::array<int, 8> kBlocks{kSoloStart,          kStepMaskLowStart, kCustomPatternStart,
                                              kAccentMaskHighStart, kCustomStoredStart, kTransposeStart,
                                              kLFOMinStart,         kLFOMaxStart};
  const int lane = rng.Next(4);
  if (rng.Next(2) == 0)
    return LaneParam(lane, static_cast<LaneSetting>(rng.Next(kLaneStride)));
  return kBlocks[static_cast<size_t>(rng.Next(static_cast<int>(kBlocks.size())))] + lane;
}

VaskorOstrilon& PluginOf(HeadlessHost& host)
{
  return static_cast<VaskorOstrilon&>(host.Processor());
}

std::vector<double> LinkedValuesOf(VaskorOstrilon& plugin)
{
  std::vector<double> values;
  for (int index = 0; index < kLinkedParamCount; ++index)
    values.push_back(plugin.GetParam(index)->Value());
  return values;
}

TEST_F(LinkGroupsStressTest, LinkedInstancesEditedPumpedCreatedAndDestroyedOnManyThreads)
{
  constexpr int kInstances = 4;
  constexpr int kRounds = 150;
  IPluginFactory* factory = GetPluginFactory();
  {
    MultiInstanceHost rack(*factory);
    HeadlessHost::Options live;
    live.mHostName = "Ableton Live";
    live.mBlockSize = 64;
    for (int i = 0; i < kInstances; ++i)
      ASSERT_EQ(rack.Add(live), i);

    for (int i = 0; i < kInstances; ++i)
    {
      // UI thread: editor edits between timer ticks.
      rack.PostUi(i, [i](HeadlessHost& host) {
        VaskorOstrilon& plugin = PluginOf(host);
        Lcg rng{static_cast<uint32_t>(i + 1)};
        for (int round = 0; round < kRounds; ++round)
        {
          const int index = SomeParameter(rng);
          plugin.BeginParameterEdit(index);
          plugin.SetParameterFromEditor(index, rng.Unit());
          plugin.EndParameterEdit(index);
          EditorTimer::RunDueTimers(IPlugAPIBase::kEditorTimerPeriodMs);
        }
      });
      // Audio thread: host automation with every block.
      rack.PostAudio(i, [i](HeadlessHost& host) {
        Lcg rng{static_cast<uint32_t>(100 + i)};
        host.SetPlaying(true);
        for (int round = 0; round < kRounds; ++round)
        {
          host.SetParameterNormalized(SomeParameter(rng), rng.Unit());
          host.ProcessBlock();
        }
      });
    }

    // Meanwhile instances come and go: each joins the group on its own UI
    // thread and is destroyed here while that thread's timer keeps firing.
    for (int extra = 0; extra < 3; ++extra)
    {
      const int instance = rack.Add(live);
      ASSERT_GE(instance, 0);
      rack.OnUiThread(instance, [extra](HeadlessHost& host) {
        Lcg rng{static_cast<uint32_t>(200 + extra)};
        PluginOf(host).SetParameterFromEditor(SomeParameter(rng), rng.Unit());
      });
      for (int tick = 0; tick < 20; ++tick)
        rack.PostUiTime(instance, IPlugAPIBase::kEditorTimerPeriodMs);
      rack.RemoveHere(instance);
    }
    for (int i = 0; i < kInstances; ++i)
      rack.Wait(i);

    // Quiet now: passes in turn until a whole round changes nothing, neither
    // in the members nor in the group's slot. A member whose coupling corrects
    // a value it took from the group (Shift above its Steps) hands the
    // correction back on its next pass, so the slot can still move in a round
    // that leaves every member's values as they were.
    std::vector<std::vector<double>> before;
    LinkedValues slotBefore{};
    bool settled = false;
    for (int round = 0; round < 10 && !settled; ++round)
    {
      std::vector<std::vector<double>> now;
      for (int i = 0; i < kInstances; ++i)
      {
        rack.AdvanceUiTime(i, IPlugAPIBase::kEditorTimerPeriodMs);
        now.push_back(LinkedValuesOf(PluginOf(rack.Host(i))));
      }
      const LinkedValues slotNow = test::SlotOf(1).mValues;
      settled = now == before && slotNow == slotBefore;
      before = now;
      slotBefore = slotNow;
    }
    ASSERT_TRUE(settled) << "the group did not settle";
    EXPECT_EQ(test::RefCountOf(1), kInstances);
    for (int i = 1; i < kInstances; ++i)
    {
      EXPECT_EQ(before[static_cast<size_t>(i)], before[0]) << "instance " << i << " differs from the group";
      for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(PluginOf(rack.Host(i)).mEngine.mSteps[lane].load(), PluginOf(rack.Host(0)).mEngine.mSteps[lane].load());
    }
    const LinkGroupSlot slot = test::SlotOf(1);
    for (int i = 0; i < kInstances; ++i)
      rack.AdvanceUiTime(i, IPlugAPIBase::kEditorTimerPeriodMs);
    EXPECT_EQ(test::SlotOf(1).mValues, slot.mValues) << "a further pass changed the group";
    for (int i = 0; i < kInstances; ++i)
      EXPECT_EQ(LinkedValuesOf(PluginOf(rack.Host(i))), before[0]) << "a further pass changed instance " << i;

    // Two go on threads of their own, the rest on their UI threads with the rack.
    std::thread first([&rack] { rack.RemoveHere(0); });
    first.join();
    std::thread second([&rack] { rack.RemoveHere(1); });
    second.join();
    EXPECT_EQ(test::RefCountOf(1), kInstances - 2);
  }
  factory->release();
}

} // namespace
} // namespace ostrilon
