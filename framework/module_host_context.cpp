#include "framework/module_host_context.h"

#include <mutex>

namespace ostrilon {

namespace {

std::mutex gContextMutex;
vst3::FUnknown* gContext = nullptr;

} // namespace

void SetModuleHostContext(vst3::FUnknown* context)
{
  if (context)
    context->addRef();
  vst3::FUnknown* previous = nullptr;
  {
    std::lock_guard lock(gContextMutex);
    previous = gContext;
    gContext = context;
  }
  if (previous)
    previous->release();
}

vst3::FUnknown* AcquireModuleHostContext()
{
  std::lock_guard lock(gContextMutex);
  if (gContext)
    gContext->addRef();
  return gContext;
}

} // namespace ostrilon
