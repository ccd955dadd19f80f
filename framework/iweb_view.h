#pragma once

#include <string>

namespace ostrilon {

// The framework's web-view host: the hooks through which the platform web view
// reports to its owner, in their slot order. None of them does anything until
// an editor host overrides it.
class IWebView
{
public:
  IWebView() = default;
  virtual ~IWebView() = default;

  IWebView(const IWebView&) = delete;
  IWebView& operator=(const IWebView&) = delete;

  virtual void OnEditorViewReady() {}
  virtual void ResetEditorDocument() {}
  virtual void SendParameterSnapshot() {}
  virtual void OnWebViewNavigationCommitted() {}
  virtual void OnWebViewNavigationFinished() {}
  virtual void OnWebViewNavigationFailed() {}
  virtual void OnWebViewContentProcessTerminated() {}
  virtual void HandleEditorMessage(const std::string& message) { (void)message; }

  // The platform web view's operation: makes the NUL-terminated UTF-8 text the
  // page, with no base address. Nothing happens while no web view exists.
  virtual void LoadHtmlDocument(const char* html) { (void)html; }

protected:
  bool mOpaqueBackground = true;
  bool mDeveloperExtras = false;
  std::string mCustomScheme;
};

} // namespace ostrilon
