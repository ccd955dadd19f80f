#pragma once

#include "framework/core/web_view_backend.h"

#include <functional>
#include <string>
#include <string_view>

namespace ostrilon {

// Web views in the installed Microsoft Edge WebView2 Runtime (Windows only),
// created through the runtime's own DLL (FindWebView2RuntimeDll) without
// Microsoft's loader. Creation runs on the calling UI thread, which must be in
// COM's single-threaded apartment (entered here when the thread has none) and
// pump its messages: every completion and event arrives through them.
//
// A creation that fails (no runtime, a data folder that cannot be made, a
// thread of the multi-threaded apartment, the runtime's own errors, a parent
// window that has gone) completes with its error and a controller without a
// page that shows one line of text in the parent saying what is missing. A
// cancelled creation asks for nothing more in its parent, closes a controller
// the runtime still delivers unseen, and reports nothing, not even a failure.
// The runtime's DLL, and the module that holds this code (whose objects the
// runtime may still call), stay loaded for the life of the process.
class WebView2Backend final : public IWebViewBackend
{
public:
  // userDataFolder gives the runtime's data folder (UTF-8, absolute) at each
  // creation; it is made when missing. Empty fails the creation.
  explicit WebView2Backend(std::function<std::string()> userDataFolder);

  std::shared_ptr<IWebViewCreation> CreateWebView(void* parentWindow, Completion completion) override;

  // The line shown in place of the editor when creation failed with result.
  static std::wstring FailureNotice(int32_t result);
  // The longest page (UTF-8 bytes) NavigateToString takes: the runtime
  // refuses a page whose data address (base64 of the text) reaches 2 MiB.
  static size_t MaxPageBytes();

private:
  std::function<std::string()> mUserDataFolder;
};

// The process's back-end for a product: its data folder is "WebView2" in the
// product's per-user folder (UserDataFolderPath), beside the product's files,
// never the default next to the host's program, which is seldom writable.
IWebViewBackend& ProductWebViewBackend(std::string_view productIdentifier);

} // namespace ostrilon
