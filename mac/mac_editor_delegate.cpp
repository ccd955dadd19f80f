#include "mac/mac_editor_delegate.h"

#include "mac/injected_scripts.h"

#include <utility>

namespace ostrilon::mac {

MacEditorDelegate::MacEditorDelegate(MacEditorOwner& owner, MacEditorState state, MacPlatform platform)
  : mOwner(owner)
  , mState(state)
  , mPlatform(platform)
  , mWebView(owner.WebViewHooks() ? *owner.WebViewHooks() : *this, platform.mWebKit, platform.mWorkspace, true, false,
             std::string())
{
}

MacEditorDelegate::~MacEditorDelegate()
{
  CloseEditorSteps(false);
}

void* MacEditorDelegate::OpenEditor(void* parent)
{
  // Making the root view opens the web view inside it; the document waits
  // until the root view is attached as well.
  std::unique_ptr<IMacRootView> rootView = mPlatform.mViews.CreateRootView(*this);
  if (mHelperView)
    mHelperView->RemoveFromSuperview();
  mHelperView = std::move(rootView);
  if (parent)
    mHelperView->AddToParent(parent);
  const int width = mOwner.EditorWidth();
  const int height = mOwner.EditorHeight();
  mHelperView->SetFrame(MacRect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
  mWebView.SetWebViewFrame(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 1.0f);
  mState.mHelperAttached = true;
  TryLoadEditorDocument();
  return mHelperView->Handle();
}

void MacEditorDelegate::CloseEditor()
{
  CloseEditorSteps(true);
}

void MacEditorDelegate::CloseEditorSteps(bool notifyOwner)
{
  if (notifyOwner && mState.mUIOpened)
    mOwner.HandleEditorClosed();
  if (mNativeOverlayEnabled)
  {
    mNativeLoadingState = 0;
    SetNativeLoadingState(kNativeLoadingReady, "");
  }
  mWebView.TearDownWebView();
  {
    const std::lock_guard<std::mutex> lock(mPendingScriptsMutex);
    mPendingScripts.clear();
    mDroppedScripts = 0;
  }
  mState.mDocumentId.clear();
  mState.mWebViewReady = false;
  mState.mContentLoaded = false;
  mState.mEditorInitDone = false;
  mState.mUIOpened = false;
  mState.mHelperAttached = false;
  mShownDocument.reset();
  mReadinessGivenBack = false;
  mReloadedAfterTermination = false;
  // The host's view keeps nothing of a closed editor.
  if (mHelperView)
  {
    mHelperView->RemoveFromSuperview();
    mHelperView.reset();
  }
}

void MacEditorDelegate::ResizeEditor(int width, int height)
{
  if (mHelperView)
    mHelperView->SetFrame(MacRect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
  mWebView.SetWebViewFrame(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 1.0f);
  mOwner.ApplyEditorSize(width, height, true);
}

void MacEditorDelegate::HandleParentResize(int width, int height)
{
  if (mHelperView)
    mHelperView->SetFrame(MacRect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
  mWebView.SetWebViewFrame(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 1.0f);
  mOwner.ApplyEditorSize(width, height, false);
}

void* MacEditorDelegate::OpenWebView(void* parent, float x, float y, float width, float height, float scale)
{
  return mWebView.OpenWebView(parent, x, y, width, height, scale);
}

void MacEditorDelegate::OnEditorViewReady()
{
  mState.mWebViewReady = true;
  TryLoadEditorDocument();
}

void MacEditorDelegate::TryLoadEditorDocument()
{
  if (mState.mEditorInitDone || !mState.mEditorInitFunc || !mState.mHelperAttached || !mState.mWebViewReady)
    return;
  mState.mEditorInitDone = true;
  if (mNativeOverlayEnabled)
  {
    mDiagnostics = NavigationDiagnostics{};
    mDiagnostics.mLoadStartMs = mPlatform.mWorkspace.SteadyMilliseconds();
    mNativeLoadingState = 1;
    SetNativeLoadingState(kNativeLoadingActive, "Waiting for the WebView document to become ready.");
  }
  mState.mEditorInitFunc();
}

void MacEditorDelegate::ResetReadiness()
{
  const std::lock_guard<std::mutex> lock(mPendingScriptsMutex);
  mState.mContentLoaded = false;
  mState.mDocumentId.clear();
}

void MacEditorDelegate::ResetEditorDocument()
{
  // The page still shown is remembered until the new document replaces it.
  if (!mShownDocument)
    mShownDocument = ShownDocument{mState.mContentLoaded, mState.mDocumentId};
  mReadinessGivenBack = false;
  ResetReadiness();
  if (mNativeOverlayEnabled)
  {
    const bool wasReady = mNativeLoadingState == 0;
    const int64_t loadStart = wasReady ? mPlatform.mWorkspace.SteadyMilliseconds() : mDiagnostics.mLoadStartMs;
    mDiagnostics = NavigationDiagnostics{};
    mDiagnostics.mLoadStartMs = loadStart;
    mDiagnostics.mNavigationStarted = true;
    if (wasReady)
      mNativeLoadingState = 1;
    SetNativeLoadingState(wasReady ? kNativeLoadingActive : kNativeLoadingKeep,
                          "WebKit navigation started; waiting for JavaScript readiness.");
  }
}

void MacEditorDelegate::OnWebViewNavigationCommitted()
{
  // The new document has replaced the page. Its readiness was reset when it
  // started, unless a navigation that failed meanwhile gave the old page's
  // back: then it is reset now, so that no page call reaches a document that
  // cannot take it yet.
  mShownDocument.reset();
  if (mReadinessGivenBack)
  {
    mReadinessGivenBack = false;
    ResetReadiness();
  }
  if (mNativeOverlayEnabled)
  {
    mDiagnostics.mNavigationCommitted = true;
    SetNativeLoadingState(kNativeLoadingKeep, "WebKit committed the document; waiting for JavaScript readiness.");
  }
}

void MacEditorDelegate::OnWebViewNavigationFinished()
{
  if (mNativeOverlayEnabled)
  {
    mDiagnostics.mNavigationFinished = true;
    SetNativeLoadingState(kNativeLoadingKeep, "WebKit finished navigation; waiting for JavaScript readiness.");
  }
}

void MacEditorDelegate::OnWebViewNavigationFailed(const char* domain, int code, bool provisional)
{
  if (provisional && mShownDocument)
  {
    // The page never changed: the document still shown is as ready as it
    // was, and the calls held meanwhile go to it in order.
    ShownDocument shown = std::move(*mShownDocument);
    mShownDocument.reset();
    if (shown.mContentLoaded && !mState.mContentLoaded && mState.mDocumentId.empty())
    {
      {
        const std::lock_guard<std::mutex> lock(mPendingScriptsMutex);
        mState.mContentLoaded = true;
        mState.mDocumentId = std::move(shown.mDocumentId);
      }
      mReadinessGivenBack = true;
      FlushPendingScripts();
    }
  }
  if (mNativeOverlayEnabled)
  {
    mDiagnostics.mNavigationFailureReported = true;
    mDiagnostics.mErrorDomain = domain ? domain : "unknown";
    mDiagnostics.mErrorCode = code;
    mNativeLoadingState = 2;
    SetNativeLoadingState(kNativeLoadingFailed,
                          provisional ? "WebKit provisional navigation failed." : "WebKit navigation failed.");
  }
}

void MacEditorDelegate::OnWebViewContentProcessTerminated()
{
  if (mNativeOverlayEnabled)
  {
    const bool wasReady = mNativeLoadingState == 0;
    mDiagnostics.mContentProcessTerminated = true;
    mNativeLoadingState = 2;
    SetNativeLoadingState(kNativeLoadingFailed,
                          wasReady ? "The WebKit content process terminated after the UI became ready."
                                   : "The WebKit content process terminated before the UI became ready.");
  }
  if (!mState.mWebViewReady)
    return;
  // The page is gone with its process: nothing is ready any more, and the
  // editor document is loaded again, once for each time it became ready.
  mShownDocument.reset();
  mReadinessGivenBack = false;
  ResetReadiness();
  if (mReloadedAfterTermination || !mState.mEditorInitDone || !mState.mEditorInitFunc)
    return;
  mReloadedAfterTermination = true;
  mState.mEditorInitFunc();
}

void MacEditorDelegate::HandleEditorMessage(const std::string& message)
{
  mOwner.HandleEditorMessage(message);
}

void MacEditorDelegate::OnJsReady(const std::string& documentId)
{
  if (!documentId.empty() && documentId != mState.mDocumentId)
  {
    mState.mDocumentId = documentId;
    mState.mContentLoaded = false;
    mState.mUIOpened = false;
  }
  SendParameterSnapshot();
}

void MacEditorDelegate::SendParameterSnapshot()
{
  if (mState.mContentLoaded && mState.mUIOpened)
    return;
  {
    const std::lock_guard<std::mutex> lock(mPendingScriptsMutex);
    mState.mContentLoaded = true;
  }
  mShownDocument.reset();
  mReadinessGivenBack = false;
  mReloadedAfterTermination = false;
  if (mNativeOverlayEnabled)
  {
    mNativeLoadingState = 0;
    SetNativeLoadingState(kNativeLoadingReady, "");
  }
  mOwner.PostParameterSnapshot();
  FlushPendingScripts();
  EvaluateOrQueueScript(kJsReadyAckScript);
  if (!mState.mUIOpened)
  {
    mState.mUIOpened = true;
    mOwner.HandleEditorOpened();
  }
}

void MacEditorDelegate::EvaluateOrQueueScript(const std::string& script)
{
  const std::lock_guard<std::mutex> lock(mPendingScriptsMutex);
  if (mState.mContentLoaded)
    mWebView.EvaluateJavaScript(script);
  else if (mState.mWebViewReady)
  {
    // A page that never becomes ready must not make the queue grow for ever:
    // the oldest calls give way (the page gets every value afresh at its start).
    if (mPendingScripts.size() >= kMaxPendingScripts)
    {
      mPendingScripts.pop_front();
      if (mDroppedScripts++ == 0)
        mPlatform.mWorkspace.Log("The editor page is not ready: its oldest waiting script calls are dropped");
    }
    mPendingScripts.push_back(script);
  }
  // Without a web view there is no page to wait for: the call goes nowhere,
  // and the page gets every value afresh when it is next ready.
}

void MacEditorDelegate::FlushPendingScripts()
{
  const std::lock_guard<std::mutex> lock(mPendingScriptsMutex);
  while (!mPendingScripts.empty())
  {
    mWebView.EvaluateJavaScript(mPendingScripts.front());
    mPendingScripts.pop_front();
  }
  mDroppedScripts = 0;
}

size_t MacEditorDelegate::PendingScriptCount() const
{
  const std::lock_guard<std::mutex> lock(mPendingScriptsMutex);
  return mPendingScripts.size();
}

void MacEditorDelegate::SetNativeLoadingState(int64_t state, const char* details)
{
  if (mHelperView)
    mHelperView->UpdateNativeLoadingState(state, mLoadingTimeoutMs, details);
}

std::string MacEditorDelegate::FormatLoadingDebugText() const
{
  return mac::FormatLoadingDebugText(mDiagnostics, mPlatform.mWorkspace.SteadyMilliseconds());
}

} // namespace ostrilon::mac
