#include "framework/module_host_context.h"

#include <mutex>

namespace ostrilon {

namespace {

std::mutex gContextMutex;

// Never destroyed: the factory lets go of the context; the module's unloading
// must not release a host object the host may have destroyed by then.
vst3::Owned<vst3::FUnknown>& Context()
{
  static auto* context = new vst3::Owned<vst3::FUnknown>;
  return *context;
}

} // namespace

void SetModuleHostContext(vst3::FUnknown* context)
{
  vst3::Owned<vst3::FUnknown> previous = vst3::Owned<vst3::FUnknown>::Share(context);
  {
    std::lock_guard lock(gContextMutex);
    std::swap(previous, Context());
  }
  // The old context is released outside the lock: its release may run anything.
}

vst3::Owned<vst3::FUnknown> AcquireModuleHostContext()
{
  std::lock_guard lock(gContextMutex);
  return Context();
}

} // namespace ostrilon
