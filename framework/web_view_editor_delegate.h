#pragma once

#include "framework/ieditor_delegate.h"
#include "framework/iweb_view.h"

#include <functional>

namespace ostrilon {

// The editor delegate that shows its editor in a web view. The plug-in installs
// the editor-init function, which loads the editor document once the web view
// exists.
class WebViewEditorDelegate : public IEditorDelegate, public IWebView
{
public:
  explicit WebViewEditorDelegate(int paramCount) : IEditorDelegate(paramCount) {}
  ~WebViewEditorDelegate() override = default;

protected:
  std::function<void()> mEditorInitFunc;
  // The page of the current document has been sent its parameter snapshot.
  bool mContentLoaded = false;
};

} // namespace ostrilon
