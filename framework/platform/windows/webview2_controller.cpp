/*
 * Drives one WebView2 web view through its COM interfaces: bounds, visibility, settings, scripts,
 * page loading and events. The event lambdas that call the owner's handlers hold the shared
 * EventTargets and not the controller, so one that runs late finds mOpen false and touches no
 * freed object. Close ends everything at once, and the null pointers it leaves turn later calls
 * into no-ops. Events and document-created scripts count only from the moment they are given, so
 * they belong before NavigateToString.
 */
#include "framework/platform/windows/webview2_controller.h"

#include "interfaces/webview2/com_object.h"
#include "interfaces/webview2/events.h"
#include "interfaces/webview2/settings.h"
#include "interfaces/webview2/wide_text.h"
#include "framework/platform/windows/webview2_backend.h"

#include <functional>
#include <utility>
#include <vector>

namespace ostrilon {

using namespace webview2;

namespace {

// What the event handlers of one web view reach; emptied when it closes, so a
// handler the runtime still holds does nothing.
struct EventTargets
{
  WebViewEventHandlers mHandlers;
  bool mOpen = true;
};

// One web view of the runtime: its environment, controller and core web view,
// and the registrations of its event handlers, all given back on Close.
class WebView2Controller final : public IWebViewController
{
public:
  WebView2Controller(ComPtr<ICoreWebView2Environment> environment, ComPtr<ICoreWebView2Controller> controller,
                     ComPtr<ICoreWebView2> webView, std::shared_ptr<void> keepAlive)
    : mEnvironment(std::move(environment))
    , mController(std::move(controller))
    , mWebView(std::move(webView))
    , mKeepAlive(std::move(keepAlive))
  {
  }
  ~WebView2Controller() override { Close(); }

  void Close() override
  {
    // mController doubles as the mark of an open view: a second Close, or the destructor's after
    // an explicit one, stops here.
    if (!mController)
      return;
    // Shut before anything is given back, so an event that arrives during the steps below reaches
    // no handler. The registrations are removed while the web view still exists, before the
    // controller closes it.
    mTargets->mOpen = false;
    mTargets->mHandlers = {};
    RemoveRegistrations();
    mController->Close();
    mWebView.Reset();
    mController.Reset();
    mEnvironment.Reset();
  }

  void SetBounds(const WebViewBounds& bounds) override
  {
    // The four numbers are edges, not a size: left 10 and right 810 make the view 800 wide.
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
    // Each result is ignored, so a switch the runtime refuses does not keep the following ones
    // from being set.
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
    auto completion = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      IgnoredCompletion<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::Make());
    mWebView->AddScriptToExecuteOnDocumentCreated(Utf16(script).c_str(), completion.Get());
  }

  void ExecuteScript(const std::string& script) override
  {
    if (!mWebView)
      return;
    // The runtime runs the scripts of one web view in the order they were given.
    auto completion = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>(
      IgnoredCompletion<ICoreWebView2ExecuteScriptCompletedHandler>::Make());
    mWebView->ExecuteScript(Utf16(script).c_str(), completion.Get());
  }

  bool NavigateToString(const std::string& html) override
  {
    // The limit counts UTF-8 bytes, before the conversion to UTF-16. With MaxPageBytes at
    // 1,572,834, a page of 1,572,835 bytes returns false without reaching the runtime.
    if (!mWebView || html.size() > WebView2Backend::MaxPageBytes())
      return false;
    // True means only that the runtime took the page; whether it loaded is told later through
    // mNavigationCompleted.
    return SUCCEEDED(mWebView->NavigateToString(Utf16(html).c_str()));
  }

  void SetEventHandlers(WebViewEventHandlers handlers) override
  {
    if (!mWebView)
      return;
    // Old and new lambdas share the same targets, so without this a second call would make each
    // event reach the new handlers twice.
    RemoveRegistrations();
    mTargets->mHandlers = std::move(handlers);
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
        // The handler answers whether the navigation may go on: false cancels it.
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
        // True means the owner has dealt with the address; marking the event handled keeps the
        // runtime from opening a window of its own.
        if (handler(uri.Utf8Text()))
          args.put_Handled(TRUE);
      });
    // Runtimes that report downloads: the editor's page is self-contained and
    // has nothing to download, so nothing is written to the user's disk.
    if (ComPtr<ICoreWebView2_4> downloads = mWebView.As<ICoreWebView2_4>())
    {
      // This lambda needs no targets: it cancels the download whichever handlers the owner set.
      auto handler = ComPtr<ICoreWebView2DownloadStartingEventHandler>(
        EventHandler<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2DownloadStartingEventArgs>::Make(
          [](ICoreWebView2DownloadStartingEventArgs& args) { args.put_Cancel(TRUE); }));
      EventRegistrationToken token;
      if (SUCCEEDED(downloads->add_DownloadStarting(handler.Get(), &token)))
        mRegistrations.push_back({token, [downloads](EventRegistrationToken registered) {
                                    downloads->remove_DownloadStarting(registered);
                                  }});
    }
  }

private:
  struct Registration
  {
    EventRegistrationToken mToken;
    // Undoes one add call. It holds its own reference to the interface the handler was added to,
    // so it does not rely on mWebView.
    std::function<void(EventRegistrationToken)> mRemove;
  };

  // Adds one event handler through member pointers to the event's add and remove methods, and
  // records how to undo it. A token means something only to the remove method of its own event, so
  // the two must be passed as a matching pair.
  template <typename Handler, typename Args>
  void Register(HRESULT (STDMETHODCALLTYPE ICoreWebView2::*add)(Handler*, EventRegistrationToken*),
                HRESULT (STDMETHODCALLTYPE ICoreWebView2::*remove)(EventRegistrationToken),
                std::function<void(Args&)> body)
  {
    auto handler = ComPtr<Handler>(EventHandler<Handler, Args>::Make(std::move(body)));
    EventRegistrationToken token;
    if (FAILED((mWebView.Get()->*add)(handler.Get(), &token)))
      return;
    ComPtr<ICoreWebView2> webView = mWebView;
    mRegistrations.push_back(
      {token, [webView, remove](EventRegistrationToken registered) { (webView.Get()->*remove)(registered); }});
  }

  void RemoveRegistrations()
  {
    // The list is emptied before the first removal runs, so a nested call finds nothing and no
    // token is removed twice.
    for (Registration& registration : std::exchange(mRegistrations, {}))
      registration.mRemove(registration.mToken);
  }

  ComPtr<ICoreWebView2Environment> mEnvironment;
  ComPtr<ICoreWebView2Controller> mController;
  ComPtr<ICoreWebView2> mWebView;
  // Members are destroyed in reverse order, so this one goes before the three pointers above. That
  // works because the destructor's Close has already reset them; otherwise their objects could be
  // released after the COM apartment was left.
  std::shared_ptr<void> mKeepAlive;
  std::shared_ptr<EventTargets> mTargets = std::make_shared<EventTargets>();
  std::vector<Registration> mRegistrations;
};

} // namespace

std::unique_ptr<IWebViewController> MakeWebView2Controller(ComPtr<ICoreWebView2Environment> environment,
                                                           ComPtr<ICoreWebView2Controller> controller,
                                                           ComPtr<ICoreWebView2> webView, std::shared_ptr<void> keepAlive)
{
  return std::make_unique<WebView2Controller>(std::move(environment), std::move(controller), std::move(webView),
                                              std::move(keepAlive));
}

} // namespace ostrilon
