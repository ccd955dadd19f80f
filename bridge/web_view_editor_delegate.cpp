#include "bridge/web_view_editor_delegate.h"

#include "bridge/web_view_editor_delegate_mac.h"
#if defined(__APPLE__)
#include "mac/shared_mac_platform.h"
#endif

#include <cmath>

namespace ostrilon {

namespace {

// A scale the platform could not sensibly report counts as 1.
double UsableScale(double scale)
{
  return std::isfinite(scale) && scale > 0.0 && scale <= 8.0 ? scale : 1.0;
}

} // namespace

WebViewEditorDelegate::WebViewEditorDelegate(int paramCount)
  : IEditorDelegate(paramCount)
{
  mOpaqueBackground = true;
  mDeveloperExtras = false;
  mCustomScheme.clear();
#if defined(__APPLE__)
  // The macOS deliverable's editor is a WKWebView.
  UseMacEditorHost(*this, mac::SharedMacPlatform());
#endif
}

WebViewEditorDelegate::~WebViewEditorDelegate()
{
  // The macOS editor closes without the plug-in, which has gone already.
  mMacEditor.reset();
  mMacBodies.reset();
  TearDownWebView();
  ClearDelegateFlags();
}

void WebViewEditorDelegate::ClearDelegateFlags()
{
  mDocumentId.clear();
  mContentLoaded = false;
  mEditorInitDone = false;
  mUIOpened = false;
  mHelperAttached = false;
  mWebViewReady = false;
  mDocumentLoadPending = false;
  mDocumentNavigating = false;
}

void* WebViewEditorDelegate::OpenEditor(void* parent)
{
  if (mMacEditor)
    return mMacEditor->OpenEditor(parent);
  if (mFirstOpen)
  {
    // The first editor of this object's life is scaled for its screen; later
    // ones keep the size recorded since.
    const double scale = UsableScale(PlatformServices().WindowDpiScale(parent));
    const int width = static_cast<int>(GetEditorWidth() * scale);
    const int height = static_cast<int>(GetEditorHeight() * scale);
    SetWebViewFrame(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 1.0f);
    ApplyEditorSize(width, height, true);
    mFirstOpen = false;
  }
  mParentWindow = OpenWebView(parent, 0.0f, 0.0f, static_cast<float>(GetEditorWidth()),
                              static_cast<float>(GetEditorHeight()), 1.0f);
  return mParentWindow;
}

void WebViewEditorDelegate::ResizeEditor(int width, int height)
{
  if (mMacEditor)
    return mMacEditor->ResizeEditor(width, height);
  // The page measures in CSS pixels; the window and the host count device pixels.
  const double scale = UsableScale(PlatformServices().WindowDpiScale(mParentWindow));
  const int deviceWidth = static_cast<int>(width * scale);
  const int deviceHeight = static_cast<int>(height * scale);
  SetWebViewFrame(0.0f, 0.0f, static_cast<float>(deviceWidth), static_cast<float>(deviceHeight), 1.0f);
  ApplyEditorSize(deviceWidth, deviceHeight, true);
}

void WebViewEditorDelegate::HandleParentResize(int width, int height)
{
  if (mMacEditor)
    return mMacEditor->HandleParentResize(width, height);
  SetWebViewFrame(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 1.0f);
  ApplyEditorSize(width, height, false);
}

void WebViewEditorDelegate::CloseEditor()
{
  if (mMacEditor)
    return mMacEditor->CloseEditor();
  if (mUIOpened)
    HandleEditorClosed();
  TearDownWebView();
  ClearDelegateFlags();
}

void WebViewEditorDelegate::OnEditorViewReady()
{
  if (mMacEditor)
    return mMacEditor->OnEditorViewReady();
  // The web view is a child of the host's window from its creation.
  mWebViewReady = true;
  mHelperAttached = true;
  if (!mEditorInitDone && mEditorInitFunc)
  {
    mEditorInitDone = true;
    mEditorInitFunc();
  }
}

void WebViewEditorDelegate::OnWebViewNavigationCommitted()
{
  if (mMacEditor)
    mMacEditor->OnWebViewNavigationCommitted();
}

void WebViewEditorDelegate::OnWebViewNavigationFinished()
{
  if (mMacEditor)
    mMacEditor->OnWebViewNavigationFinished();
}

void WebViewEditorDelegate::OnWebViewNavigationFailed(const char* domain, int code, bool provisional)
{
  if (mMacEditor)
    mMacEditor->OnWebViewNavigationFailed(domain, code, provisional);
}

void WebViewEditorDelegate::OnWebViewContentProcessTerminated()
{
  if (mMacEditor)
    mMacEditor->OnWebViewContentProcessTerminated();
}

void WebViewEditorDelegate::ResetEditorDocument()
{
  if (mMacEditor)
    return mMacEditor->ResetEditorDocument();
  mContentLoaded = false;
  mDocumentId.clear();
}

} // namespace ostrilon
