#include "mac/web_view_editor_delegate_mac.h"

namespace ostrilon {

void WebViewEditorDelegate::UseMacEditorHost(const mac::MacPlatform& platform)
{
  if (mMacEditor)
    return;
  mMacBodies = std::make_unique<MacEditorBodies>(*this);
  // The macOS editor works on this delegate's own flags, which the page
  // messages (the "JSREADY" identity rule) and the document load change too.
  mMacEditor = std::make_unique<mac::MacEditorDelegate>(
    *mMacBodies,
    mac::MacEditorState{mEditorInitFunc, mContentLoaded, mEditorInitDone, mUIOpened, mHelperAttached, mWebViewReady,
                        mDocumentId},
    platform);
}

} // namespace ostrilon
