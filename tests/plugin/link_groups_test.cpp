/*
 * Runs whole plug-in instances in a headless host to check which group and lane a new instance
 * gets and how linked instances share values. A host recognised by name gets the first free lane
 * from a registry common to all instances; under other names both stay 0. The tests on a rack
 * change a parameter on the instance's UI thread and then pump its timer: the editing instance's
 * pump carries the change to the group's slot, and the other instance's pump brings it in, so the
 * pumps must run in that order.
 */
#include "host/hosting/multi_instance_host.h"
#include "plugin/link_registry.h"
#include "plugin/parameter_ids.h"
#include "plugin_session.h"

#include "tests/plugin/link_test_support.h"

#include <memory>
#include <utility>
#include <vector>

namespace ostrilon {
namespace {

using namespace vst3;

using test::RefCountOf;
using test::SlotOf;

// The host name decides whether an instance is given a group and a lane, so it is the one thing
// the tests vary here.
HeadlessHost::Options HostNamed(const std::string& name)
{
  HeadlessHost::Options options;
  options.mHostName = name;
  options.mBlockSize = 64; // small lane queues: some tests hold hundreds of instances
  return options;
}

// The group comes first, the reverse of MakeLinkWord's argument order. {0, 0} is an instance
// without an assignment.
std::pair<int, int> GroupAndLane(VaskorOstrilon& plugin)
{
  return {static_cast<int>(plugin.GetParam(kLinkGroup)->Value()),
          static_cast<int>(plugin.GetParam(kOutputLane)->Value())};
}

// Steps run from 2 to 32, a span of 30: 8 steps give 6 / 30 = 0.2.
double StepsNormalised(int steps)
{
  return (steps - 2) / 30.0;
}

// Beats run from 1 to 32, a span of 31: 4 beats give 3 / 31.
double BeatsNormalised(int beats)
{
  return (beats - 1) / 31.0;
}

// Holds the plug-in factory for the length of a test and builds the rack on first use, so tests
// that work with PluginSession alone never create one.
class LinkGroupsTest : public test::LinkGroupTest
{
protected:
  void SetUp() override { mFactory = GetPluginFactory(); }
  void TearDown() override
  {
    // The rack was built on the factory, so its instances have to go before the factory is
    // released; the base clean-up comes last, when no instance of the rack is left in a group.
    mRack.reset();
    mFactory->release();
    test::LinkGroupTest::TearDown();
  }

  MultiInstanceHost& Rack()
  {
    if (!mRack)
      mRack = std::make_unique<MultiInstanceHost>(*mFactory);
    return *mRack;
  }
  int Add(const std::string& hostName)
  {
    // The ASSERT_ macros need a function that returns void, so a failure is only recorded here and
    // the negative number still reaches the caller.
    std::string error;
    const int instance = Rack().Add(HostNamed(hostName), &error);
    EXPECT_GE(instance, 0) << error;
    return instance;
  }
  VaskorOstrilon& Plugin(int instance) { return static_cast<VaskorOstrilon&>(Rack().Host(instance).Processor()); }
  void Edit(int instance, int index, double normalised)
  {
    VaskorOstrilon& plugin = Plugin(instance);
    // The lambda refers to this function's own variables, so it relies on OnUiThread returning
    // only after it has run. The edit stays within the instance until the next Pump.
    Rack().OnUiThread(instance, [&](HeadlessHost&) { plugin.SetParameterFromEditor(index, normalised); });
  }
  // One timer period of UI time gives the instance one link pass.
  void Pump(int instance) { Rack().AdvanceUiTime(instance, IPlugAPIBase::kEditorTimerPeriodMs); }

  IPluginFactory* mFactory = nullptr;
  std::unique_ptr<MultiInstanceHost> mRack;
};

TEST_F(LinkGroupsTest, AbletonLiveGivesInstancesOneLaneAfterAnother)
{
  // 16 instances just fill group 1 and the 17th opens group 2. The 513th is one more than the 32 x
  // 16 = 512 places, so it shares the last one, (32, 16).
  for (const int count : {1, 16, 17, 513})
  {
    SCOPED_TRACE(count);
    std::vector<std::unique_ptr<PluginSession>> sessions;
    for (int i = 0; i < count; ++i)
    {
      sessions.push_back(std::make_unique<PluginSession>(HostNamed("Ableton Live 12.1")));
      VaskorOstrilon& plugin = sessions.back()->Plugin();
      // Instance 16, counted from 0, gives 16 / 16 + 1 = 2 and 16 % 16 + 1 = 1, so group 2, lane
      // 1.
      const std::pair<int, int> expected = i < 512 ? std::make_pair(i / 16 + 1, i % 16 + 1) : std::make_pair(32, 16);
      ASSERT_EQ(GroupAndLane(plugin), expected) << "instance " << i;
      EXPECT_EQ(plugin.mOutputLane.load(), expected.second);
      EXPECT_EQ(plugin.mLinkNode.mLinkWord.load(), MakeLinkWord(expected.second, expected.first));
      // The host sees the values through its edit controller, never as edits.
      HeadlessHost& host = sessions.back()->Host();
      EXPECT_DOUBLE_EQ(host.ParameterNormalized(kLinkGroup), expected.first / 32.0);
      EXPECT_DOUBLE_EQ(host.ParameterNormalized(kOutputLane), expected.second / 16.0);
      EXPECT_TRUE(host.Edits().empty());
    }
    // The sessions of the previous count are destroyed at the end of each turn and must have left
    // the registry, or this number would be too high.
    EXPECT_EQ(LinkRegistrySize(), count);
  }
}

TEST_F(LinkGroupsTest, ADeletedInstancesLaneGoesToTheNextNewOne)
{
  std::vector<std::unique_ptr<PluginSession>> sessions;
  for (int i = 0; i < 4; ++i)
    sessions.push_back(std::make_unique<PluginSession>(HostNamed("Ableton Live")));
  sessions[2].reset(); // (1, 3)
  // Lanes 1, 2 and 4 are still held, so the search has to fill the gap at 3 and not go on to 5.
  PluginSession next(HostNamed("Ableton Live"));
  EXPECT_EQ(GroupAndLane(next.Plugin()), std::make_pair(1, 3));
}

TEST_F(LinkGroupsTest, OtherHostsAssignNothingAndKeepOutOfTheRegistry)
{
  for (const char* name : {"REAPER", "Cubase Pro", "Headless", ""})
  {
    SCOPED_TRACE(name);
    PluginSession session(HostNamed(name));
    EXPECT_EQ(GroupAndLane(session.Plugin()), std::make_pair(0, 0));
    EXPECT_EQ(LinkRegistrySize(), 0);
  }
}

TEST_F(LinkGroupsTest, ReinitialisingAnInstanceKeepsItsLaneAndItsOnePlaceInTheRegistry)
{
  PluginSession first(HostNamed("Ableton Live"));
  PluginSession second(HostNamed("Ableton Live"));
  ASSERT_EQ(GroupAndLane(second.Plugin()), std::make_pair(1, 2));
  vst3::IComponent& component = second.Host().Component();
  // The instance itself lives on through each terminate and initialize, so its place must belong
  // to the instance and not to the call; registering anew each time would leave 5 entries instead
  // of 2.
  for (int round = 0; round < 3; ++round)
  {
    ASSERT_EQ(component.setActive(0), vst3::kResultOk);
    ASSERT_EQ(component.terminate(), vst3::kResultOk);
    ASSERT_EQ(component.initialize(static_cast<vst3::IHostApplication*>(&second.Host().Context())), vst3::kResultOk);
  }
  EXPECT_EQ(GroupAndLane(second.Plugin()), std::make_pair(1, 2));
  EXPECT_EQ(LinkRegistrySize(), 2);
}

TEST_F(LinkGroupsTest, AnInstanceRestoredBeforeTheHostIsKnownKeepsItsValues)
{
  PluginSession first(HostNamed("Ableton Live"));
  HeadlessHost::Options restored = HostNamed("Ableton Live");
  // The hook runs before initialize, when the host's name has not arrived yet. Only the flag tells
  // this instance's 0 and 0 from those of a fresh one, which would be given a lane.
  restored.mBeforeInitialize = [](IAudioProcessor& processor) {
    // What a restore of a state with no group and no lane leaves behind.
    static_cast<VaskorOstrilon&>(processor).mStateRestored.exchange(true);
  };
  PluginSession second(restored);
  EXPECT_EQ(GroupAndLane(second.Plugin()), std::make_pair(0, 0));
  EXPECT_TRUE(second.Plugin().mLinkNode.mInList) << "it still holds its place in the registry";
  EXPECT_EQ(LinkRegistrySize(), 2);

  HeadlessHost::Options carrying = HostNamed("Ableton Live");
  // The flag is not set this time: a group and a lane that are already there must be enough to be
  // kept.
  carrying.mBeforeInitialize = [](IAudioProcessor& processor) {
    auto& plugin = static_cast<VaskorOstrilon&>(processor);
    plugin.GetParam(kLinkGroup)->Set(1);
    plugin.GetParam(kOutputLane)->Set(2);
  };
  PluginSession third(carrying);
  EXPECT_EQ(GroupAndLane(third.Plugin()), std::make_pair(1, 2));
  // The second instance is in the registry but holds no lane, so the fourth gets 3 and not 4.
  PluginSession fourth(HostNamed("Ableton Live"));
  EXPECT_EQ(GroupAndLane(fourth.Plugin()), std::make_pair(1, 3)) << "lanes 1 and 2 are held";
}

TEST_F(LinkGroupsTest, AnEditInOneLinkedInstanceReachesTheOtherWithinOnePass)
{
  const int a = Add("Ableton Live");
  const int b = Add("Ableton Live");
  ASSERT_EQ(GroupAndLane(Plugin(a)), std::make_pair(1, 1));
  ASSERT_EQ(GroupAndLane(Plugin(b)), std::make_pair(1, 2));
  // a goes first and publishes, then b adopts. From here on a pass carries only changes.
  Pump(a);
  Pump(b);

  // Lane index 1 is the second lane, the one b sends, so b's notes further down come from this
  // lane.
  Edit(a, LaneParam(1, kLaneSeqOn), 1.0);
  Edit(a, LaneParam(1, kLaneBeats), BeatsNormalised(3)); // Steps never drop below Beats
  Edit(a, LaneParam(1, kLaneSteps), StepsNormalised(8));
  Pump(a);
  Pump(b);
  VaskorOstrilon& second = Plugin(b);
  EXPECT_EQ(second.GetParam(LaneParam(1, kLaneSteps))->Value(), 8);
  EXPECT_EQ(second.GetParam(LaneParam(1, kLaneSeqOn))->Value(), 1);
  EXPECT_EQ(second.mEngine.mSteps[1].load(), 8) << "the engine follows";
  EXPECT_TRUE(second.mEngine.mSequenceOn[1].load());
  EXPECT_DOUBLE_EQ(Rack().Host(b).ParameterNormalized(LaneParam(1, kLaneSteps)), StepsNormalised(8));
  EXPECT_TRUE(Rack().Host(b).Edits().empty()) << "values from the group are not host edits";
  EXPECT_EQ(GroupAndLane(second), std::make_pair(1, 2)) << "link group and lane stay each instance's own";

  // One shared pattern, each instance sending its own lane: lane 1 plays on
  // channel 1, lane 2 on channel 2.
  for (const int instance : {a, b})
  {
    Rack().OnAudioThread(instance, [](HeadlessHost& host) {
      host.SetPlaying(true);
      host.Run(48000);
    });
  }
  // 0x90 is a note-on for channel 1 and 0x91 one for channel 2, so the status byte alone shows
  // which lane an instance sent.
  for (const auto& [instance, status] : {std::make_pair(a, 0x90), std::make_pair(b, 0x91)})
  {
    int noteOns = 0;
    for (const TimedMidi& message : Rack().Host(instance).Output())
    {
      if (message.IsNoteOn())
      {
        EXPECT_EQ(message.mStatus, status);
        ++noteOns;
      }
    }
    // With no notes at all the status check above would never run and the test would pass for
    // nothing.
    EXPECT_GT(noteOns, 0);
  }
}

TEST_F(LinkGroupsTest, AnInstanceJoiningAGroupAdoptsItsPattern)
{
  const int a = Add("Ableton Live");
  Edit(a, LaneParam(0, kLaneBeats), BeatsNormalised(4));
  Edit(a, LaneParam(0, kLaneSteps), StepsNormalised(12));
  Edit(a, kStepMaskLowStart + 3, 0.5);
  Pump(a);

  const int c = Add("REAPER");
  // c gets values unlike a's, 5 steps against 12, so that adopting the group's pattern can be told
  // from keeping its own.
  Edit(c, LaneParam(0, kLaneBeats), BeatsNormalised(2));
  Edit(c, LaneParam(0, kLaneSteps), StepsNormalised(5));
  Pump(c);
  EXPECT_EQ(Plugin(c).GetParam(LaneParam(0, kLaneSteps))->Value(), 5) << "not linked yet";
  // The group parameter runs from 0 to 32, so 1 / 32 selects group 1. The values change only with
  // the pump that follows.
  Edit(c, kLinkGroup, 1.0 / 32.0);
  Pump(c);
  EXPECT_EQ(Plugin(c).GetParam(LaneParam(0, kLaneSteps))->Value(), 12);
  EXPECT_EQ(Plugin(c).mEngine.mSteps[0].load(), 12);
  for (int index = 0; index < kLinkedParamCount; ++index)
    EXPECT_EQ(Plugin(c).GetParam(index)->Value(), Plugin(a).GetParam(index)->Value()) << index;
  EXPECT_EQ(RefCountOf(1), 2);
}

TEST_F(LinkGroupsTest, TheLastMemberLeavingClearsTheSlot)
{
  const int a = Add("Ableton Live");
  const int b = Add("Ableton Live");
  Edit(a, LaneParam(0, kLaneBeats), BeatsNormalised(4));
  Edit(a, LaneParam(0, kLaneSteps), StepsNormalised(12));
  Pump(a);
  Pump(b);
  ASSERT_EQ(RefCountOf(1), 2);

  // No pump runs between the removal and the check: destroying an instance has to give up its
  // place in the group by itself.
  Rack().Remove(a);
  EXPECT_EQ(RefCountOf(1), 1);
  EXPECT_TRUE(SlotOf(1).mInitialised);
  Rack().Remove(b);
  EXPECT_EQ(RefCountOf(1), 0);
  EXPECT_FALSE(SlotOf(1).mInitialised);

  // A new first member starts the group afresh with its own values.
  const int c = Add("Ableton Live");
  EXPECT_EQ(GroupAndLane(Plugin(c)), std::make_pair(1, 1));
  Pump(c);
  // A 12 here would mean that the pattern of the removed instances had outlived them in the slot.
  EXPECT_EQ(Plugin(c).GetParam(LaneParam(0, kLaneSteps))->Value(), 16);
}

} // namespace
} // namespace ostrilon
