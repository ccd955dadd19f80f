#pragma once

#include "framework/core/export.h"
#include "framework/core/instance_info.h"
#include "framework/wrappers/vst3/vst3_factory.h"
#include "plugin/plugin_creation.h"

namespace ostrilon {

class VaskorOstrilon;

// The class ID of the plug-in in the layout of the platform it is built for.
ClassId PluginClassId();

// The factory's creation function: the new object's audio processor interface.
vst3::FUnknown* CreateVst3Instance(void* context);

} // namespace ostrilon

// The module's entry point for VST 3 hosts. The first call creates the factory
// and registers the plug-in class; every later call adds a reference to the same
// factory. Never throws; null when the factory could not be built.
extern "C" OSTRILON_EXPORT ostrilon::vst3::IPluginFactory* OSTRILON_VST3_CALL GetPluginFactory();
