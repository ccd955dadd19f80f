#include "aax/fill_setup_info.h"

#include "aax/aax_stem_format.h"
#include "plugin/plugin_identity.h"

namespace ostrilon {

namespace {

constexpr char kMidiNodeName[] = "VaskorOstrilon Midi";

int FirstBusChannels(const std::vector<int>& buses)
{
  return buses.empty() ? 0 : buses.front();
}

} // namespace

void FillSetupInfo(const IOConfig& configuration, AAX_CTypeID pluginId, AaxSetupInfo& setup)
{
  setup.mInputStemFormat = AaxStemFormatByChannels(FirstBusChannels(configuration.mInputBuses));
  setup.mOutputStemFormat = AaxStemFormatByChannels(FirstBusChannels(configuration.mOutputBuses));
  // A configuration without an output bus has no auxiliary stems either.
  setup.mNumAuxOutputStems = configuration.mOutputBuses.empty() ? 0 : static_cast<int32_t>(configuration.mOutputBuses.size()) - 1;

  setup.mManufacturerID = kMakerCode;
  setup.mProductID = kUniqueId;
  setup.mPluginID = pluginId;
  setup.mCanBypass = true;

  setup.mNeedsInputMIDI = true;
  setup.mInputMIDINodeName = kMidiNodeName;
  setup.mInputMIDIChannelMask = 0x0001;
  setup.mNeedsOutputMIDI = true;
  setup.mOutputMIDINodeName = kMidiNodeName;
  setup.mOutputMIDIChannelMask = 0xffff;
  setup.mNeedsTransport = true;

  setup.mLatency = 0;
}

} // namespace ostrilon
