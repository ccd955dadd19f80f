#pragma once

#include "interfaces/aax/aax_interfaces.h"

namespace ostrilon {

// The module's link to the services of the host that loaded it: set by the
// start-up entry point, cleared at shut-down.
class AAX_CHostServices
{
public:
  static void Set(AAX_IHostServices* host);
  // Reports a failed check to the host's assertion service; nothing happens
  // while no host is set.
  static void Assert(const char* file, int32_t line, const char* note);
};

} // namespace ostrilon
