#pragma once

#include "framework/core/platform_services.h"
#include "framework/core/web_view_backend.h"
#include "framework/core/web_view_hooks.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ostrilon {

// The framework's web-view host: the platform web view behind an editor, and
// the hooks through which it reports to its owner (in their slot order; none
// of them does anything until an editor host overrides it). UI thread only.
class IWebView
{
public:
  IWebView();
  virtual ~IWebView();

  IWebView(const IWebView&) = delete;
  IWebView& operator=(const IWebView&) = delete;

  OSTRILON_WEB_VIEW_HOOKS(OSTRILON_DECLARE_WEB_VIEW_HOOK)

  // The web-view back-end and platform services of this object: the plug-in
  // sets its product's back-end, tests and hosts bring their own; null keeps
  // the current one. Until a back-end is set the editor gets no web view, and
  // the services are SystemPlatformServices. Both must outlive the object.
  void SetWebViewPlatform(IWebViewBackend* backend, IPlatformServices* services);

  // Starts creating the web view inside parent at the given rectangle and
  // returns parent; the creation completes later in OnWebViewControllerCreated.
  void* OpenWebView(void* parent, float x, float y, float width, float height, float scale);
  // Closes the web view. A creation still under way is cancelled, so that
  // nothing names the parent window any more; should its completion come all
  // the same, it closes what it made and changes nothing here.
  void TearDownWebView();
  // The web view's rectangle, kept for a web view created later.
  void SetWebViewFrame(float x, float y, float width, float height, float scale);
  // Runs script in the page; dropped while no web view exists.
  void EvaluateJavaScript(const std::string& script);
  // Makes html the page. False when there is no web view or it refused the
  // text (too long); nothing is loaded then.
  bool LoadHtmlDocument(const std::string& html);

  bool HasWebViewController() const { return mController != nullptr; }
  const WebViewBounds& WebViewFrame() const { return mBounds; }

protected:
  // The creation that OpenWebView started has completed (result 0: success).
  // The framework holds the controller, shows it and applies the bounds.
  virtual void OnWebViewControllerCreated(int32_t result, std::unique_ptr<IWebViewController> controller);

  // Holds controller in place of the one held before (which is closed).
  void HoldWebViewController(std::unique_ptr<IWebViewController> controller);
  IWebViewController* WebViewController() { return mController.get(); }
  IPlatformServices& PlatformServices() { return *mServices; }

  bool mOpaqueBackground = true;
  bool mDeveloperExtras = false;
  std::string mCustomScheme;

private:
  struct CreationToken;

  // Cancels the creation under way, if any; its completion finds no owner.
  void AbandonWebViewCreation();

  IWebViewBackend* mBackend = nullptr;
  IPlatformServices* mServices = nullptr;
  std::unique_ptr<IWebViewController> mController;
  std::shared_ptr<CreationToken> mCreation;
  // The back-end's handle of that creation (kept apart from the token, which
  // the creation's completion holds).
  std::shared_ptr<IWebViewCreation> mBackendCreation;
  WebViewBounds mBounds;
};

} // namespace ostrilon
