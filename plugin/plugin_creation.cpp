#include "plugin/plugin_creation.h"

#include "framework/core/creation_lock.h"
#include "plugin/vaskor_ostrilon.h"

#include <mutex>

namespace ostrilon {

VaskorOstrilon* CreatePluginObject(const InstanceInfo& info)
{
  std::lock_guard lock(CreationLock());
  // new frees the memory itself when the constructor throws.
  return new VaskorOstrilon(info);
}

} // namespace ostrilon
