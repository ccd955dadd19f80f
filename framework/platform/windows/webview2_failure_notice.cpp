/*
 * Stands in for a web view that could not be created. The factory function returns a controller
 * whose constructor puts a static text control in the parent window, and whose script, settings
 * and navigation calls do nothing. Moving, showing and closing act on that one control through a
 * handle that stays null if it was not created.
 */
#include "framework/platform/windows/webview2_failure_notice.h"

#include "framework/platform/windows/webview2_backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace ostrilon {

namespace {

// Left in the parent window by a failed creation: one line of text that says
// why there is no editor.
class FailureNotice final : public IWebViewController
{
public:
  FailureNotice(HWND parent, int32_t result)
  {
    // The checks run left to right, so the client area is read only from a live window.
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
    // Destroying a parent also destroys its children, so the control may be gone before this runs.
    // Clearing the handle lets the destructor follow an explicit Close harmlessly.
    if (mWindow && IsWindow(mWindow))
      DestroyWindow(mWindow);
    mWindow = nullptr;
  }
  void SetBounds(const WebViewBounds& bounds) override
  {
    // The bounds are edges while MoveWindow takes a size: left 10 and right 210 give a width of
    // 200.
    if (mWindow && IsWindow(mWindow))
      MoveWindow(mWindow, bounds.mLeft, bounds.mTop, bounds.mRight - bounds.mLeft, bounds.mBottom - bounds.mTop, TRUE);
  }
  void SetVisible(bool visible) override
  {
    if (mWindow && IsWindow(mWindow))
      ShowWindow(mWindow, visible ? SW_SHOW : SW_HIDE);
  }
  void ApplySettings(const WebViewSettings&) override {}
  void AddScriptToExecuteOnDocumentCreated(const std::string&) override {}
  void ExecuteScript(const std::string&) override {}
  bool NavigateToString(const std::string&) override { return false; }
  void SetEventHandlers(WebViewEventHandlers) override {}
  bool HasPage() const override { return false; }

private:
  HWND mWindow = nullptr;
};

} // namespace

std::unique_ptr<IWebViewController> MakeWebView2FailureNotice(void* parentWindow, int32_t result)
{
  return std::make_unique<FailureNotice>(static_cast<HWND>(parentWindow), result);
}

} // namespace ostrilon
