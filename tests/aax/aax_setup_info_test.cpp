/*
 * Checks how one parsed channel configuration and a plug-in type id become an AAX set-up record.
 * ParseChannelIO turns a string such as "1-1" into configurations, and FillSetupInfo writes one of
 * them into a record that starts with its defaults. The tests compare the fields of a fresh and a
 * filled record, then follow the stem formats for other bus layouts and channel counts. The
 * numeric ids are written as literals, so a change in a constant or in the byte order of a code
 * shows up here.
 */
#include "aax/aax_plugin_type_ids.h"
#include "aax/aax_stem_format.h"
#include "aax/fill_setup_info.h"
#include "plugin/plugin_identity.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

// A record's fields as it starts, and as the deliverable's one configuration
// (one mono input, one mono output) leaves it: filling sets the MIDI nodes,
// the transport and the identity, and every other field keeps its default.
TEST(AaxSetupInfo, FillingTheOneToOneConfigurationSetsTheDeliverablesFieldsAndKeepsTheRest)
{
  EXPECT_EQ(AaxSetupInfo::kMaxAdditionalMIDINodes, 15);
  EXPECT_EQ(AaxSetupInfo::kMaxAuxOutputStems, 32);
  const ChannelIOConfigs io = ParseChannelIO(MakePluginConfig().mChannelIO);
  // Asserted, not expected, because the next lines index the first configuration.
  ASSERT_EQ(io.mConfigs.size(), 1u);
  AaxSetupInfo filled;
  FillSetupInfo(io.mConfigs[0], AaxPluginTypeIds[0], filled);

  struct Case
  {
    const char* mName;
    AaxSetupInfo mSetup;
    bool mNeedsMidi;
    const char* mInputNode;
    uint32_t mInputMask;
    const char* mOutputNode;
    uint32_t mManufacturer;
    uint32_t mProduct;
    uint32_t mPlugin;
  };
  // Both records run through the same checks: a column that differs between the rows is a field
  // that filling changes, while a check without a column proves the field equal before and after.
  // mNeedsMidi serves three flags at once: input MIDI, output MIDI and transport.
  const Case cases[] = {
    {"a new record", AaxSetupInfo{}, false, "InputMIDI", 0xffffu, "OutputMIDI", 0x6E6F6E65u, 0x6E6F6E65u, 0x6E6F6E65u}, // 'none'
    {"the filled record", filled, true, "VaskorOstrilon Midi", 0x0001u, "VaskorOstrilon Midi", 0x56734B72u, kUniqueId,
     0x45464E31u}, // 'VsKr', 'EFN1'
  };
  for (const Case& c : cases)
  {
    const AaxSetupInfo& setup = c.mSetup;
    // What filling sets.
    EXPECT_EQ(setup.mNeedsInputMIDI, c.mNeedsMidi) << c.mName;
    EXPECT_EQ(setup.mInputMIDINodeName, c.mInputNode) << c.mName;
    EXPECT_EQ(setup.mInputMIDIChannelMask, c.mInputMask) << c.mName;
    EXPECT_EQ(setup.mNeedsOutputMIDI, c.mNeedsMidi) << c.mName;
    EXPECT_EQ(setup.mOutputMIDINodeName, c.mOutputNode) << c.mName;
    EXPECT_EQ(setup.mNeedsTransport, c.mNeedsMidi) << c.mName;
    EXPECT_EQ(setup.mManufacturerID, c.mManufacturer) << c.mName;
    EXPECT_EQ(setup.mProductID, c.mProduct) << c.mName;
    EXPECT_EQ(setup.mPluginID, c.mPlugin) << c.mName;
    // What it keeps (or sets to the default: mono stems, bypass, no latency).
    EXPECT_FALSE(setup.mNeedsGlobalMIDI) << c.mName;
    EXPECT_EQ(setup.mGlobalMIDINodeName, "GlobalMIDI") << c.mName;
    EXPECT_EQ(setup.mGlobalMIDIEventMask, 0xffffu) << c.mName;
    EXPECT_EQ(setup.mNumAdditionalInputMIDINodes, 0) << c.mName;
    EXPECT_EQ(setup.mOutputMIDIChannelMask, 0xffffu) << c.mName;
    EXPECT_EQ(setup.mTransportMIDINodeName, "Transport") << c.mName;
    EXPECT_EQ(setup.mNumMeters, 0) << c.mName;
    EXPECT_EQ(setup.mMeterIDs, nullptr) << c.mName;
    EXPECT_EQ(setup.mNumAuxOutputStems, 0) << c.mName;
    // Every slot is checked although the count above is 0, so a filled record leaves no stale name
    // or format in an unused slot.
    for (size_t stem = 0; stem < setup.mAuxOutputStemNames.size(); ++stem)
    {
      EXPECT_TRUE(setup.mAuxOutputStemNames[stem].empty()) << c.mName << ", stem " << stem;
      EXPECT_EQ(setup.mAuxOutputStemFormats[stem], 1u) << c.mName << ", stem " << stem;
    }
    EXPECT_EQ(setup.mHybridInputStemFormat, 0xff9c0000u) << c.mName;
    EXPECT_EQ(setup.mHybridOutputStemFormat, 0xff9c0000u) << c.mName;
    EXPECT_EQ(setup.mInputStemFormat, 1u) << c.mName;
    EXPECT_EQ(setup.mOutputStemFormat, 1u) << c.mName;
    EXPECT_FALSE(setup.mUseHostGeneratedGUI) << c.mName;
    EXPECT_TRUE(setup.mCanBypass) << c.mName;
    EXPECT_FALSE(setup.mWantsSideChain) << c.mName;
    EXPECT_EQ(setup.mAudiosuiteID, 0x6E6F6E65u) << c.mName;
    EXPECT_TRUE(setup.mMultiMonoSupport) << c.mName;
    EXPECT_EQ(setup.mLatency, 0) << c.mName;
  }
}

TEST(AaxSetupInfo, StemFormatsAndAuxiliaryStemsFollowTheBusesOfAConfiguration)
{
  // Input buses of 2 and 1 channels, output buses of 6, 2 and 2. The first bus of a side gives its
  // stem format (2 gives 0x10002, 6 gives 0x60006), and the two output buses after the first are
  // the auxiliary stems.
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
  // With no buses there is no first bus to read, and the auxiliary count must stay 0 instead of
  // becoming 0 - 1.
  FillSetupInfo(IOConfig{}, AaxPluginTypeIds[0], none);
  EXPECT_EQ(none.mInputStemFormat, 0xff9c0000u);
  EXPECT_EQ(none.mOutputStemFormat, 0xff9c0000u);
  EXPECT_EQ(none.mNumAuxOutputStems, 0);
}

TEST(AaxSetupInfo, StemFormatByChannelCount)
{
  constexpr uint32_t kNone = 0xff9c0000u;
  // The index is the channel count, which each real format repeats in its low 16 bits: 12 channels
  // give 0x1a000c. Counts without a format, such as 11 or 13, give kNone.
  const uint32_t expected[18] = {kNone,    0x1,     0x10002, 0x20003, 0xe0004, 0x50005,  0x60006, 0xb0007, 0xc0008,
                                 0x120009, 0xd000a, kNone,   0x1a000c, kNone,  kNone,    kNone,   0x130010, kNone};
  for (int channels = 0; channels < 18; ++channels)
    EXPECT_EQ(AaxStemFormatByChannels(channels), expected[channels]) << channels << " channels";
  // A negative count must be caught before any lookup by index.
  EXPECT_EQ(AaxStemFormatByChannels(-1), kNone);
}

TEST(AaxSetupInfo, FourCharacterCodesPutTheFirstCharacterInTheHighByte)
{
  // 'E' is 0x45 and lands in the top byte, '1' is 0x31 and lands in the lowest. Copying the
  // characters into an integer on a little-endian machine would give 0x314E4645 instead.
  EXPECT_EQ(AaxPluginTypeIds[0], 0x45464E31u);
  EXPECT_EQ(FourCharCode("EFN1"), 0x45464E31u);
}

} // namespace
} // namespace ostrilon
