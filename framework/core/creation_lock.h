#pragma once

#include <mutex>

namespace ostrilon {

// The process-wide lock held while a plug-in object is allocated and
// constructed, so that no two instances of the module are built at once.
// Recursive: a constructor may create a nested object through the same path.
// Comes into being on first use (thread-safe) and lives until the module unloads.
std::recursive_mutex& CreationLock();

} // namespace ostrilon
