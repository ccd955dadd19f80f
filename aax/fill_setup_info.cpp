#include "aax/fill_setup_info.h"

#include "aax/aax_stem_format.h"
#include "plugin/plugin_identity.h"

#include <string>

namespace ostrilon {

namespace {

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

  // Who the plug-in is and what it takes and gives, as it tells every format.
  const PluginConfig config = MakePluginConfig();
  setup.mManufacturerID = config.mMakerCode;
  setup.mProductID = config.mUniqueId;
  setup.mPluginID = pluginId;
  setup.mCanBypass = true;

  const std::string midiNodeName = config.mProductName + " Midi";
  setup.mNeedsInputMIDI = config.mMidiIn;
  setup.mInputMIDINodeName = midiNodeName;
  setup.mInputMIDIChannelMask = 0x0001;
  setup.mNeedsOutputMIDI = config.mMidiOut;
  setup.mOutputMIDINodeName = midiNodeName;
  setup.mOutputMIDIChannelMask = 0xffff;
  setup.mNeedsTransport = true;

  setup.mLatency = config.mLatency;
}

} // namespace ostrilon
