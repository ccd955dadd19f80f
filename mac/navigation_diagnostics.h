#pragma once

#include <cstdint>
#include <string>

namespace ostrilon::mac {

// What the loading overlay's debug text reports about the current load.
struct NavigationDiagnostics
{
  // Steady-clock milliseconds when the load started; 0 when none is recorded.
  int64_t mLoadStartMs = 0;
  bool mNavigationStarted = false;
  bool mNavigationCommitted = false;
  bool mNavigationFinished = false;
  bool mNavigationFailureReported = false;
  bool mContentProcessTerminated = false;
  std::string mErrorDomain;
  int mErrorCode = 0;
};

// The navigation part of the debug text, at most 1023 characters.
std::string FormatLoadingDebugText(const NavigationDiagnostics& diagnostics, int64_t nowMs);

} // namespace ostrilon::mac
