#include "framework/platform/windows/webview2_backend.h"

#include "framework/core/user_data_folder.h"
#include "interfaces/webview2/all.h"
#include "interfaces/webview2/com_object.h"
#include "interfaces/webview2/com_ptr.h"
#include "interfaces/webview2/wide_text.h"
#include "framework/platform/windows/webview2_controller.h"
#include "framework/platform/windows/webview2_failure_notice.h"
#include "framework/platform/windows/webview2_runtime.h"

#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <utility>

namespace ostrilon {

using namespace webview2;

namespace {

// The thread's place in COM's single-threaded apartment, held as long as a
// creation or a web view needs it.
class Apartment
{
public:
  static std::shared_ptr<Apartment> Enter(HRESULT& result)
  {
    result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(result))
      return nullptr; // RPC_E_CHANGED_MODE: a thread of the multi-threaded apartment
    return std::shared_ptr<Apartment>(new Apartment());
  }
  ~Apartment() { CoUninitialize(); }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

private:
  Apartment() = default;
};

// Calls a function later on this thread, from its message loop: a creation
// that fails before reaching the runtime still completes "later", as every
// creation must.
class LaterOnThisThread
{
public:
  static void Post(std::function<void()> call)
  {
    const HWND window = CreateWindowExW(0, ClassName(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Module(), nullptr);
    if (!window)
      return;
    auto* owned = new std::function<void()>(std::move(call));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned));
    if (!PostMessageW(window, kCallMessage, 0, 0))
      DestroyWindow(window);
  }

private:
  static constexpr UINT kCallMessage = WM_APP + 1;

  static HINSTANCE Module()
  {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&LaterOnThisThread::Procedure), &module);
    return module;
  }

  // One class per loaded copy of this module.
  static const wchar_t* ClassName()
  {
    static const std::wstring name = [] {
      wchar_t text[64];
      std::swprintf(text, 64, L"OstrilonWebView2Later%p", static_cast<void*>(Module()));
      WNDCLASSW description{};
      description.lpfnWndProc = &LaterOnThisThread::Procedure;
      description.hInstance = Module();
      description.lpszClassName = text;
      RegisterClassW(&description);
      return std::wstring(text);
    }();
    return name.c_str();
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
  {
    if (message == kCallMessage || message == WM_NCDESTROY)
    {
      auto* call = reinterpret_cast<std::function<void()>*>(SetWindowLongPtrW(window, GWLP_USERDATA, 0));
      if (message == kCallMessage)
      {
        if (call)
          AtRuntimeBoundary("a web view creation", [&] { (*call)(); });
        delete call;
        DestroyWindow(window);
        return 0;
      }
      delete call; // a window that never got its message
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

// One creation under way: the environment, then the controller in the parent.
// Its completion handlers hold it; it completes exactly once, or never once
// its owner cancelled it. The runtime may answer a cancelled creation all the
// same (its answer may already be on its way): a late environment is let go
// without asking for a controller, and a late controller is closed without
// being shown, for the parent window may be the host's again or gone.
class Creation final : public IWebViewCreation, public std::enable_shared_from_this<Creation>
{
public:
  Creation(HWND parent, IWebViewBackend::Completion completion, std::shared_ptr<Apartment> apartment)
    : mParent(parent)
    , mCompletion(std::move(completion))
    , mApartment(std::move(apartment))
  {
  }

  void Start(CreateWebViewEnvironmentWithOptionsInternalFunction create, const std::wstring& dataFolder)
  {
    std::shared_ptr<Creation> self = shared_from_this();
    auto handler = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      CompletionHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, ICoreWebView2Environment>::Make(
        [self](HRESULT result, ICoreWebView2Environment* environment) { self->OnEnvironment(result, environment); }));
    const HRESULT started = create(true, kInstalledRuntime, dataFolder.c_str(), nullptr, handler.Get());
    if (FAILED(started))
      FailLater(started);
  }

  // Completes with a failure from this thread's message loop.
  void FailLater(HRESULT result)
  {
    std::shared_ptr<Creation> self = shared_from_this();
    LaterOnThisThread::Post([self, result] { self->Fail(result); });
  }

  // The owner's window is being taken away: forget it and the owner.
  void Cancel() override
  {
    mCancelled = true;
    mParent = nullptr;
    mCompletion = nullptr;
    mEnvironment.Reset();
  }

private:
  void OnEnvironment(HRESULT result, ICoreWebView2Environment* environment)
  {
    if (mCancelled)
      return;
    if (FAILED(result) || !environment)
      return Fail(FAILED(result) ? result : E_FAIL);
    mEnvironment = ComPtr<ICoreWebView2Environment>::Share(environment);
    std::shared_ptr<Creation> self = shared_from_this();
    auto handler = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      CompletionHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, ICoreWebView2Controller>::Make(
        [self](HRESULT created, ICoreWebView2Controller* controller) { self->OnController(created, controller); }));
    const HRESULT started = mEnvironment->CreateCoreWebView2Controller(mParent, handler.Get());
    if (FAILED(started))
      Fail(started);
  }

  void OnController(HRESULT result, ICoreWebView2Controller* controller)
  {
    if (mCancelled)
    {
      // Made in a window the owner gave up; a failure here is no news to it.
      if (SUCCEEDED(result) && controller)
        controller->Close();
      return;
    }
    if (FAILED(result) || !controller)
      return Fail(FAILED(result) ? result : E_FAIL);
    auto held = ComPtr<ICoreWebView2Controller>::Share(controller);
    ComPtr<ICoreWebView2> webView;
    const HRESULT got = held->get_CoreWebView2(webView.Receive());
    if (FAILED(got) || !webView)
    {
      held->Close();
      return Fail(FAILED(got) ? got : E_FAIL);
    }
    Complete(S_OK, MakeWebView2Controller(std::exchange(mEnvironment, {}), std::move(held),
                                                        std::move(webView), mApartment));
  }

  void Fail(HRESULT result)
  {
    if (mCancelled)
      return;
    std::fprintf(stderr, "WebView2: the editor's web view could not be created (0x%08lX)\n",
                 static_cast<unsigned long>(result));
    mEnvironment.Reset();
    Complete(result, MakeWebView2FailureNotice(mParent, result));
  }

  void Complete(HRESULT result, std::unique_ptr<IWebViewController> controller)
  {
    if (IWebViewBackend::Completion completion = std::exchange(mCompletion, nullptr))
      completion(result, std::move(controller));
  }

  HWND mParent;
  IWebViewBackend::Completion mCompletion;
  std::shared_ptr<Apartment> mApartment;
  ComPtr<ICoreWebView2Environment> mEnvironment;
  bool mCancelled = false;
};

// Makes folder and every missing folder above it; true when it is a folder now.
bool MakeFolder(const std::wstring& folder)
{
  if (folder.empty())
    return false;
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The runtime's creation export. Its DLL is never unloaded: the runtime's
// objects and threads live in it.
CreateWebViewEnvironmentWithOptionsInternalFunction LoadRuntime(const std::wstring& dll, HRESULT& result)
{
  const HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module)
  {
    result = HRESULT_FROM_WIN32(GetLastError());
    return nullptr;
  }
  auto* create = reinterpret_cast<CreateWebViewEnvironmentWithOptionsInternalFunction>(
    reinterpret_cast<void*>(GetProcAddress(module, kCreateEnvironmentExport)));
  result = create ? S_OK : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  return create;
}

} // namespace

WebView2Backend::WebView2Backend(std::function<std::string()> userDataFolder)
  : mUserDataFolder(std::move(userDataFolder))
{
}

std::wstring WebView2Backend::FailureNotice(int32_t result)
{
  if (result == kRuntimeNotFound)
    return L"This editor needs the Microsoft Edge WebView2 Runtime, which is not installed.";
  wchar_t text[160];
  std::swprintf(text, 160, L"The Microsoft Edge WebView2 Runtime could not show this editor (error 0x%08lX).",
                static_cast<unsigned long>(static_cast<uint32_t>(result)));
  return text;
}

size_t WebView2Backend::MaxPageBytes()
{
  // The runtime loads the text as "data:text/html;charset=utf-8;base64," and
  // its base64, an address that must stay below 2 MiB: 1,572,834 bytes of
  // text at most (the editor's document has about 0.8 million).
  constexpr size_t kMaxAddress = 2 * 1024 * 1024 - 1;
  constexpr size_t kPrefix = sizeof("data:text/html;charset=utf-8;base64,") - 1;
  return (kMaxAddress - kPrefix) / 4 * 3;
}

// Keeps the module that holds this code loaded for the rest of the process:
// the runtime calls the handlers it was given (script completions, events)
// whenever it likes, also after an editor closed and the host let the module go.
static void PinThisModule()
{
  static const bool pinned = [] {
    HMODULE module = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCWSTR>(&PinThisModule), &module) != FALSE;
  }();
  (void)pinned;
}

std::shared_ptr<IWebViewCreation> WebView2Backend::CreateWebView(void* parentWindow, Completion completion)
{
  PinThisModule();
  const HWND parent = static_cast<HWND>(parentWindow);
  HRESULT result = S_OK;
  std::shared_ptr<Apartment> apartment = Apartment::Enter(result);
  auto creation = std::make_shared<Creation>(parent, std::move(completion), apartment);
  if (!apartment)
    creation->FailLater(result);
  else if (!parent || !IsWindow(parent))
    creation->FailLater(kParentWindowGone);
  else if (const std::wstring dll = FindWebView2RuntimeDll(); dll.empty())
    creation->FailLater(kRuntimeNotFound);
  else if (const std::wstring dataFolder = Utf16(mUserDataFolder ? mUserDataFolder() : std::string());
           !MakeFolder(dataFolder))
    creation->FailLater(E_ACCESSDENIED);
  else if (const auto create = LoadRuntime(dll, result); !create)
    creation->FailLater(result);
  else
    creation->Start(create, dataFolder);
  return creation;
}

IWebViewBackend& ProductWebViewBackend(std::string_view productIdentifier)
{
  static WebView2Backend backend([product = std::string(productIdentifier)] {
    const std::string folder = UserDataFolderPath(product);
    return folder.empty() ? folder : folder + "\\WebView2";
  });
  return backend;
}

} // namespace ostrilon
