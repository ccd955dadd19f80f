/*
 * Keeps one atomic process-wide count, raised by HostObject's constructor and lowered by its
 * destructor.
 */
#include "host/hosting/host_object.h"

namespace ostrilon {

namespace {

std::atomic<int> gAlive{0};

} // namespace

int HostObjectsAlive()
{
  return gAlive.load();
}

void detail::CountHostObject(int delta)
{
  gAlive.fetch_add(delta);
}

} // namespace ostrilon
