#pragma once

#include "interfaces/vst3/base.h"
#include "interfaces/vst3/owned.h"

namespace ostrilon {

// The context a host hands the module's factory (IPluginFactory3::
// setHostContext): on Linux it may answer the host's run loop, which
// instances use when the context they are initialised with does not.
// The module keeps one reference to it until it is replaced or cleared.
void SetModuleHostContext(vst3::FUnknown* context);
// The context, or nothing.
vst3::Owned<vst3::FUnknown> AcquireModuleHostContext();

} // namespace ostrilon
