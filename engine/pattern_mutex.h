#pragma once

#include "framework/core/realtime.h"

#include <atomic>

namespace ostrilon {

// The engine's pattern mutex. Rebuilds only ever try it: whoever holds it
// finishes the rebuilds the others asked for, so no thread waits for another,
// and the audio thread never makes a system call for it.
class PatternMutex
{
public:
  bool try_lock() OSTRILON_NONBLOCKING { return !mLocked.exchange(true, std::memory_order_acquire); }
  void unlock() OSTRILON_NONBLOCKING { mLocked.store(false, std::memory_order_release); }

private:
  std::atomic<bool> mLocked{false};
};

} // namespace ostrilon
