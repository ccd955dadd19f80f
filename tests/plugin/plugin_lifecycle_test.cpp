/*
 * Checks what a plug-in instance and its factory look like right after creation, before a
 * transport runs. The instance tests go through PluginSession and read the plug-in's own members
 * beside what the host sees through the VST3 interfaces. The factory tests call GetPluginFactory
 * directly and so must release each reference they receive.
 */
#include "plugin/parameter_ids.h"
#include "plugin/plugin_identity.h"
#include "plugin_session.h"

#include <cstring>

namespace ostrilon {
namespace {

using namespace vst3;

// Parameters and engine keep their values separately, so both are read: a default that reached
// only one of them fails here.
TEST(PluginLifecycle, ANewInstanceHoldsItsDefaultsInParametersAndEngine)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();

  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    EXPECT_EQ(plugin.GetParam(LaneParam(lane, kLaneSeqOn))->Value(), lane == 0 ? 1.0 : 0.0);
    EXPECT_EQ(plugin.mEngine.mSequenceOn[lane].load(), lane == 0);
    EXPECT_EQ(plugin.mEngine.mChannel[lane].load(), lane);
    EXPECT_EQ(plugin.mEngine.mSteps[lane].load(), 16);
    EXPECT_EQ(plugin.mEngine.mBeats[lane].load(), 16);
    // With 16 beats over 16 steps each step is a hit, which sets the low 16 bits. This holds for
    // the lanes that start switched off too.
    EXPECT_EQ(plugin.mEngine.mHitMask[lane].load(), 0xFFFF) << "every lane is built";
    EXPECT_EQ(plugin.mEngine.GetLane(lane).mStepsPerBeat.load(), 4.0);
    EXPECT_EQ(plugin.mLfo[lane].mFrequency.load(), 10.0);
    EXPECT_FALSE(plugin.mEngine.GetLane(lane).IsArmed());
  }
  EXPECT_EQ(plugin.mNoteModeMask.load(), 0xFFFFu);
  EXPECT_EQ(plugin.mHostTempo.load(), 120.0);
  EXPECT_FALSE(plugin.mHostRunning.load());
  EXPECT_EQ(plugin.GetParam(kLinkGroup)->Value(), 0.0);
  EXPECT_EQ(plugin.GetParam(kOutputLane)->Value(), 0.0);
  // Link group 0 means unlinked, so the instance has no slot and its node is not registered.
  EXPECT_EQ(plugin.mLinkSlot, -1);
  EXPECT_EQ(plugin.mLinkNode.mLinkWord.load(), 0);
  EXPECT_FALSE(plugin.mLinkNode.mRegistered);
  EXPECT_FALSE(plugin.mEditorOpen.load());
  EXPECT_EQ(plugin.mDark.load(), 2);
  EXPECT_TRUE(plugin.mTooltips.load());
  EXPECT_EQ(plugin.mMidiLearn.load(), 0u);
  EXPECT_TRUE(plugin.mSelectedPreset.empty());
  for (int index = 0; index < kParamCount; ++index)
    EXPECT_TRUE(plugin.mParamDirty[index].load()) << index;
}

TEST(PluginLifecycle, TheWrapperIsConfiguredAsAMidiEffectWithOneMonoOutput)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  const PluginConfig& config = plugin.GetConfig();
  EXPECT_EQ(config.mParamCount, 354);
  EXPECT_EQ(config.mChannelIO, "0-1");
  EXPECT_EQ(config.mMakerCode, 0x56734B72u);
  EXPECT_EQ(config.mVersion, 0x00020000);
  EXPECT_EQ(config.mPluginType, kPluginTypeMidiEffect);
  EXPECT_EQ(plugin.GetEditorWidth(), 800);
  EXPECT_EQ(plugin.GetEditorHeight(), 656);

  IComponent& component = session.Host().Component();
  BusInfo bus{};
  ASSERT_EQ(component.getBusCount(kAudio, kInput), 0);
  ASSERT_EQ(component.getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
  EXPECT_EQ(bus.channelCount, 1);
  ASSERT_EQ(component.getBusInfo(kEvent, kInput, 0, bus), kResultOk);
  // Building a string from the name's characters compares the text; comparing with the literal
  // directly would compare addresses.
  EXPECT_EQ(std::u16string(bus.name), u"MIDI Input");
  ASSERT_EQ(component.getBusInfo(kEvent, kOutput, 0, bus), kResultOk);
  EXPECT_EQ(std::u16string(bus.name), u"MIDI Output");
  EXPECT_EQ(plugin.GetTailLength(), 16777215);
}

TEST(PluginLifecycle, HostIsIdentifiedByName)
{
  // The host name is part of the options given at creation, so each name needs a session of its
  // own. A name that is not recognised must give kHostUnknown.
  for (const auto& [name, id] : std::vector<std::pair<std::string, HostId>>{
         {"REAPER", kHostReaper}, {"Ableton Live 12", kHostAbletonLive}, {"Headless", kHostUnknown}})
  {
    HeadlessHost::Options options;
    options.mHostName = name;
    PluginSession session(options);
    EXPECT_EQ(session.Plugin().GetHost(), id) << name;
  }
}

TEST(PluginFactory, DescribesOneInstrumentClassAndCreatesIt)
{
  IPluginFactory* factory = GetPluginFactory();
  ASSERT_NE(factory, nullptr);
  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Vaskor");
  EXPECT_EQ(info.flags, 16);
  ASSERT_EQ(factory->countClasses(), 1);

  void* found = nullptr;
  ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid.bytes, &found), kResultOk);
  auto* factory2 = static_cast<IPluginFactory2*>(found);
  PClassInfo2 cls{};
  ASSERT_EQ(factory2->getClassInfo2(0, &cls), kResultOk);
  // The reference came from queryInterface. The class info was copied into cls, so it stays
  // readable after this release.
  factory2->release();
  EXPECT_STREQ(cls.category, "Audio Module Class");
  EXPECT_STREQ(cls.name, "VaskorOstrilon");
  EXPECT_STREQ(cls.subCategories, "Instrument");
  EXPECT_STREQ(cls.version, "2.0.0");
  EXPECT_STREQ(cls.sdkVersion, "VST 3.7.12");
  EXPECT_STREQ(cls.vendor, "");
  EXPECT_EQ(cls.cardinality, 0x7FFFFFFF);
  EXPECT_EQ(cls.classFlags, 2u);
  EXPECT_EQ(std::memcmp(cls.cid + 8, "VsKrVsOn", 8), 0);
  EXPECT_EQ(std::memcmp(cls.cid, PluginClassId().data(), 16), 0);

  void* object = nullptr;
  ASSERT_EQ(factory->createInstance(cls.cid, IAudioProcessor::iid.bytes, &object), kResultOk);
  ASSERT_NE(object, nullptr);
  // A count of zero shows that creation handed over exactly one reference and that nothing else
  // kept the instance alive.
  EXPECT_EQ(static_cast<IAudioProcessor*>(object)->release(), 0u);

  TUID other;
  std::memcpy(other, cls.cid, 16);
  // Flipping all bits of the first byte makes the id differ whatever that byte was.
  other[0] = static_cast<char>(other[0] ^ 0xFF);
  EXPECT_EQ(factory->createInstance(other, IAudioProcessor::iid.bytes, &object), kInvalidArgument);
  // Until the failed call, object still held the address of the released instance, so null here
  // shows that the factory itself cleared it.
  EXPECT_EQ(object, nullptr);
  factory->release();
}

TEST(PluginFactory, LaterCallsAddAReferenceToTheSameFactory)
{
  IPluginFactory* first = GetPluginFactory();
  IPluginFactory* second = GetPluginFactory();
  EXPECT_EQ(first, second);
  const uint32_t count = first->addRef();
  EXPECT_EQ(first->release(), count - 1);
  // Two calls and the addRef make at least three references. The check is not for equality because
  // the factory may have other holders in the process.
  EXPECT_GE(count, 3u);
  EXPECT_EQ(first->countClasses(), 1);
  second->release();
  first->release();
}

TEST(PluginLifecycle, EditorTimerRunsOnlyWhileTheInstanceIsWhole)
{
  PluginSession session;
  EXPECT_TRUE(session.Plugin().GetEditorTimer().IsRunning());
  // Advancing by 150 gives three ticks, one for each 50.
  EXPECT_EQ(session.Host().AdvanceUiTime(150), 3);
}

} // namespace
} // namespace ostrilon
