/*
 * Turns a snapshot of the current load into seven lines of text; the caller supplies the time, so
 * no clock is read here.
 */
#include "mac/navigation_diagnostics.h"

#include <cstdio>

namespace ostrilon::mac {

namespace {

const char* YesNo(bool value)
{
  return value ? "yes" : "no";
}

} // namespace

std::string FormatLoadingDebugText(const NavigationDiagnostics& diagnostics, int64_t nowMs)
{
  // Without a recorded start the wait shows 0, not the whole clock value; start 1000 and now 3500
  // give 2500.
  const long long waited = diagnostics.mLoadStartMs != 0 ? nowMs - diagnostics.mLoadStartMs : 0;
  const char* domain = diagnostics.mErrorDomain.empty() ? "none" : diagnostics.mErrorDomain.c_str();
  char text[1024];
  // Text beyond the buffer is cut, so a very long error domain loses the error code after it.
  std::snprintf(text, sizeof text,
                "Waited: %lld ms\nNavigation started: %s\nNavigation committed: %s\nNavigation finished: %s\n"
                "Navigation failure reported: %s\nContent process terminated: %s\nWebKit error: %s (%d)",
                waited, YesNo(diagnostics.mNavigationStarted), YesNo(diagnostics.mNavigationCommitted),
                YesNo(diagnostics.mNavigationFinished), YesNo(diagnostics.mNavigationFailureReported),
                YesNo(diagnostics.mContentProcessTerminated), domain, diagnostics.mErrorCode);
  return text;
}

} // namespace ostrilon::mac
