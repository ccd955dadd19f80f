#pragma once

#include "framework/wrappers/aax/aax_setup_info.h"
#include "framework/core/channel_io.h"

namespace ostrilon {

// Fills the setup record of one channel-I/O configuration: stem formats from
// its first input and output bus; from the plug-in's configuration the
// identity, the MIDI input and output nodes (named "<product> Midi") and the
// latency; bypass and the transport node.
// Every field it does not name keeps its value.
void FillSetupInfo(const IOConfig& configuration, AAX_CTypeID pluginId, AaxSetupInfo& setup);

} // namespace ostrilon
