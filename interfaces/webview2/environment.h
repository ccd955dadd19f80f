#pragma once

#include "interfaces/webview2/base.h"

namespace ostrilon::webview2 {

struct ICoreWebView2Controller;
struct ICoreWebView2Environment;

// Receives the environment that the runtime's creation entry point makes.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown
{
  static constexpr GUID kIid = {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
  // slot 3; on failure the environment is unusable (null from the loaders).
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* result) = 0;
};

// Receives the controller of a web view made in a parent window.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown
{
  static constexpr GUID kIid = {0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
  // slot 3
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* result) = 0;
};

struct ICoreWebView2Environment : IUnknown
{
  static constexpr GUID kIid = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
  // slots 3 to 7
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
    HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                              LPCWSTR headers,
                                                              ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
    ICoreWebView2NewBrowserVersionAvailableEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

// The runtime DLL's undocumented creation export (the loader DLL calls it):
// a flag that is always true, the runtime kind (0: the installed runtime), the
// user-data folder, options (may be null) and the completion handler. Its
// result only says whether the request started.
using CreateWebViewEnvironmentWithOptionsInternalFunction =
  HRESULT(STDMETHODCALLTYPE*)(bool alwaysTrue, int32_t runtimeKind, PCWSTR userDataFolder, IUnknown* options,
                              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
inline constexpr char kCreateEnvironmentExport[] = "CreateWebViewEnvironmentWithOptionsInternal";
inline constexpr int32_t kInstalledRuntime = 0;

} // namespace ostrilon::webview2
