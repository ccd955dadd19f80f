/*
 * Sets up the editor's web view once its controller arrives and then decides which navigations the
 * page may make. Creation applies settings, scripts and event handlers, then reports the view as
 * ready; the handlers lead into StartNavigation, FinishNavigation and HandleNewWindowRequest. Two
 * flags follow one document load: LoadEditorHtml raises mDocumentLoadPending, StartNavigation
 * trades it for mDocumentNavigating, and FinishNavigation clears that and sends the parameter
 * snapshot.
 */
#include "bridge/editor_scripts.h"
#include "bridge/web_view_editor_delegate_mac.h"
#include "framework/core/web_address.h"
#include "bridge/web_view_editor_delegate.h"

#include <cstdio>
#include <exception>

namespace ostrilon {

namespace {

// Platform callbacks must not let anything escape into the web view.
template <typename Body>
auto Guarded(const char* what, Body&& body, decltype(body()) fallback) noexcept -> decltype(body())
{
  try
  {
    return body();
  }
  catch (const std::exception& error)
  {
    std::fprintf(stderr, "VaskorOstrilon: %s failed: %s\n", what, error.what());
  }
  catch (...)
  {
    std::fprintf(stderr, "VaskorOstrilon: %s failed\n", what);
  }
  // Reached only after a caught exception. The handlers pick the restrictive answer: false refuses
  // a navigation, true keeps a new window from opening.
  return fallback;
}

} // namespace

void WebViewEditorDelegate::OnWebViewControllerCreated(int32_t result, std::unique_ptr<IWebViewController> controller)
{
  (void)result;
  if (controller)
    HoldWebViewController(std::move(controller));
  // Read back from the delegate, since controller is empty after the move and may have been null
  // on arrival.
  IWebViewController* webView = WebViewController();
  if (!webView || !webView->HasPage())
    return; // creation failed: the editor stays without a document

  webView->SetVisible(true);
  WebViewSettings settings;
  settings.mScriptEnabled = true;
  settings.mDefaultScriptDialogsEnabled = true;
  settings.mWebMessageEnabled = true;
  settings.mDefaultContextMenusEnabled = mDeveloperExtras;
  settings.mDevToolsEnabled = mDeveloperExtras;
  webView->ApplySettings(settings);

  // These run only in documents created after they are added, so they go in before the view is
  // reported ready.
  webView->AddScriptToExecuteOnDocumentCreated(kMessageFunctionScript);
  webView->AddScriptToExecuteOnDocumentCreated(kKeyDownScript);
  webView->AddScriptToExecuteOnDocumentCreated(kKeyUpScript);

  WebViewEventHandlers handlers;
  handlers.mWebMessageReceived = [this](const std::string& message) {
    Guarded("a page message", [&] { HandleEditorMessage(message); return 0; }, 0);
  };
  handlers.mNavigationStarting = [this](const std::string& uri) {
    return Guarded("a navigation", [&] { return StartNavigation(uri); }, false);
  };
  handlers.mNavigationCompleted = [this](bool success) {
    Guarded("a completed navigation", [&] { FinishNavigation(success); return 0; }, 0);
  };
  handlers.mNewWindowRequested = [this](const std::string& uri) {
    return Guarded("a new-window request", [&] { return HandleNewWindowRequest(uri); }, true);
  };
  webView->SetEventHandlers(std::move(handlers));

  webView->SetBounds(WebViewFrame());
  OnEditorViewReady();
}

bool WebViewEditorDelegate::LoadEditorHtml(const std::string& html)
{
  if (mMacEditor)
  {
    mMacEditor->WebView().LoadHtmlDocument(html);
    return mMacEditor->WebView().HasWebView();
  }
  // Raised before the load call, so that a navigation start reported during that call already
  // finds it and is not refused.
  mDocumentLoadPending = true;
  if (LoadHtmlDocument(html))
    return true;
  mDocumentLoadPending = false;
  if (HasWebViewController())
    std::fprintf(stderr, "VaskorOstrilon: the web view refused the editor document (%zu bytes)\n", html.size());
  return false;
}

bool WebViewEditorDelegate::StartNavigation(const std::string& uri)
{
  // The editor document's own load is the only navigation allowed; a link the
  // page follows opens in the user's browser instead, and nothing else is
  // ever launched.
  const bool documentLoad =
    mDocumentLoadPending && (uri == "about:blank" || uri.rfind("data:", 0) == 0) && AllowNavigation(uri);
  // The permission is used up here: after one accepted start, a further data: address falls
  // through and is refused.
  if (documentLoad)
  {
    mDocumentLoadPending = false;
    mDocumentNavigating = true;
    return true;
  }
  if (IsWebAddress(uri))
    PlatformServices().OpenUrlInBrowser(uri, mParentWindow);
  return false;
}

void WebViewEditorDelegate::FinishNavigation(bool success)
{
  // Cleared on failure too, so a later completion cannot pass for the document's own and send
  // another snapshot.
  const bool documentLoaded = mDocumentNavigating;
  mDocumentNavigating = false;
  if (success && documentLoaded)
    SendParameterSnapshot();
}

bool WebViewEditorDelegate::HandleNewWindowRequest(const std::string& uri)
{
  // The web view never opens a window of its own.
  if (IsWebAddress(uri) && PlatformServices().IsConnected())
    PlatformServices().OpenUrlInBrowser(uri, mParentWindow);
  return true;
}

} // namespace ostrilon
