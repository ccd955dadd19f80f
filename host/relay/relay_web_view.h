#pragma once

#include "framework/core/platform_services.h"
#include "framework/core/web_view_backend.h"
#include "host/relay/relay_channel.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace ostrilon {

// A web view whose page lives in a browser on the other side of the relay:
// every call the plug-in makes becomes an event for the browser, and the
// browser's reports (creation finished, navigations, page messages, new
// windows) come back as commands that fire the handlers the plug-in set.
// What the relay keeps of one web view: shared between the controller (which
// the plug-in owns and may destroy at any time) and the back-end.
struct RelayWebViewPage
{
  int mId = 0;
  bool mClosed = false;
  WebViewEventHandlers mHandlers;
};

class RelayWebViewController final : public IWebViewController
{
public:
  RelayWebViewController(std::shared_ptr<RelayWebViewPage> page, RelayEvents& events, size_t maxDocumentBytes)
    : mPage(std::move(page)), mEvents(events), mMaxDocumentBytes(maxDocumentBytes)
  {
  }
  // A web view destroyed without Close closes all the same.
  ~RelayWebViewController() override { Close(); }

  void Close() override;
  void SetBounds(const WebViewBounds& bounds) override;
  void SetVisible(bool visible) override;
  void ApplySettings(const WebViewSettings& settings) override;
  void AddScriptToExecuteOnDocumentCreated(const std::string& script) override;
  void ExecuteScript(const std::string& script) override;
  bool NavigateToString(const std::string& html) override;
  void SetEventHandlers(WebViewEventHandlers handlers) override;

private:
  bool Closed() const { return mPage->mClosed; }

  std::shared_ptr<RelayWebViewPage> mPage;
  RelayEvents& mEvents;
  size_t mMaxDocumentBytes;
};

// Creates relay web views. A creation is announced at once ("create") and
// completes when the browser reports its page ready (Complete), never inside
// CreateWebView. A creation is never cancelled here: one that completes
// after its editor closed is closed by the editor's own guard.
class RelayWebViewBackend final : public IWebViewBackend
{
public:
  RelayWebViewBackend(RelayEvents& events, size_t maxDocumentBytes)
    : mEvents(events), mMaxDocumentBytes(maxDocumentBytes)
  {
  }

  std::shared_ptr<IWebViewCreation> CreateWebView(void* parentWindow, Completion completion) override;

  // Completes the creation of view id: with a web view, or failed. False when
  // no creation of that id is waiting.
  bool Complete(int id, bool succeeded);
  // The web view of an id while it is open (created and not closed), or null.
  std::shared_ptr<RelayWebViewPage> Find(int id);

private:
  RelayEvents& mEvents;
  size_t mMaxDocumentBytes;
  int mNextId = 1;
  std::map<int, Completion> mPending;
  std::map<int, std::shared_ptr<RelayWebViewPage>> mPages;
};

// The operating system around the editor, as the relay plays it: a set
// window scale, no root owners, the space key posted to the host's window and
// the addresses asked to be opened reported as events (nothing is launched).
class RelayPlatformServices final : public IPlatformServices
{
public:
  RelayPlatformServices(RelayEvents& events, double scale, bool connected)
    : mEvents(events), mScale(scale), mConnected(connected)
  {
  }

  double WindowDpiScale(void* window) override;
  void* RootOwnerWindow(void* window) override;
  void PostKeyMessage(void* window, uint32_t message, uint64_t wParam, int64_t lParam) override;
  uint32_t KeyScanCode(uint32_t virtualKey) override;
  bool IsConnected() override { return mConnected; }
  bool OpenUrlInBrowser(const std::string& url, void* parentWindow) override;

private:
  RelayEvents& mEvents;
  double mScale;
  bool mConnected;
};

// How a window handle travels in events.
std::string WindowText(const void* window);

} // namespace ostrilon
