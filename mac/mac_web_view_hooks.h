#pragma once

#include <cstdint>
#include <string>

namespace ostrilon::mac {

// The hooks through which the web view and its companions report to the
// web view's owner, in slot order, with the framework's default behaviour.
// The editor delegate overrides the first eight.
class MacWebViewHooks
{
public:
  virtual ~MacWebViewHooks() = default;

  virtual void OnEditorViewReady() {}
  virtual void ResetEditorDocument() {}
  virtual void SendParameterSnapshot() {}
  virtual void OnWebViewNavigationCommitted() {}
  virtual void OnWebViewNavigationFinished() {}
  // domain is null when WebKit gave none.
  virtual void OnWebViewNavigationFailed(const char* domain, int code, bool provisional)
  {
    (void)domain; (void)code; (void)provisional;
  }
  virtual void OnWebViewContentProcessTerminated() {}
  virtual void HandleEditorMessage(const std::string& json) { (void)json; }
  virtual bool AllowNavigation(const std::string& url) { (void)url; return true; }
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
