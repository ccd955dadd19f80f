/*
 * Creates a WebView2 browser view inside a parent window and drives it through the runtime's COM
 * interfaces. CreateWebView checks its conditions, loads the runtime and starts a Creation, which
 * obtains the environment, then the controller, and hands a WebView2Controller to the completion;
 * a failure hands over a notice control instead. References captured in the COM handlers keep the
 * asynchronous steps alive, and the thread's COM apartment passes from the creation to the
 * controller. Events reach the caller's callbacks through a shared EventTargets that Close
 * empties, so they need no pointer to the controller.
 */
#include "framework/webview2_backend.h"

#include "framework/user_data_folder.h"
#include "framework/webview2/all.h"
#include "framework/webview2/com_ptr.h"
#include "framework/webview2_runtime.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace ostrilon {

using namespace webview2;

namespace {

// Calls from the runtime must not let anything escape into it.
template <typename Body>
void AtRuntimeBoundary(const char* what, Body&& body) noexcept
{
  // The function is noexcept, so an exception not caught here would end the process. After
  // logging, the caller carries on as if body had returned normally.
  try
  {
    body();
  }
  catch (const std::exception& error)
  {
    std::fprintf(stderr, "WebView2: %s failed: %s\n", what, error.what());
  }
  catch (...)
  {
    std::fprintf(stderr, "WebView2: %s failed\n", what);
  }
}

std::wstring Utf16(std::string_view utf8)
{
  // MultiByteToWideChar fails for a length of 0, so empty text is answered here.
  if (utf8.empty())
    return {};
  // Invalid bytes become U+FFFD.
  const int size = static_cast<int>(utf8.size());
  // This first call only measures. With an explicit length no terminator is counted: the three
  // bytes of "aé" give 2 units.
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
  return wide;
}

std::string Utf8(const wchar_t* wide)
{
  if (!wide || !*wide)
    return {};
  // Unpaired surrogates become U+FFFD.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes the count include the terminator, so 1 means no text and 0 means failure.
  // L"ab" gives 3 bytes, and dropping the last one below leaves "ab".
  if (bytes <= 1)
    return {};
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
  text.pop_back(); // the terminator
  return text;
}

// A string the runtime hands over in CoTaskMemAlloc memory, freed here.
class TaskString
{
public:
  TaskString() = default;
  // Copying is off because two owners would free the same memory twice.
  TaskString(const TaskString&) = delete;
  TaskString& operator=(const TaskString&) = delete;
  // CoTaskMemFree accepts null, so a getter that failed or never ran needs no check here.
  ~TaskString() { CoTaskMemFree(mText); }
  // Good for one getter call per object: a second would overwrite the pointer without freeing the
  // first string.
  LPWSTR* Receive() { return &mText; }
  std::string Utf8Text() const { return Utf8(mText); }

private:
  LPWSTR mText = nullptr;
};

// The thread's place in COM's single-threaded apartment, held as long as a
// creation or a web view needs it.
class Apartment
{
public:
  static std::shared_ptr<Apartment> Enter(HRESULT& result)
  {
    // S_FALSE, for a thread that has already initialised COM this way, counts as success too and
    // must also be balanced by one CoUninitialize. A failed call must not be balanced, so no
    // Apartment is made for it.
    result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(result))
      return nullptr; // RPC_E_CHANGED_MODE: a thread of the multi-threaded apartment
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<Apartment>(new Apartment());
  }
  // CoUninitialize acts on the calling thread, so the last reference has to be dropped on the
  // thread that called Enter.
  ~Apartment() { CoUninitialize(); }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

private:
  Apartment() = default;
};

// The COM root of every object handed to the runtime: a real reference count,
// and QueryInterface that answers IUnknown and the one interface.
template <typename Interface>
class ComObject : public Interface
{
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
  {
    if (!object)
      return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, Interface::kIid))
    {
      *object = static_cast<Interface*>(this);
      // COM expects a returned interface to carry a reference of its own, which the receiver
      // releases.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++mReferences; }
  ULONG STDMETHODCALLTYPE Release() override
  {
    // The result of the atomic decrement is kept in a local, because after delete this the member
    // can no longer be read.
    const ULONG left = --mReferences;
    if (left == 0)
      delete this;
    return left;
  }

protected:
  ComObject() = default;
  // Virtual so that delete this in Release destroys the derived handler together with its captured
  // body.
  virtual ~ComObject() = default;

private:
  // Starts at 1 for the creator. That is why the results of Make go into ComPtr::Attach and not
  // into Share, which would add a second reference that nothing releases.
  std::atomic<ULONG> mReferences{1};
};

// An event handler: Invoke hands the arguments to body while the web view
// that registered it is open.
template <typename Interface, typename Args>
class EventHandler final : public ComObject<Interface>
{
public:
  using Body = std::function<void(Args&)>;
  // One reference, the caller's.
  static Interface* Make(Body body) { return new EventHandler(std::move(body)); }

  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, Args* args) override
  {
    if (args && mBody)
      AtRuntimeBoundary("a web view event", [&] { mBody(*args); });
    // Reports success even when body threw; AtRuntimeBoundary has logged it by then.
    return S_OK;
  }

private:
  explicit EventHandler(Body body) : mBody(std::move(body)) {}
  Body mBody;
};

// The completion of a script call, whose result nobody reads.
template <typename Interface>
class IgnoredCompletion final : public ComObject<Interface>
{
public:
  static Interface* Make() { return new IgnoredCompletion(); }
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT, LPCWSTR) override { return S_OK; }

private:
  IgnoredCompletion() = default;
};

// Carries the result of one creation step to body. Taking body out before the call also frees its
// captures when Invoke ends, so a handler the runtime keeps for longer does not keep the Creation
// alive.
template <typename Interface, typename Result>
class CompletionHandler final : public ComObject<Interface>
{
public:
  using Body = std::function<void(HRESULT, Result*)>;
  static Interface* Make(Body body) { return new CompletionHandler(std::move(body)); }
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, Result* object) override
  {
    // The runtime calls each completion once; a second call finds nothing.
    if (Body body = std::exchange(mBody, nullptr))
      AtRuntimeBoundary("a web view creation", [&] { body(result, object); });
    return S_OK;
  }

private:
  explicit CompletionHandler(Body body) : mBody(std::move(body)) {}
  Body mBody;
};

// What the event handlers of one web view reach; emptied when it closes, so a
// handler the runtime still holds does nothing.
struct EventTargets
{
  WebViewEventHandlers mHandlers;
  // Checked first by the four event bodies that use mHandlers, before they ask anything of their
  // arguments.
  bool mOpen = true;
};

// Calls a function later on this thread, from its message loop: a creation
// that fails before reaching the runtime still completes "later", as every
// creation must.
class LaterOnThisThread
{
public:
  static void Post(std::function<void()> call)
  {
    // A message-only window is never shown; it serves to receive one posted message on the thread
    // that created it.
    const HWND window = CreateWindowExW(0, ClassName(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Module(), nullptr);
    if (!window)
      return;
    // The function moves to the heap, and from the next line on the window's user data owns it
    // until Procedure takes it back.
    auto* owned = new std::function<void()>(std::move(call));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned));
    // When posting fails, DestroyWindow sends WM_NCDESTROY, and Procedure deletes the function
    // without calling it.
    if (!PostMessageW(window, kCallMessage, 0, 0))
      DestroyWindow(window);
  }

private:
  static constexpr UINT kCallMessage = WM_APP + 1;

  static HINSTANCE Module()
  {
    HMODULE module = nullptr;
    // Finds the module by the address of its own code, since in a DLL GetModuleHandle(nullptr)
    // would give the host program instead. The reference count stays unchanged, so there is
    // nothing to free afterwards.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&LaterOnThisThread::Procedure), &module);
    return module;
  }

  // One class per loaded copy of this module.
  static const wchar_t* ClassName()
  {
    // The initialiser registers the class once, on first use. Windows keeps its own copy of the
    // class name, so the local buffer may go, and the returned pointer stays valid because the
    // string is static.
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
      // Swapping in 0 takes ownership away from the window. The DestroyWindow below sends
      // WM_NCDESTROY back into this procedure, which then finds null and does not delete the
      // function a second time.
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

// Left in the parent window by a failed creation: one line of text that says
// why there is no editor.
class FailureNotice final : public IWebViewController
{
public:
  FailureNotice(HWND parent, int32_t result)
  {
    // Without a usable parent no control is made; mWindow stays null and the other methods do
    // nothing.
    RECT area{};
    if (!parent || !IsWindow(parent) || !GetClientRect(parent, &area))
      return;
    const std::wstring text = WebView2Backend::FailureNotice(result);
    mWindow = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                              area.left, area.top, area.right - area.left, area.bottom - area.top, parent, nullptr,
                              nullptr, nullptr);
  }
  ~FailureNotice() override { Close(); }

  void Close() override
  {
    // Destroying the parent destroys this child with it, so the stored handle may no longer name a
    // window.
    if (mWindow && IsWindow(mWindow))
      DestroyWindow(mWindow);
    mWindow = nullptr;
  }
  void SetBounds(const WebViewBounds& bounds) override
  {
    // MoveWindow wants a width and a height while the bounds are edges: left 10 and right 110 give
    // a width of 100.
    if (mWindow && IsWindow(mWindow))
      MoveWindow(mWindow, bounds.mLeft, bounds.mTop, bounds.mRight - bounds.mLeft, bounds.mBottom - bounds.mTop, TRUE);
  }
  void SetVisible(bool visible) override
  {
    if (mWindow && IsWindow(mWindow))
      ShowWindow(mWindow, visible ? SW_SHOW : SW_HIDE);
  }
  // The settings, script and page calls have nothing to act on, but they exist so that the owner
  // can treat a failed creation like a real web view.
  void ApplySettings(const WebViewSettings&) override {}
  void AddScriptToExecuteOnDocumentCreated(const std::string&) override {}
  void ExecuteScript(const std::string&) override {}
  bool NavigateToString(const std::string&) override { return false; }
  void SetEventHandlers(WebViewEventHandlers) override {}
  bool HasPage() const override { return false; }

private:
  HWND mWindow = nullptr;
};

// One web view of the runtime: its environment, controller and core web view,
// and the registrations of its event handlers, all given back on Close.
class WebView2Controller final : public IWebViewController
{
public:
  WebView2Controller(ComPtr<ICoreWebView2Environment> environment, ComPtr<ICoreWebView2Controller> controller,
                     ComPtr<ICoreWebView2> webView, std::shared_ptr<Apartment> apartment)
    : mEnvironment(std::move(environment))
    , mController(std::move(controller))
    , mWebView(std::move(webView))
    , mApartment(std::move(apartment))
  {
  }
  ~WebView2Controller() override { Close(); }

  void Close() override
  {
    // mController marks the open state. It is reset below, so a repeated Close, such as the
    // destructor's after an explicit one, ends here.
    if (!mController)
      return;
    // The callbacks are cut off before the runtime is touched, so an event raised during the
    // teardown finds nothing to call.
    mTargets->mOpen = false;
    mTargets->mHandlers = {};
    // Must come before the controller closes, while the web view can still take its handlers back.
    RemoveRegistrations();
    mController->Close();
    // Released here and not left to the member destructors: those run in reverse order of
    // declaration, so mApartment would be given up before these pointers.
    mWebView.Reset();
    mController.Reset();
    mEnvironment.Reset();
  }

  void SetBounds(const WebViewBounds& bounds) override
  {
    // put_Bounds takes edges, so nothing is converted to a width and height here.
    if (mController)
      mController->put_Bounds(RECT{bounds.mLeft, bounds.mTop, bounds.mRight, bounds.mBottom});
  }

  void SetVisible(bool visible) override
  {
    if (mController)
      mController->put_IsVisible(visible ? TRUE : FALSE);
  }

  void ApplySettings(const WebViewSettings& settings) override
  {
    if (!mWebView)
      return;
    ComPtr<ICoreWebView2Settings> switches;
    if (FAILED(mWebView->get_Settings(switches.Receive())) || !switches)
      return;
    // Apart from a few autofill switches, the runtime applies changed settings from the next
    // top-level navigation on, so they should be set before the page is loaded.
    switches->put_IsScriptEnabled(settings.mScriptEnabled ? TRUE : FALSE);
    switches->put_AreDefaultScriptDialogsEnabled(settings.mDefaultScriptDialogsEnabled ? TRUE : FALSE);
    switches->put_IsWebMessageEnabled(settings.mWebMessageEnabled ? TRUE : FALSE);
    switches->put_AreDefaultContextMenusEnabled(settings.mDefaultContextMenusEnabled ? TRUE : FALSE);
    switches->put_AreDevToolsEnabled(settings.mDevToolsEnabled ? TRUE : FALSE);
  }

  void AddScriptToExecuteOnDocumentCreated(const std::string& script) override
  {
    if (!mWebView)
      return;
    auto completion = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::Attach(
      IgnoredCompletion<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::Make());
    // The temporary UTF-16 text lives until the call returns. The local reference to the
    // completion ends with this method; the runtime holds its own for as long as it needs the
    // object.
    mWebView->AddScriptToExecuteOnDocumentCreated(Utf16(script).c_str(), completion.Get());
  }

  void ExecuteScript(const std::string& script) override
  {
    if (!mWebView)
      return;
    // The runtime runs the scripts of one web view in the order they were given.
    auto completion = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>::Attach(
      IgnoredCompletion<ICoreWebView2ExecuteScriptCompletedHandler>::Make());
    mWebView->ExecuteScript(Utf16(script).c_str(), completion.Get());
  }

  bool NavigateToString(const std::string& html) override
  {
    // The limit is in UTF-8 bytes, so it is compared before the conversion.
    if (!mWebView || html.size() > WebView2Backend::MaxPageBytes())
      return false;
    // Success means only that the navigation was accepted; its outcome arrives with the
    // navigation-completed event.
    return SUCCEEDED(mWebView->NavigateToString(Utf16(html).c_str()));
  }

  void SetEventHandlers(WebViewEventHandlers handlers) override
  {
    if (!mWebView)
      return;
    // Old registrations read the same mTargets, so leaving them in place would deliver each event
    // to the new handlers twice.
    RemoveRegistrations();
    mTargets->mHandlers = std::move(handlers);
    // The event bodies capture this shared object instead of the controller, so it is still valid
    // if the runtime calls one after the controller is gone.
    const std::shared_ptr<EventTargets> targets = mTargets;

    Register<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2WebMessageReceivedEventArgs>(
      &ICoreWebView2::add_WebMessageReceived, &ICoreWebView2::remove_WebMessageReceived,
      [targets](ICoreWebView2WebMessageReceivedEventArgs& args) {
        TaskString json;
        if (!targets->mOpen || !targets->mHandlers.mWebMessageReceived || FAILED(args.get_WebMessageAsJson(json.Receive())))
          return;
        // A copy: the handler may close the web view, which empties targets.
        const auto handler = targets->mHandlers.mWebMessageReceived;
        handler(json.Utf8Text());
      });
    Register<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2NavigationStartingEventArgs>(
      &ICoreWebView2::add_NavigationStarting, &ICoreWebView2::remove_NavigationStarting,
      [targets](ICoreWebView2NavigationStartingEventArgs& args) {
        TaskString uri;
        if (!targets->mOpen || !targets->mHandlers.mNavigationStarting || FAILED(args.get_Uri(uri.Receive())))
          return;
        const auto handler = targets->mHandlers.mNavigationStarting;
        // Only a false answer cancels. With no handler set, the body has already returned and the
        // navigation goes ahead.
        if (!handler(uri.Utf8Text()))
          args.put_Cancel(TRUE);
      });
    Register<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2NavigationCompletedEventArgs>(
      &ICoreWebView2::add_NavigationCompleted, &ICoreWebView2::remove_NavigationCompleted,
      [targets](ICoreWebView2NavigationCompletedEventArgs& args) {
        BOOL success = FALSE;
        if (!targets->mOpen || !targets->mHandlers.mNavigationCompleted || FAILED(args.get_IsSuccess(&success)))
          return;
        const auto handler = targets->mHandlers.mNavigationCompleted;
        handler(success != FALSE);
      });
    Register<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2NewWindowRequestedEventArgs>(
      &ICoreWebView2::add_NewWindowRequested, &ICoreWebView2::remove_NewWindowRequested,
      [targets](ICoreWebView2NewWindowRequestedEventArgs& args) {
        TaskString uri;
        if (!targets->mOpen || !targets->mHandlers.mNewWindowRequested || FAILED(args.get_Uri(uri.Receive())))
          return;
        const auto handler = targets->mHandlers.mNewWindowRequested;
        // Marking the request handled keeps the runtime from opening a window of its own; a false
        // answer leaves that default in place.
        if (handler(uri.Utf8Text()))
          args.put_Handled(TRUE);
      });
    // Runtimes that report downloads: the editor's page is self-contained and
    // has nothing to download, so nothing is written to the user's disk.
    if (ComPtr<ICoreWebView2_4> downloads = mWebView.As<ICoreWebView2_4>())
    {
      // This handler needs no targets, as it cancels each download without asking the owner.
      auto handler = ComPtr<ICoreWebView2DownloadStartingEventHandler>::Attach(
        EventHandler<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2DownloadStartingEventArgs>::Make(
          [](ICoreWebView2DownloadStartingEventArgs& args) { args.put_Cancel(TRUE); }));
      EventRegistrationToken token;
      // Registered by hand because Register accepts only member functions of ICoreWebView2, and
      // this event belongs to ICoreWebView2_4. The removal keeps that interface referenced.
      if (SUCCEEDED(downloads->add_DownloadStarting(handler.Get(), &token)))
        mRegistrations.push_back({token, [downloads](EventRegistrationToken registered) {
                                    downloads->remove_DownloadStarting(registered);
                                  }});
    }
  }

private:
  // Pairs a token with the call that gives it back, so events of different interfaces can share
  // one list.
  struct Registration
  {
    EventRegistrationToken mToken;
    std::function<void(EventRegistrationToken)> mRemove;
  };

  // Adds a handler through one add/remove pair of ICoreWebView2. An event the runtime refuses is
  // left out silently, and the remaining ones are still registered.
  template <typename Handler, typename Args>
  void Register(HRESULT (STDMETHODCALLTYPE ICoreWebView2::*add)(Handler*, EventRegistrationToken*),
                HRESULT (STDMETHODCALLTYPE ICoreWebView2::*remove)(EventRegistrationToken),
                std::function<void(Args&)> body)
  {
    auto handler = ComPtr<Handler>::Attach(EventHandler<Handler, Args>::Make(std::move(body)));
    EventRegistrationToken token;
    if (FAILED((mWebView.Get()->*add)(handler.Get(), &token)))
      return;
    // The removal owns a reference to the web view, so it does not depend on mWebView still being
    // set.
    ComPtr<ICoreWebView2> webView = mWebView;
    mRegistrations.push_back(
      {token, [webView, remove](EventRegistrationToken registered) { (webView.Get()->*remove)(registered); }});
  }

  void RemoveRegistrations()
  {
    // The list is emptied before the first removal runs, so a nested call finds nothing to remove
    // twice.
    for (Registration& registration : std::exchange(mRegistrations, {}))
      registration.mRemove(registration.mToken);
  }

  ComPtr<ICoreWebView2Environment> mEnvironment;
  ComPtr<ICoreWebView2Controller> mController;
  ComPtr<ICoreWebView2> mWebView;
  // Holds the thread's COM initialisation from the creation on until this object is destroyed.
  std::shared_ptr<Apartment> mApartment;
  std::shared_ptr<EventTargets> mTargets = std::make_shared<EventTargets>();
  std::vector<Registration> mRegistrations;
};

// One creation under way: the environment, then the controller in the parent.
// Its completion handlers hold it; it completes exactly once.
class Creation : public std::enable_shared_from_this<Creation>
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
    // CreateWebView drops its pointer on return; after that the reference captured in the handler
    // is what keeps this Creation alive.
    std::shared_ptr<Creation> self = shared_from_this();
    auto handler = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::Attach(
      CompletionHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, ICoreWebView2Environment>::Make(
        [self](HRESULT result, ICoreWebView2Environment* environment) { self->OnEnvironment(result, environment); }));
    const HRESULT started = create(true, kInstalledRuntime, dataFolder.c_str(), nullptr, handler.Get());
    // Posted instead of called directly, so that the completion does not run while CreateWebView
    // is still on the stack.
    if (FAILED(started))
      FailLater(started);
  }

  // Completes with a failure from this thread's message loop.
  void FailLater(HRESULT result)
  {
    std::shared_ptr<Creation> self = shared_from_this();
    LaterOnThisThread::Post([self, result] { self->Fail(result); });
  }

private:
  void OnEnvironment(HRESULT result, ICoreWebView2Environment* environment)
  {
    // A success code that comes without an object is turned into E_FAIL, so the completion does
    // not get a success code together with a failure notice.
    if (FAILED(result) || !environment)
      return Fail(FAILED(result) ? result : E_FAIL);
    // The argument is only borrowed for the length of the callback, so Share adds the reference
    // this object keeps.
    mEnvironment = ComPtr<ICoreWebView2Environment>::Share(environment);
    std::shared_ptr<Creation> self = shared_from_this();
    auto handler = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::Attach(
      CompletionHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, ICoreWebView2Controller>::Make(
        [self](HRESULT created, ICoreWebView2Controller* controller) { self->OnController(created, controller); }));
    const HRESULT started = mEnvironment->CreateCoreWebView2Controller(mParent, handler.Get());
    // Fails directly, unlike Start, because this code already runs inside the runtime's completion
    // call and not inside CreateWebView.
    if (FAILED(started))
      Fail(started);
  }

  void OnController(HRESULT result, ICoreWebView2Controller* controller)
  {
    if (FAILED(result) || !controller)
      return Fail(FAILED(result) ? result : E_FAIL);
    auto held = ComPtr<ICoreWebView2Controller>::Share(controller);
    ComPtr<ICoreWebView2> webView;
    const HRESULT got = held->get_CoreWebView2(webView.Receive());
    if (FAILED(got) || !webView)
    {
      // The controller already exists in the parent, so it is closed before the notice takes its
      // place there.
      held->Close();
      return Fail(FAILED(got) ? got : E_FAIL);
    }
    // The environment moves into the new controller, while the apartment is shared with it, so COM
    // stays initialised after this Creation is gone.
    Complete(S_OK, std::make_unique<WebView2Controller>(std::exchange(mEnvironment, {}), std::move(held),
                                                        std::move(webView), mApartment));
  }

  void Fail(HRESULT result)
  {
    std::fprintf(stderr, "WebView2: the editor's web view could not be created (0x%08lX)\n",
                 static_cast<unsigned long>(result));
    mEnvironment.Reset();
    Complete(result, std::make_unique<FailureNotice>(mParent, result));
  }

  void Complete(HRESULT result, std::unique_ptr<IWebViewController> controller)
  {
    // Taking the completion out before calling it limits it to one call: if Start's failure and a
    // handler both report, the second finds null.
    if (IWebViewBackend::Completion completion = std::exchange(mCompletion, nullptr))
      completion(result, std::move(controller));
  }

  HWND mParent;
  IWebViewBackend::Completion mCompletion;
  // Declared before mEnvironment and therefore destroyed after it, so the environment is released
  // while COM is still initialised.
  std::shared_ptr<Apartment> mApartment;
  ComPtr<ICoreWebView2Environment> mEnvironment;
};

// Makes folder and every missing folder above it; true when it is a folder now.
bool MakeFolder(const std::wstring& folder)
{
  if (folder.empty())
    return false;
  // The result is ignored because an existing folder is reported as an error as well; the
  // attributes read next decide.
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit among them, so it has to be
  // ruled out separately.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The runtime's creation export. Its DLL is never unloaded: the runtime's
// objects and threads live in it.
CreateWebViewEnvironmentWithOptionsInternalFunction LoadRuntime(const std::wstring& dll, HRESULT& result)
{
  // The altered search path makes Windows look for the DLL's own dependencies in the DLL's folder
  // instead of the host program's. It relies on dll being a full path.
  const HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module)
  {
    // Read at once, before another Windows call can replace the thread's last error.
    result = HRESULT_FROM_WIN32(GetLastError());
    return nullptr;
  }
  auto* create = reinterpret_cast<CreateWebViewEnvironmentWithOptionsInternalFunction>(
    reinterpret_cast<void*>(GetProcAddress(module, kCreateEnvironmentExport)));
  // A missing export gets its own error code, so the caller has a failure to report whenever the
  // returned pointer is null.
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
  // The casts print the code's bit pattern in eight digits: E_ACCESSDENIED, negative as an
  // int32_t, appears as 0x80070005.
  std::swprintf(text, 160, L"The Microsoft Edge WebView2 Runtime could not show this editor (error 0x%08lX).",
                static_cast<unsigned long>(static_cast<uint32_t>(result)));
  return text;
}

size_t WebView2Backend::MaxPageBytes()
{
  // The runtime loads the text as "data:text/html;charset=utf-8;base64," and
  // its base64, an address that must stay below 2 MiB: 1,572,834 bytes of
  // text at most (the editor's document has about 1.54 million).
  constexpr size_t kMaxAddress = 2 * 1024 * 1024 - 1;
  // sizeof counts the terminator, hence the -1, which leaves 36 characters. From 2,097,151 that
  // leaves 2,097,115, or 524,278 whole base64 groups of four characters carrying three bytes each.
  // Dividing before multiplying drops the incomplete group.
  constexpr size_t kPrefix = sizeof("data:text/html;charset=utf-8;base64,") - 1;
  return (kMaxAddress - kPrefix) / 4 * 3;
}

// Keeps the module that holds this code loaded for the rest of the process:
// the runtime calls the handlers it was given (script completions, events)
// whenever it likes, also after an editor closed and the host let the module go.
static void PinThisModule()
{
  // The static runs the pinning once per loaded copy of this module, and its address tells Windows
  // which module to pin.
  static const bool pinned = [] {
    HMODULE module = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCWSTR>(&PinThisModule), &module) != FALSE;
  }();
  (void)pinned;
}

void WebView2Backend::CreateWebView(void* parentWindow, Completion completion)
{
  // Comes first, so the module is already pinned when the runtime receives its first handler.
  PinThisModule();
  const HWND parent = static_cast<HWND>(parentWindow);
  HRESULT result = S_OK;
  std::shared_ptr<Apartment> apartment = Apartment::Enter(result);
  // Made before the checks, even with a null apartment, because it owns the completion and each
  // failure below is reported through it.
  auto creation = std::make_shared<Creation>(parent, std::move(completion), apartment);
  if (!apartment)
    return creation->FailLater(result);
  // The window may have been destroyed since the caller obtained its handle, so it is checked as
  // well as the null case.
  if (!parent || !IsWindow(parent))
    return creation->FailLater(kParentWindowGone);
  const std::wstring dll = FindWebView2RuntimeDll();
  if (dll.empty())
    return creation->FailLater(kRuntimeNotFound);
  const std::wstring dataFolder = Utf16(mUserDataFolder ? mUserDataFolder() : std::string());
  // An empty path, from a missing or empty-handed folder function, fails here too and is reported
  // as access denied.
  if (!MakeFolder(dataFolder))
    return creation->FailLater(E_ACCESSDENIED);
  const auto create = LoadRuntime(dll, result);
  if (!create)
    return creation->FailLater(result);
  creation->Start(create, dataFolder);
}

IWebViewBackend& ProductWebViewBackend(std::string_view productIdentifier)
{
  // Built on the first call and shared by later ones, so the identifier of that first call is the
  // one in use. It is copied into a string because the view's characters may not outlive the call.
  static WebView2Backend backend([product = std::string(productIdentifier)] {
    const std::string folder = UserDataFolderPath(product);
    // An empty folder stays empty instead of becoming "\WebView2", so that MakeFolder refuses it.
    return folder.empty() ? folder : folder + "\\WebView2";
  });
  return backend;
}

} // namespace ostrilon
