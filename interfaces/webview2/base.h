#pragma once

// The WebView2 binary interface as this project declares it, from the
// runtime's published interface facts (release interfaces only: identifiers
// and slot orders of the 1.0 releases). Windows only: the interfaces are COM
// interfaces on the system's IUnknown, every method __stdcall and returning an
// HRESULT. A released interface never changes; newer features come as new
// interfaces reached by QueryInterface, so E_NOINTERFACE means an older runtime.

#if !defined(_WIN32)
#error "The WebView2 declarations are for Windows builds only"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <unknwn.h>

#include <cstdint>

static_assert(sizeof(void*) == 8, "the declarations and their size checks are for 64-bit targets");

namespace ostrilon::webview2 {

// The runtime's BOOL is a 32-bit int (TRUE = 1), never C++ bool.
static_assert(sizeof(BOOL) == 4);
static_assert(sizeof(HRESULT) == 4);
static_assert(sizeof(RECT) == 16, "bounds go by value as four 32-bit LONGs");
static_assert(sizeof(GUID) == 16);

// Written by add_X, handed back by value to remove_X.
struct EventRegistrationToken
{
  int64_t value = 0;
};
static_assert(sizeof(EventRegistrationToken) == 8);

// A colour by value, bytes in the order alpha, red, green, blue.
struct COREWEBVIEW2_COLOR
{
  BYTE A = 0;
  BYTE R = 0;
  BYTE G = 0;
  BYTE B = 0;
};
static_assert(sizeof(COREWEBVIEW2_COLOR) == 4);

// Enumerations are 32-bit.
enum COREWEBVIEW2_PROCESS_FAILED_KIND : int32_t
{
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
};
enum COREWEBVIEW2_PROCESS_FAILED_REASON : int32_t
{
  COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED = 0,
};
enum COREWEBVIEW2_WEB_ERROR_STATUS : int32_t
{
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
};
enum COREWEBVIEW2_MOVE_FOCUS_REASON : int32_t
{
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
};
enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT : int32_t
{
  COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG = 0,
};
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : int32_t
{
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
};
enum COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND : int32_t
{
  COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY = 0,
};
static_assert(sizeof(COREWEBVIEW2_PROCESS_FAILED_KIND) == 4);
static_assert(sizeof(COREWEBVIEW2_WEB_ERROR_STATUS) == 4);

// Results the runtime and its loader report besides the common ones.
inline constexpr HRESULT kRuntimeNotFound = static_cast<HRESULT>(0x80070002L); // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
inline constexpr HRESULT kParentWindowGone = static_cast<HRESULT>(0x80004004L); // E_ABORT
inline constexpr HRESULT kApartmentIsMultiThreaded = static_cast<HRESULT>(0x80010106L); // RPC_E_CHANGED_MODE

// Interfaces named in slots that this project never calls: declared only so
// that the slots keep their parameter types.
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2CookieManager;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2DOMContentLoadedEventHandler;
struct ICoreWebView2DownloadOperation;
struct ICoreWebView2DownloadStartingEventHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2FrameCreatedEventHandler;
struct ICoreWebView2FrameInfoCollection;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2TrySuspendCompletedHandler;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2WebResourceResponseReceivedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2WindowFeatures;
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2Deferral;

} // namespace ostrilon::webview2
