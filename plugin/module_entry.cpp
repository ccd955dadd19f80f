// Platform entry points of the plug-in module besides GetPluginFactory, which
// every platform exports from the plug-in library. A host may call the entry
// more than once; each call is balanced by one call of the exit.
#include "framework/core/export.h"

#include <atomic>

namespace {

std::atomic<int> gModuleEntries{0};

bool EnterModule()
{
  gModuleEntries.fetch_add(1);
  return true;
}

// False for an exit without a matching entry.
bool ExitModule()
{
  int entries = gModuleEntries.load();
  while (entries > 0)
  {
    if (gModuleEntries.compare_exchange_weak(entries, entries - 1))
      return true;
  }
  return false;
}

} // namespace

#if defined(_WIN32)
extern "C" OSTRILON_EXPORT bool InitDll()
{
  return EnterModule();
}

extern "C" OSTRILON_EXPORT bool ExitDll()
{
  return ExitModule();
}
#elif defined(__APPLE__)
extern "C" OSTRILON_EXPORT bool bundleEntry(void* bundle)
{
  (void)bundle;
  return EnterModule();
}

extern "C" OSTRILON_EXPORT bool bundleExit()
{
  return ExitModule();
}
#else
extern "C" OSTRILON_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
  (void)sharedLibraryHandle;
  return EnterModule();
}

extern "C" OSTRILON_EXPORT bool ModuleExit()
{
  return ExitModule();
}
#endif
