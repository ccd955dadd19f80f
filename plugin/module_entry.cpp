// Platform entry points of the plug-in module besides GetPluginFactory, which
// every platform exports from the plug-in library.
#include "framework/export.h"

#if defined(_WIN32)
extern "C" OSTRILON_EXPORT bool InitDll()
{
  return true;
}

extern "C" OSTRILON_EXPORT bool ExitDll()
{
  return true;
}
#elif defined(__APPLE__)
extern "C" OSTRILON_EXPORT bool bundleEntry(void* bundle)
{
  (void)bundle;
  return true;
}

extern "C" OSTRILON_EXPORT bool bundleExit()
{
  return true;
}
#endif
