#pragma once

#include "mac/mac_platform.h"
#include "mac/mac_web_view_hooks.h"
#include "mac/navigation_policy.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ostrilon::mac {

// The macOS web view behind an editor: builds and configures the WKWebView
// with its companions, loads the editor document, evaluates scripts, sizes
// and tears the view down, and makes every decision that WebKit asks the
// companions for (navigation, responses, downloads, new windows, page
// messages), reporting to its owner through the hooks. Main thread only.
class MacWebViewHost
{
public:
  MacWebViewHost(MacWebViewHooks& hooks, IMacWebKit& webKit, IMacWorkspace& workspace, bool opaqueBackground,
                 bool developerExtras, std::string customScheme);
  ~MacWebViewHost();

  MacWebViewHost(const MacWebViewHost&) = delete;
  MacWebViewHost& operator=(const MacWebViewHost&) = delete;

  // Creates the web view at (x, y, width, height) and returns it (an NSView);
  // the caller adds it to its view. parent and scale are not used here.
  void* OpenWebView(void* parent, float x, float y, float width, float height, float scale);
  // Detaches and drops the web view and everything that belongs to it; no
  // hook is called after it.
  void TearDownWebView();
  // The page becomes html (no base address); the only load the web view
  // lets through, with its reloads.
  void LoadHtmlDocument(const std::string& html);
  // Runs script in the page; a failure is written to the system log and the
  // result goes to completion when one is given. Nothing without a web view.
  void EvaluateJavaScript(const std::string& script, std::function<void(const std::string&)> completion = {});
  void SetWebViewFrame(float x, float y, float width, float height, float scale);
  bool HasWebView() const { return mParts.mView != nullptr; }
  // The URL scheme the script message handler answers (empty: none).
  const std::string& CustomScheme() const { return mCustomScheme; }
  void* WebViewHandle() const { return mParts.mView ? mParts.mView->Handle() : nullptr; }

  // What the script message handler receives: the message's name and its
  // body as JSON text (null when the body could not be written as JSON).
  void ScriptMessageReceived(const std::string& name, const std::string* json);

  // The navigation delegate's questions and reports.
  bool DecideNavigationAction(const NavigationAction& action);
  ResponseDecision DecideNavigationResponse(const NavigationResponse& response);
  // fromCurrentDelegate: the web view's navigation delegate is the one reporting.
  void ProvisionalNavigationStarted(bool fromCurrentDelegate);
  void NavigationCommitted();
  void NavigationFinished();
  void NavigationFailed(const char* domain, int code, bool provisional);
  void ContentProcessTerminated();
  // The destination of a download as a file path; empty when none could be made.
  std::string DownloadDestination(const std::string& suggestedName);
  void DownloadProgress(int64_t bytesReceived);
  void DownloadFinished(const std::string& destination);
  void DownloadFailed(const std::string& destination);

  // The UI delegate's new-window request (url null when the request has none);
  // no second web view is ever made.
  void NewWindowRequested(const std::string* url);

  // The default download destination: a fresh folder in the temporary
  // folder, and the file of that name inside it.
  std::string DefaultDownloadPath(const std::string& suggestedName);

private:
  MacWebViewHooks& mHooks;
  IMacWebKit& mWebKit;
  IMacWorkspace& mWorkspace;
  const bool mOpaqueBackground;
  const bool mDeveloperExtras;
  const std::string mCustomScheme;
  MacWebViewParts mParts;
  // The editor document was handed to the web view and its navigation has
  // not been seen yet.
  bool mDocumentLoadPending = false;
};

} // namespace ostrilon::mac
