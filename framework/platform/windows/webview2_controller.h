#pragma once

#include "framework/core/web_view_backend.h"
#include "interfaces/webview2/com_ptr.h"
#include "interfaces/webview2/controller.h"
#include "interfaces/webview2/core_web_view.h"
#include "interfaces/webview2/environment.h"

#include <memory>

namespace ostrilon {

// One web view of the WebView2 runtime behind IWebViewController: its
// environment, controller and core web view, and the registrations of its
// event handlers, all given back on Close. keepAlive (the thread's COM
// apartment) is held as long as the web view.
std::unique_ptr<IWebViewController> MakeWebView2Controller(
  webview2::ComPtr<webview2::ICoreWebView2Environment> environment,
  webview2::ComPtr<webview2::ICoreWebView2Controller> controller, webview2::ComPtr<webview2::ICoreWebView2> webView,
  std::shared_ptr<void> keepAlive);

} // namespace ostrilon
