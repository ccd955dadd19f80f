#pragma once

#include "bridge/web_view_editor_delegate.h"
#include "mac/mac_editor_delegate.h"

namespace ostrilon {

// The macOS editor of a delegate. It belongs to the editor bridge, so the
// framework's declaration of the delegate names no macOS class.
class WebViewEditorDelegate::MacEditorHost final : public mac::MacEditorDelegate
{
public:
  using mac::MacEditorDelegate::MacEditorDelegate;

  // Installs the macOS editor on delegate (see UseMacEditorHost).
  static void Install(WebViewEditorDelegate& delegate, const mac::MacPlatform& platform);
};

// From this call on, every window, page-call and readiness operation of the
// delegate takes its macOS body: the editor lives in a WKWebView inside a root
// view in the host's view. Before the first editor opens; the platform must
// outlive the delegate. A second call changes nothing.
void UseMacEditorHost(WebViewEditorDelegate& delegate, const mac::MacPlatform& platform);

// What the macOS editor (mac::MacEditorDelegate) asks of the editor delegate:
// the editor size, the parameter snapshot, the plug-in's editor state and the
// page messages, all of them the delegate's own operations.
class WebViewEditorDelegate::MacEditorBodies final : public mac::MacEditorOwner
{
public:
  explicit MacEditorBodies(WebViewEditorDelegate& delegate) : mDelegate(delegate) {}

  int EditorWidth() const override { return mDelegate.GetEditorWidth(); }
  int EditorHeight() const override { return mDelegate.GetEditorHeight(); }
  void ApplyEditorSize(int width, int height, bool informHost) override
  {
    mDelegate.ApplyEditorSize(width, height, informHost);
  }
  void PostParameterSnapshot() override { mDelegate.PostParameterSnapshot(); }
  void HandleEditorOpened() override { mDelegate.HandleEditorOpened(); }
  void HandleEditorClosed() override { mDelegate.HandleEditorClosed(); }
  void HandleEditorMessage(const std::string& message) override { mDelegate.HandleEditorMessage(message); }
  mac::MacWebViewHooks* WebViewHooks() override { return &mHooks; }

private:
  // The web view's reports go through the delegate's IWebView hooks, as on
  // every platform; the delegate's bodies hand them to the macOS editor.
  class DelegateHooks final : public mac::MacWebViewHooks
  {
  public:
    explicit DelegateHooks(WebViewEditorDelegate& delegate) : mDelegate(delegate) {}

    void OnEditorViewReady() override { mDelegate.OnEditorViewReady(); }
    void ResetEditorDocument() override { mDelegate.ResetEditorDocument(); }
    void SendParameterSnapshot() override { mDelegate.SendParameterSnapshot(); }
    void OnWebViewNavigationCommitted() override { mDelegate.OnWebViewNavigationCommitted(); }
    void OnWebViewNavigationFinished() override { mDelegate.OnWebViewNavigationFinished(); }
    void OnWebViewNavigationFailed(const char* domain, int code, bool provisional) override
    {
      mDelegate.OnWebViewNavigationFailed(domain, code, provisional);
    }
    void OnWebViewContentProcessTerminated() override { mDelegate.OnWebViewContentProcessTerminated(); }
    void HandleEditorMessage(const std::string& message) override { mDelegate.HandleEditorMessage(message); }
    bool AllowNavigation(const std::string& url) override { return mDelegate.AllowNavigation(url); }

  private:
    WebViewEditorDelegate& mDelegate;
  };

  WebViewEditorDelegate& mDelegate;
  DelegateHooks mHooks{mDelegate};
};

} // namespace ostrilon
