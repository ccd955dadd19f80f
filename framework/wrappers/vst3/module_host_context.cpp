#include "framework/wrappers/vst3/module_host_context.h"

#include <mutex>

namespace ostrilon {

namespace {

std::mutex gContextMutex;
// Cleared by the factory that set it, before the module is unloaded.
vst3::Owned<vst3::FUnknown> gContext;

} // namespace

void SetModuleHostContext(vst3::FUnknown* context)
{
  vst3::Owned<vst3::FUnknown> previous = vst3::Owned<vst3::FUnknown>::Share(context);
  {
    std::lock_guard lock(gContextMutex);
    std::swap(previous, gContext);
  }
  // The old context is released outside the lock: its release may run anything.
}

vst3::Owned<vst3::FUnknown> AcquireModuleHostContext()
{
  std::lock_guard lock(gContextMutex);
  return gContext;
}

} // namespace ostrilon
