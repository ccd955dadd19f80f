#pragma once

#include "framework/export.h"
#include "framework/instance_info.h"
#include "framework/vst3_factory.h"

namespace ostrilon {

class VaskorOstrilon;

// The class ID of the plug-in in the layout of the platform it is built for.
ClassId PluginClassId();

// Allocates and constructs one plug-in object under the process-wide creation
// lock. A failure frees what was built, releases the lock and is passed on
// (as an exception) to the caller.
VaskorOstrilon* CreatePluginObject(const InstanceInfo& info);

// The factory's creation function: the new object's audio processor interface.
vst3::FUnknown* CreateVst3Instance(void* context);

} // namespace ostrilon

// The module's entry point for VST 3 hosts. The first call creates the factory
// and registers the plug-in class; every later call adds a reference to the same
// factory. Never throws; null when the factory could not be built.
extern "C" OSTRILON_EXPORT ostrilon::vst3::IPluginFactory* OSTRILON_VST3_CALL GetPluginFactory();
