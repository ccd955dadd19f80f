#include "mac/mac_web_view_host.h"

#include "mac/injected_scripts.h"
#include "mac/web_view_configuration.h"

#include <exception>
#include <utility>

namespace ostrilon::mac {

MacWebViewHost::MacWebViewHost(MacWebViewHooks& hooks, IMacWebKit& webKit, IMacWorkspace& workspace,
                               bool opaqueBackground, bool developerExtras, std::string customScheme)
  : mHooks(hooks)
  , mWebKit(webKit)
  , mWorkspace(workspace)
  , mOpaqueBackground(opaqueBackground)
  , mDeveloperExtras(developerExtras)
  , mCustomScheme(std::move(customScheme))
{
}

MacWebViewHost::~MacWebViewHost()
{
  TearDownWebView();
}

void* MacWebViewHost::OpenWebView(void* parent, float x, float y, float width, float height, float scale)
{
  (void)parent;
  (void)scale;
  // One web view at a time: one left from before goes with its companions.
  TearDownWebView();
  const WebViewConfigurationPlan plan = MakeWebViewConfigurationPlan(mOpaqueBackground, mDeveloperExtras, mCustomScheme);
  mParts = mWebKit.CreateWebView(MacRect{x, y, width, height}, plan, *this);
  mDocumentLoadPending = false;
  mHooks.OnEditorViewReady();
  return WebViewHandle();
}

void MacWebViewHost::TearDownWebView()
{
  if (mParts.mView)
  {
    mParts.mView->DetachDelegates();
    mParts.mView->StopLoading();
    if (mParts.mConfiguration)
      mParts.mView->RemoveScriptMessageHandler(kScriptMessageHandlerName);
    mParts.mView->RemoveFromSuperview();
  }
  // The web view and all four of its companions go.
  mParts = MacWebViewParts{};
  mDocumentLoadPending = false;
}

void MacWebViewHost::LoadHtmlDocument(const std::string& html)
{
  if (!mParts.mView)
    return;
  mDocumentLoadPending = true;
  mParts.mView->LoadHtmlString(html);
}

void MacWebViewHost::EvaluateJavaScript(const std::string& script, std::function<void(const std::string&)> completion)
{
  if (!mParts.mView)
    return;
  // The workspace outlives every web view; the host may not.
  IMacWorkspace* workspace = &mWorkspace;
  mParts.mView->EvaluateScript(script, [workspace, completion = std::move(completion)](const ScriptOutcome& outcome) {
    if (outcome.mFailed)
      workspace->Log("Error " + outcome.mError);
    else if (completion)
      completion(outcome.mResult);
  });
}

void MacWebViewHost::SetWebViewFrame(float x, float y, float width, float height, float scale)
{
  if (!mParts.mView)
    return;
  const double s = scale;
  mParts.mView->SetFrame(MacRect{x * s, y * s, width * s, height * s});
  if (mWebKit.HasPageZoom())
    mParts.mView->SetPageZoom(s);
}

void MacWebViewHost::ScriptMessageReceived(const std::string& name, const std::string* json)
{
  if (name != kScriptMessageHandlerName || !json)
    return;
  mHooks.HandleEditorMessage(*json);
}

bool MacWebViewHost::DecideNavigationAction(const NavigationAction& action)
{
  if (!action.mMainFrame)
    return mHooks.AllowNavigation(action.mUrl);
  // The editor document's own load, and a reload of it, are the only pages
  // the web view may show: a link, a script or a file dropped on the view
  // never replaces the editor. Web links open in the user's browser.
  const bool editorDocument = action.mUrl == kEditorDocumentAddress &&
                              (mDocumentLoadPending || action.mType == NavigationType::Reload);
  if (editorDocument && mHooks.AllowNavigation(action.mUrl))
  {
    mDocumentLoadPending = false;
    return true;
  }
  if (IsWebAddress(action.mUrl))
    mWorkspace.OpenUrl(action.mUrl);
  return false;
}

ResponseDecision MacWebViewHost::DecideNavigationResponse(const NavigationResponse& response)
{
  if (!mHooks.AllowNavigation(response.mUrl))
    return ResponseDecision::Cancel;
  if (!mWebKit.HasDownloadResponses())
    return ResponseDecision::Allow;
  return mHooks.AcceptsDownloadType(response.mMimeType) ? ResponseDecision::Download : ResponseDecision::Allow;
}

void MacWebViewHost::ProvisionalNavigationStarted(bool fromCurrentDelegate)
{
  if (fromCurrentDelegate)
    mHooks.ResetEditorDocument();
}

void MacWebViewHost::NavigationCommitted()
{
  mHooks.OnWebViewNavigationCommitted();
}

void MacWebViewHost::NavigationFinished()
{
  mHooks.OnWebViewNavigationFinished();
}

void MacWebViewHost::NavigationFailed(const char* domain, int code, bool provisional)
{
  mHooks.OnWebViewNavigationFailed(domain, code, provisional);
}

void MacWebViewHost::ContentProcessTerminated()
{
  mHooks.OnWebViewContentProcessTerminated();
}

std::string MacWebViewHost::DownloadDestination(const std::string& suggestedName)
{
  std::string destination;
  if (mHooks.MakeDownloadPath(suggestedName, destination))
    return destination;
  return DefaultDownloadPath(suggestedName);
}

std::string MacWebViewHost::DefaultDownloadPath(const std::string& suggestedName)
{
  try
  {
    std::string folder = mWorkspace.TemporaryDirectory();
    if (folder.empty() || folder.back() != '/')
      folder.push_back('/');
    folder += mWorkspace.NewUuid();
    mWorkspace.CreateDirectories(folder);
    // The name comes from the page's server: only its last component is used.
    return folder + "/" + PlainFileName(suggestedName);
  }
  catch (const std::exception& error)
  {
    mWorkspace.Log(std::string("Error ") + error.what());
  }
  catch (...)
  {
    mWorkspace.Log("Error (unknown)");
  }
  return {};
}

void MacWebViewHost::DownloadProgress(int64_t bytesReceived)
{
  mHooks.OnDownloadProgress(bytesReceived, 0);
}

void MacWebViewHost::DownloadFinished(const std::string& destination)
{
  mHooks.OnDownloadFinished(destination);
}

void MacWebViewHost::DownloadFailed(const std::string& destination)
{
  mHooks.OnDownloadFailed(destination);
}

void MacWebViewHost::NewWindowRequested(const std::string* url)
{
  // Only web and mail addresses leave the editor; anything else (files,
  // applications' own schemes, a request without address) is ignored.
  if (url && MayOpenInNewWindow(*url))
    mWorkspace.OpenUrl(*url);
}

} // namespace ostrilon::mac
