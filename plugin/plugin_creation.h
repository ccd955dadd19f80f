#pragma once

#include "framework/core/instance_info.h"

namespace ostrilon {

class VaskorOstrilon;

// Allocates and constructs one plug-in object under the process-wide creation
// lock. A failure frees what was built, releases the lock and is passed on
// (as an exception) to the caller.
VaskorOstrilon* CreatePluginObject(const InstanceInfo& info);

} // namespace ostrilon
