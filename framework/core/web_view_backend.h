#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ostrilon {

// The platform's web view as the framework drives it (WebView2 on Windows; a
// browser stands in for it elsewhere). All calls and events happen on the UI
// thread; nothing is ever delivered from inside the call that caused it.

struct WebViewBounds
{
  int32_t mLeft = 0;
  int32_t mTop = 0;
  int32_t mRight = 0;
  int32_t mBottom = 0;

  friend bool operator==(const WebViewBounds&, const WebViewBounds&) = default;
};

struct WebViewSettings
{
  bool mScriptEnabled = false;
  bool mDefaultScriptDialogsEnabled = false;
  bool mWebMessageEnabled = false;
  bool mDefaultContextMenusEnabled = false;
  bool mDevToolsEnabled = false;

  friend bool operator==(const WebViewSettings&, const WebViewSettings&) = default;
};

// What the web view reports to its owner. Each handler may be empty.
struct WebViewEventHandlers
{
  // A message the page posted, as JSON text in UTF-8.
  std::function<void(const std::string& message)> mWebMessageReceived;
  // A top-level navigation is about to start; false cancels it. The load of a
  // document handed over as a string reports the address "about:blank".
  std::function<bool(const std::string& uri)> mNavigationStarting;
  // A navigation ended, successfully or not (a cancelled one ends unsuccessfully).
  std::function<void(bool success)> mNavigationCompleted;
  // The page asks for a new window; true marks the request handled (the web
  // view then opens nothing itself).
  std::function<bool(const std::string& uri)> mNewWindowRequested;
};

// One created web view inside its parent window.
class IWebViewController
{
public:
  virtual ~IWebViewController() = default;

  // Closes the web view; every later call does nothing and no event follows.
  virtual void Close() = 0;
  virtual void SetBounds(const WebViewBounds& bounds) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void ApplySettings(const WebViewSettings& settings) = 0;
  // Runs at the creation of every later document, before its own scripts.
  virtual void AddScriptToExecuteOnDocumentCreated(const std::string& script) = 0;
  // Runs in the current document, in call order; the result is not reported.
  virtual void ExecuteScript(const std::string& script) = 0;
  // Makes html the page. False, with nothing loaded, when the text is longer
  // than the web view accepts (never cut).
  virtual bool NavigateToString(const std::string& html) = 0;
  virtual void SetEventHandlers(WebViewEventHandlers handlers) = 0;
  // False for the stand-in that a failed creation leaves in the parent window:
  // it only tells the user why there is no editor (Close removes it) and takes
  // no page, script or handler.
  virtual bool HasPage() const { return true; }
};

// A creation under way, as CreateWebView hands it back to its owner, who may
// abandon it (its parent window is being taken away). After Cancel the
// completion never runs, nothing names the parent window again, and whatever
// the platform still delivers is closed and let go unseen, with no notice and
// no message. Cancelling a creation that has completed does nothing.
class IWebViewCreation
{
public:
  virtual ~IWebViewCreation() = default;
  virtual void Cancel() = 0;
};

// Creates web views. Creation is asynchronous: the completion runs later on
// the UI thread, never inside CreateWebView, with a result code (0 success)
// and the controller. A failed creation gives its error and null, or a
// controller without a page (HasPage) that shows why. CreateWebView returns
// the creation, or null where there is nothing to cancel; either way the
// owner keeps its own guard, since a platform's answer may already be on its
// way when it cancels.
class IWebViewBackend
{
public:
  using Completion = std::function<void(int32_t result, std::unique_ptr<IWebViewController> controller)>;

  virtual ~IWebViewBackend() = default;
  virtual std::shared_ptr<IWebViewCreation> CreateWebView(void* parentWindow, Completion completion) = 0;
};

} // namespace ostrilon
