/*
 * Turns web view and platform calls into named events for the far side of the relay. CreateWebView
 * stores the completion under a new id and emits "create"; a later Complete with that id takes it
 * out again and hands it a controller or a failure. Controller and back-end share one
 * RelayWebViewPage: the controller sets its handlers and its closed mark, and Find reads that
 * mark. The controllers hold a reference to the event sink, so the sink must outlive them.
 */
#include "host/relay/relay_web_view.h"

#include <cstdio>

namespace ostrilon {

namespace {

// The scan code of the space bar on a standard keyboard.
constexpr uint32_t kSpaceScanCode = 0x39;

} // namespace

std::string WindowText(const void* window)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%p", window);
  return text;
}

void RelayWebViewController::Close()
{
  // The destructor calls Close too, so this check keeps "close" from being sent twice for one
  // view.
  if (Closed())
    return;
  mPage->mClosed = true;
  // Drops whatever the handlers captured, since the back-end may keep the page itself until the
  // next Find.
  mPage->mHandlers = {};
  mEvents.Emit("close", {{"view", mPage->mId}});
}

void RelayWebViewController::SetBounds(const WebViewBounds& bounds)
{
  if (Closed())
    return;
  mEvents.Emit("bounds", {{"view", mPage->mId},
                          {"left", bounds.mLeft},
                          {"top", bounds.mTop},
                          {"right", bounds.mRight},
                          {"bottom", bounds.mBottom}});
}

void RelayWebViewController::SetVisible(bool visible)
{
  if (!Closed())
    mEvents.Emit("visible", {{"view", mPage->mId}, {"visible", visible}});
}

void RelayWebViewController::ApplySettings(const WebViewSettings& settings)
{
  if (Closed())
    return;
  mEvents.Emit("settings", {{"view", mPage->mId},
                            {"scripts", settings.mScriptEnabled},
                            {"dialogs", settings.mDefaultScriptDialogsEnabled},
                            {"messages", settings.mWebMessageEnabled},
                            {"contextMenus", settings.mDefaultContextMenusEnabled},
                            {"devTools", settings.mDevToolsEnabled}});
}

void RelayWebViewController::AddScriptToExecuteOnDocumentCreated(const std::string& script)
{
  if (!Closed())
    mEvents.Emit("document-script", {{"view", mPage->mId}, {"script", script}});
}

void RelayWebViewController::ExecuteScript(const std::string& script)
{
  if (!Closed())
    mEvents.Emit("evaluate", {{"view", mPage->mId}, {"script", script}});
}

bool RelayWebViewController::NavigateToString(const std::string& html)
{
  if (Closed())
    return false;
  // The limit counts bytes, not characters, and a document of exactly the limit still loads.
  if (html.size() > mMaxDocumentBytes)
  {
    mEvents.Emit("load-refused", {{"view", mPage->mId}, {"bytes", html.size()}});
    return false;
  }
  mEvents.Emit("load", {{"view", mPage->mId}, {"html", html}});
  return true;
}

void RelayWebViewController::SetEventHandlers(WebViewEventHandlers handlers)
{
  if (!Closed())
    mPage->mHandlers = std::move(handlers);
}

std::shared_ptr<IWebViewCreation> RelayWebViewBackend::CreateWebView(void* parentWindow, Completion completion)
{
  const int id = mNextId++;
  // Stored before the event goes out, so a Complete made while "create" is being handled already
  // finds it.
  mPending.emplace(id, std::move(completion));
  mEvents.Emit("create", {{"view", id}, {"parent", WindowText(parentWindow)}});
  return nullptr;
}

bool RelayWebViewBackend::Complete(int id, bool succeeded)
{
  const auto pending = mPending.find(id);
  if (pending == mPending.end())
    return false;
  // Taken out of the map before it is called, so the completion may start another creation, and a
  // second Complete for the same id returns false.
  Completion completion = std::move(pending->second);
  mPending.erase(pending);
  if (!succeeded)
  {
    completion(-1, nullptr);
    return true;
  }
  auto page = std::make_shared<RelayWebViewPage>();
  page->mId = id;
  // Registered before the completion runs, so Find already knows the id while the completion sets
  // up the view.
  mPages[id] = page;
  completion(0, std::make_unique<RelayWebViewController>(page, mEvents, mMaxDocumentBytes));
  return true;
}

std::shared_ptr<RelayWebViewPage> RelayWebViewBackend::Find(int id)
{
  const auto found = mPages.find(id);
  if (found == mPages.end())
    return nullptr;
  // Closing only marks the page; its map entry goes away here, at the first lookup after the
  // close.
  if (found->second->mClosed)
  {
    mPages.erase(found);
    return nullptr;
  }
  return found->second;
}

double RelayPlatformServices::WindowDpiScale(void* window)
{
  (void)window;
  return mScale;
}

void* RelayPlatformServices::RootOwnerWindow(void* window)
{
  (void)window;
  return nullptr;
}

void RelayPlatformServices::PostKeyMessage(void* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
  const char* kind = message == kWindowMessageKeyDown ? "keydown" : message == kWindowMessageKeyUp ? "keyup" : "other";
  mEvents.Emit("key-post", {{"window", WindowText(window)},
                            {"message", message},
                            {"kind", kind},
                            {"wParam", wParam},
                            {"lParam", lParam}});
}

uint32_t RelayPlatformServices::KeyScanCode(uint32_t virtualKey)
{
  // 0x20 is the virtual key of the space bar; other keys get 0.
  return virtualKey == 0x20 ? kSpaceScanCode : 0;
}

bool RelayPlatformServices::OpenUrlInBrowser(const std::string& url, void* parentWindow)
{
  mEvents.Emit("open-url", {{"url", url}, {"window", WindowText(parentWindow)}});
  return true;
}

} // namespace ostrilon
