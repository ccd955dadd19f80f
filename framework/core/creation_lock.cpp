/*
 * Keeps the mutex function-local, so callers in static initialisers find it constructed.
 */
#include "framework/core/creation_lock.h"

namespace ostrilon {

std::recursive_mutex& CreationLock()
{
  static std::recursive_mutex lock;
  return lock;
}

} // namespace ostrilon
