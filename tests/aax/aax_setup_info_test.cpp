#include "aax/aax_plugin_type_ids.h"
#include "aax/aax_stem_format.h"
#include "aax/fill_setup_info.h"
#include "plugin/plugin_identity.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

TEST(AaxSetupInfo, ARecordStartsAtTheDefaultsOfEveryField)
{
  const AaxSetupInfo setup;
  EXPECT_FALSE(setup.mNeedsGlobalMIDI);
  EXPECT_EQ(setup.mGlobalMIDINodeName, "GlobalMIDI");
  EXPECT_EQ(setup.mGlobalMIDIEventMask, 0xffffu);
  EXPECT_FALSE(setup.mNeedsInputMIDI);
  EXPECT_EQ(setup.mInputMIDINodeName, "InputMIDI");
  EXPECT_EQ(setup.mInputMIDIChannelMask, 0xffffu);
  EXPECT_EQ(setup.mNumAdditionalInputMIDINodes, 0);
  EXPECT_EQ(AaxSetupInfo::kMaxAdditionalMIDINodes, 15);
  EXPECT_FALSE(setup.mNeedsOutputMIDI);
  EXPECT_EQ(setup.mOutputMIDINodeName, "OutputMIDI");
  EXPECT_EQ(setup.mOutputMIDIChannelMask, 0xffffu);
  EXPECT_FALSE(setup.mNeedsTransport);
  EXPECT_EQ(setup.mTransportMIDINodeName, "Transport");
  EXPECT_EQ(setup.mNumMeters, 0);
  EXPECT_EQ(setup.mMeterIDs, nullptr);
  EXPECT_EQ(setup.mNumAuxOutputStems, 0);
  EXPECT_EQ(AaxSetupInfo::kMaxAuxOutputStems, 32);
  for (size_t stem = 0; stem < setup.mAuxOutputStemNames.size(); ++stem)
  {
    EXPECT_TRUE(setup.mAuxOutputStemNames[stem].empty()) << stem;
    EXPECT_EQ(setup.mAuxOutputStemFormats[stem], 1u) << stem;
  }
  EXPECT_EQ(setup.mHybridInputStemFormat, 0xff9c0000u);
  EXPECT_EQ(setup.mHybridOutputStemFormat, 0xff9c0000u);
  EXPECT_EQ(setup.mInputStemFormat, 1u);
  EXPECT_EQ(setup.mOutputStemFormat, 1u);
  EXPECT_FALSE(setup.mUseHostGeneratedGUI);
  EXPECT_TRUE(setup.mCanBypass);
  EXPECT_FALSE(setup.mWantsSideChain);
  EXPECT_EQ(setup.mManufacturerID, 0x6E6F6E65u); // 'none'
  EXPECT_EQ(setup.mProductID, 0x6E6F6E65u);
  EXPECT_EQ(setup.mPluginID, 0x6E6F6E65u);
  EXPECT_EQ(setup.mAudiosuiteID, 0x6E6F6E65u);
  EXPECT_TRUE(setup.mMultiMonoSupport);
  EXPECT_EQ(setup.mLatency, 0);
}

TEST(AaxSetupInfo, TheOneToOneConfigurationGetsTheDeliverablesValuesAndKeepsTheRest)
{
  const ChannelIOConfigs io = ParseChannelIO(MakePluginConfig().mChannelIO);
  ASSERT_EQ(io.mConfigs.size(), 1u);
  AaxSetupInfo setup;
  FillSetupInfo(io.mConfigs[0], AaxPluginTypeIds[0], setup);

  EXPECT_FALSE(setup.mNeedsGlobalMIDI);
  EXPECT_EQ(setup.mGlobalMIDINodeName, "GlobalMIDI");
  EXPECT_EQ(setup.mGlobalMIDIEventMask, 0xffffu);
  EXPECT_TRUE(setup.mNeedsInputMIDI);
  EXPECT_EQ(setup.mInputMIDINodeName, "VaskorOstrilon Midi");
  EXPECT_EQ(setup.mInputMIDIChannelMask, 0x0001u);
  EXPECT_EQ(setup.mNumAdditionalInputMIDINodes, 0);
  EXPECT_TRUE(setup.mNeedsOutputMIDI);
  EXPECT_EQ(setup.mOutputMIDINodeName, "VaskorOstrilon Midi");
  EXPECT_EQ(setup.mOutputMIDIChannelMask, 0xffffu);
  EXPECT_TRUE(setup.mNeedsTransport);
  EXPECT_EQ(setup.mTransportMIDINodeName, "Transport");
  EXPECT_EQ(setup.mNumMeters, 0);
  EXPECT_EQ(setup.mNumAuxOutputStems, 0);
  EXPECT_EQ(setup.mHybridInputStemFormat, 0xff9c0000u);
  EXPECT_EQ(setup.mHybridOutputStemFormat, 0xff9c0000u);
  EXPECT_EQ(setup.mInputStemFormat, 1u);
  EXPECT_EQ(setup.mOutputStemFormat, 1u);
  EXPECT_FALSE(setup.mUseHostGeneratedGUI);
  EXPECT_TRUE(setup.mCanBypass);
  EXPECT_FALSE(setup.mWantsSideChain);
  EXPECT_EQ(setup.mManufacturerID, 0x56734B72u); // 'VsKr'
  EXPECT_EQ(setup.mProductID, kUniqueId);
  EXPECT_EQ(setup.mPluginID, 0x45464E31u); // 'EFN1'
  EXPECT_EQ(setup.mAudiosuiteID, 0x6E6F6E65u);
  EXPECT_TRUE(setup.mMultiMonoSupport);
  EXPECT_EQ(setup.mLatency, 0);
}

TEST(AaxSetupInfo, StemFormatsAndAuxiliaryStemsFollowTheBusesOfAConfiguration)
{
  const ChannelIOConfigs io = ParseChannelIO("2.1-6.2.2");
  ASSERT_EQ(io.mConfigs.size(), 1u);
  AaxSetupInfo setup;
  FillSetupInfo(io.mConfigs[0], AaxPluginTypeIds[1], setup);
  EXPECT_EQ(setup.mInputStemFormat, 0x10002u);
  EXPECT_EQ(setup.mOutputStemFormat, 0x60006u);
  EXPECT_EQ(setup.mNumAuxOutputStems, 2);
  EXPECT_EQ(setup.mPluginID, 0x45464E32u); // 'EFN2'

  // A side without buses has no stem format and no auxiliary stems.
  AaxSetupInfo none;
  FillSetupInfo(IOConfig{}, AaxPluginTypeIds[0], none);
  EXPECT_EQ(none.mInputStemFormat, 0xff9c0000u);
  EXPECT_EQ(none.mOutputStemFormat, 0xff9c0000u);
  EXPECT_EQ(none.mNumAuxOutputStems, 0);
}

TEST(AaxSetupInfo, StemFormatByChannelCount)
{
  constexpr uint32_t kNone = 0xff9c0000u;
  const uint32_t expected[18] = {kNone,    0x1,     0x10002, 0x20003, 0xe0004, 0x50005,  0x60006, 0xb0007, 0xc0008,
                                 0x120009, 0xd000a, kNone,   0x1a000c, kNone,  kNone,    kNone,   0x130010, kNone};
  for (int channels = 0; channels < 18; ++channels)
    EXPECT_EQ(AaxStemFormatByChannels(channels), expected[channels]) << channels << " channels";
  EXPECT_EQ(AaxStemFormatByChannels(-1), kNone);
}

TEST(AaxSetupInfo, FourCharacterCodesPutTheFirstCharacterInTheHighByte)
{
  EXPECT_EQ(AaxPluginTypeIds[0], 0x45464E31u);
  EXPECT_EQ(FourCharCode("EFN1"), 0x45464E31u);
}

} // namespace
} // namespace ostrilon
