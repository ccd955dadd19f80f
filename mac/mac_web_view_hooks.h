#pragma once

#include "framework/core/web_view_hooks.h"

#include <cstdint>
#include <string>

namespace ostrilon::mac {

// The hooks through which the web view and its companions report to the
// web view's owner, in slot order, with the framework's default behaviour:
// the framework's web-view hooks (one list for both), then the downloads'.
// The editor delegate overrides the first eight.
class MacWebViewHooks
{
public:
  virtual ~MacWebViewHooks() = default;

  OSTRILON_WEB_VIEW_HOOKS(OSTRILON_DECLARE_WEB_VIEW_HOOK)
  virtual bool AcceptsDownloadType(const std::string& mimeType) { (void)mimeType; return false; }
  // Fills out with the destination of a download and returns true, or returns
  // false to keep the web view's default destination.
  virtual bool MakeDownloadPath(const std::string& suggestedName, std::string& out)
  {
    (void)suggestedName; (void)out;
    return false;
  }
  virtual void OnDownloadFinished(const std::string& destination) { (void)destination; }
  virtual void OnDownloadFailed(const std::string& destination) { (void)destination; }
  virtual void OnDownloadProgress(int64_t bytesReceived, int64_t total) { (void)bytesReceived; (void)total; }
};

} // namespace ostrilon::mac
