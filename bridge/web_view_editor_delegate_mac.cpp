#include "bridge/web_view_editor_delegate_mac.h"

namespace ostrilon {

void UseMacEditorHost(WebViewEditorDelegate& delegate, const mac::MacPlatform& platform)
{
  WebViewEditorDelegate::MacEditorHost::Install(delegate, platform);
}

void WebViewEditorDelegate::MacEditorHost::Install(WebViewEditorDelegate& delegate, const mac::MacPlatform& platform)
{
  if (delegate.mMacEditor)
    return;
  delegate.mMacBodies = std::make_unique<MacEditorBodies>(delegate);
  // The macOS editor works on this delegate's own flags, which the page
  // messages (the "JSREADY" identity rule) and the document load change too.
  delegate.mMacEditor = std::make_unique<MacEditorHost>(
    *delegate.mMacBodies,
    mac::MacEditorState{delegate.mEditorInitFunc, delegate.mContentLoaded, delegate.mEditorInitDone,
                        delegate.mUIOpened, delegate.mHelperAttached, delegate.mWebViewReady, delegate.mDocumentId},
    platform);
}

} // namespace ostrilon
