#pragma once

#include "framework/core/platform_services.h"
#include "framework/core/web_view_backend.h"

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ostrilon::test {

// What one web view was told, and the events a test fires into it. The record
// outlives the web view, so a test can look at a closed one. After Close no
// call is recorded and no event is delivered.
//
// A web view belongs to the thread that created it (the UI thread), as the
// platforms' web views do: a call of the web view, or of the back-end that
// makes them, from any other thread fails the running test.
class RecordingWebView
{
public:
  bool mClosed = false;
  bool mVisible = false;
  bool mHandlersSet = false;
  WebViewBounds mBounds;
  std::vector<WebViewBounds> mBoundsSet;
  WebViewSettings mSettings;
  std::vector<std::string> mDocumentScripts;
  std::vector<std::string> mScripts;   // executed, in order
  std::vector<std::string> mDocuments; // navigated to, in order
  // The order of the set-up calls, by name.
  std::vector<std::string> mCallOrder;
  size_t mMaxDocumentBytes = 2 * 1024 * 1024;
  WebViewEventHandlers mHandlers;

  // Events, as the web view would deliver them on the UI thread.
  void FireWebMessage(const std::string& json);
  // The result of the handler: false when the navigation was cancelled (or no
  // handler is set).
  bool FireNavigationStarting(const std::string& uri);
  void FireNavigationCompleted(bool success);
  bool FireNewWindowRequested(const std::string& uri);
  // The load of the last document handed over: its navigation starts and completes.
  void CompleteDocumentLoad();
};

// Creates recording web views. Each creation waits until the test completes
// or fails it; nothing happens inside CreateWebView. A cancelled creation is
// marked and stays pending: a test may still complete it, as a platform whose
// answer was already on its way.
class RecordingWebViewBackend final : public IWebViewBackend
{
public:
  // The thread that makes the back-end is its web views' thread.
  RecordingWebViewBackend() = default;

  std::shared_ptr<IWebViewCreation> CreateWebView(void* parentWindow, Completion completion) override;

  size_t PendingCreations() const { return mPending.size(); }
  void* PendingParent(size_t index = 0) const { return mPending.at(index).mParent; }
  bool PendingCancelled(size_t index = 0) const { return *mPending.at(index).mCancelled; }
  // Completes the oldest creation with a new web view; returns its record.
  std::shared_ptr<RecordingWebView> CompleteCreation();
  // Completes the oldest creation with a failure and no web view.
  void FailCreation(int32_t result = -1);

  // Every web view created so far, oldest first.
  const std::vector<std::shared_ptr<RecordingWebView>>& WebViews() const { return mWebViews; }
  std::shared_ptr<RecordingWebView> Latest() const { return mWebViews.empty() ? nullptr : mWebViews.back(); }
  // The largest document a web view made from now on accepts.
  size_t mMaxDocumentBytes = 2 * 1024 * 1024;

private:
  struct Pending
  {
    void* mParent = nullptr;
    Completion mCompletion;
    std::shared_ptr<bool> mCancelled;
  };
  std::vector<Pending> mPending;
  std::vector<std::shared_ptr<RecordingWebView>> mWebViews;
  std::thread::id mThread = std::this_thread::get_id();
};

// Platform services with set answers that record what they were asked to do.
class RecordingPlatformServices final : public IPlatformServices
{
public:
  struct PostedKey
  {
    void* mWindow = nullptr;
    uint32_t mMessage = 0;
    uint64_t mWParam = 0;
    int64_t mLParam = 0;
  };

  double WindowDpiScale(void* window) override;
  void* RootOwnerWindow(void* window) override;
  void PostKeyMessage(void* window, uint32_t message, uint64_t wParam, int64_t lParam) override;
  uint32_t KeyScanCode(uint32_t virtualKey) override;
  bool IsConnected() override { return mConnected; }
  bool OpenUrlInBrowser(const std::string& url, void* parentWindow) override;

  double mDpiScale = 1.0;
  std::map<void*, void*> mRootOwners;
  bool mConnected = true;
  bool mOpenSucceeds = true;
  std::vector<PostedKey> mPostedKeys;
  std::vector<std::string> mOpenedUrls;
  int mDpiQueries = 0;
};

// The scan code of the space bar on a standard keyboard.
inline constexpr uint32_t kSpaceScanCode = 0x39;

} // namespace ostrilon::test
