/*
 * Chooses at compile time which platform services the program uses and hands out one shared
 * instance, built on first use.
 */
#include "framework/core/platform_services.h"

#if defined(_WIN32)
#include "framework/platform/windows/windows_platform_services.h"
#endif

namespace ostrilon {

IPlatformServices& SystemPlatformServices()
{
#if defined(_WIN32)
  static WindowsPlatformServices services;
#else
  static NoPlatformServices services;
#endif
  return services;
}

} // namespace ostrilon
