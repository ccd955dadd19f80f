/*
 * Keeps the last failing entry point and a failure count in atomics.
 */
#include "framework/wrappers/vst3/vst3_boundary.h"

#include <atomic>

namespace ostrilon {

namespace {

std::atomic<const char*> gLastFailure{nullptr};
std::atomic<uint64_t> gFailureCount{0};

} // namespace

void RecordVst3BoundaryFailure(const char* entry) noexcept
{
  // Only the pointer is stored, so entry must stay valid, as a string literal does.
  gLastFailure.store(entry);
  gFailureCount.fetch_add(1);
}

const char* LastVst3BoundaryFailure() noexcept
{
  return gLastFailure.load();
}

uint64_t Vst3BoundaryFailureCount() noexcept
{
  return gFailureCount.load();
}

} // namespace ostrilon
