#pragma once

#include "interfaces/aax/aax_interfaces.h"
#include "framework/wrappers/aax/aax_setup_info.h"

namespace ostrilon {

// The framework's component description: turns one setup record into one
// component of the effect (audio input and output, stem formats, MIDI and
// transport nodes, meters, auxiliary outputs, the identity, bypass and latency
// properties, and the framework's render procedure) and adds it to the effect.
// Returns AAX_SUCCESS or the OR of the failing calls' results; a component that
// could not be described completely is not added.
AAX_Result DescribeAaxComponent(AAX_IEffectDescriptor& effect, const AaxSetupInfo& setup);

} // namespace ostrilon
