#pragma once

#include <cstdint>

namespace ostrilon {

// The edge where the host calls into the module. Every entry point runs its
// body through AtVst3Boundary: an exception never crosses the binary
// interface, it is answered with the entry's failure value and recorded here
// (which entry, how often) for diagnosis. Recording neither allocates nor locks.

void RecordVst3BoundaryFailure(const char* entry) noexcept;
// The entry point of the last exception caught at the boundary, or null.
const char* LastVst3BoundaryFailure() noexcept;
uint64_t Vst3BoundaryFailureCount() noexcept;

template <typename Result, typename Body>
Result AtVst3Boundary(const char* entry, Result onFailure, Body&& body) noexcept
{
  try
  {
    return body();
  }
  catch (...)
  {
    RecordVst3BoundaryFailure(entry);
    return onFailure;
  }
}

} // namespace ostrilon
