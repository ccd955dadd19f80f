#pragma once

// The format wrapper a plug-in class derives from, chosen by the build: the
// AAX deliverable is compiled with AAX_API, the VST 3 deliverables without.
#if defined(AAX_API)
#include "framework/wrappers/aax/iplug_aax.h"
namespace ostrilon {
using IPlug = IPlugAAX;
}
#else
#include "framework/wrappers/vst3/iplug_vst3.h"
namespace ostrilon {
using IPlug = IPlugVST3;
}
#endif
