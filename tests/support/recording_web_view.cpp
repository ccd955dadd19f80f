/*
 * Stands in for the web view back-end and the platform services in tests, recording calls and
 * giving preset answers. CreateWebView only queues a request; the test later completes or fails
 * the oldest one, and completion hands the plug-in side a controller. That controller and the
 * back-end share one record, into which the controller writes and from which the test fires events
 * to the stored handlers. Closing sets a flag in the record that stops further events.
 */
#include "tests/support/recording_web_view.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ostrilon::test {

namespace {

// Fails the running test when the calling thread is not owner.
void ExpectOwnThread(std::thread::id owner, const char* call)
{
  const std::thread::id caller = std::this_thread::get_id();
  if (caller == owner)
    return;
  std::ostringstream threads;
  threads << "thread " << caller << ", the web view belongs to thread " << owner;
  // ADD_FAILURE does not end the test or the call, so a call from the wrong thread is still
  // carried out after it is reported.
  ADD_FAILURE() << "RecordingWebView: " << call << " called on " << threads.str();
}

// The delegate's handle on a recording: forwards every call while open, each
// checked for the web view's thread.
class RecordingController final : public IWebViewController
{
public:
  explicit RecordingController(std::shared_ptr<RecordingWebView> record) : mRecord(std::move(record)) {}

  void Close() override
  {
    ExpectOwnThread(mThread, "Close");
    // The handlers stay stored in the record; the Fire methods hold events back by testing this
    // flag. Close does not test it, so a repeated Close is listed again.
    mRecord->mClosed = true;
    mRecord->mCallOrder.push_back("Close");
  }
  void SetBounds(const WebViewBounds& bounds) override
  {
    ExpectOwnThread(mThread, "SetBounds");
    if (Closed())
      return;
    mRecord->mBounds = bounds;
    mRecord->mBoundsSet.push_back(bounds);
    mRecord->mCallOrder.push_back("SetBounds");
  }
  void SetVisible(bool visible) override
  {
    ExpectOwnThread(mThread, "SetVisible");
    if (Closed())
      return;
    mRecord->mVisible = visible;
    mRecord->mCallOrder.push_back("SetVisible");
  }
  void ApplySettings(const WebViewSettings& settings) override
  {
    ExpectOwnThread(mThread, "ApplySettings");
    if (Closed())
      return;
    mRecord->mSettings = settings;
    mRecord->mCallOrder.push_back("ApplySettings");
  }
  void AddScriptToExecuteOnDocumentCreated(const std::string& script) override
  {
    ExpectOwnThread(mThread, "AddScriptToExecuteOnDocumentCreated");
    if (Closed())
      return;
    mRecord->mDocumentScripts.push_back(script);
    mRecord->mCallOrder.push_back("AddScriptToExecuteOnDocumentCreated");
  }
  void ExecuteScript(const std::string& script) override
  {
    ExpectOwnThread(mThread, "ExecuteScript");
    if (!Closed())
      mRecord->mScripts.push_back(script);
  }
  bool NavigateToString(const std::string& html) override
  {
    ExpectOwnThread(mThread, "NavigateToString");
    // A document of exactly mMaxDocumentBytes is accepted, one byte more is refused. A refused
    // document is not recorded.
    if (Closed() || html.size() > mRecord->mMaxDocumentBytes)
      return false;
    mRecord->mDocuments.push_back(html);
    return true;
  }
  void SetEventHandlers(WebViewEventHandlers handlers) override
  {
    ExpectOwnThread(mThread, "SetEventHandlers");
    if (Closed())
      return;
    mRecord->mHandlers = std::move(handlers);
    mRecord->mHandlersSet = true;
    mRecord->mCallOrder.push_back("SetEventHandlers");
  }

private:
  bool Closed() const { return mRecord->mClosed; }

  std::shared_ptr<RecordingWebView> mRecord;
  const std::thread::id mThread = std::this_thread::get_id();
};

} // namespace

void RecordingWebView::FireWebMessage(const std::string& json)
{
  if (!mClosed && mHandlers.mWebMessageReceived)
    mHandlers.mWebMessageReceived(json);
}

bool RecordingWebView::FireNavigationStarting(const std::string& uri)
{
  return !mClosed && mHandlers.mNavigationStarting && mHandlers.mNavigationStarting(uri);
}

void RecordingWebView::FireNavigationCompleted(bool success)
{
  if (!mClosed && mHandlers.mNavigationCompleted)
    mHandlers.mNavigationCompleted(success);
}

bool RecordingWebView::FireNewWindowRequested(const std::string& uri)
{
  return !mClosed && mHandlers.mNewWindowRequested && mHandlers.mNewWindowRequested(uri);
}

void RecordingWebView::CompleteDocumentLoad()
{
  // The handler's answer becomes the success flag, so a cancelled start completes with false. If
  // the start handler closes the web view, no completion is delivered.
  FireNavigationCompleted(FireNavigationStarting("about:blank"));
}

namespace {

class RecordingCreation final : public IWebViewCreation
{
public:
  RecordingCreation(std::shared_ptr<bool> cancelled, std::thread::id thread)
    : mCancelled(std::move(cancelled)), mThread(thread)
  {
  }
  void Cancel() override
  {
    ExpectOwnThread(mThread, "Cancel");
    *mCancelled = true;
  }

private:
  std::shared_ptr<bool> mCancelled;
  std::thread::id mThread;
};

} // namespace

std::shared_ptr<IWebViewCreation> RecordingWebViewBackend::CreateWebView(void* parentWindow, Completion completion)
{
  ExpectOwnThread(mThread, "CreateWebView");
  auto cancelled = std::make_shared<bool>(false);
  // The queue and the returned handle share the flag, so Cancel marks the request without removing
  // it. The copy is made before the next line moves the pointer away.
  mPending.push_back({parentWindow, std::move(completion), cancelled});
  return std::make_shared<RecordingCreation>(std::move(cancelled), mThread);
}

std::shared_ptr<RecordingWebView> RecordingWebViewBackend::CompleteCreation()
{
  // Needs a pending creation, as front() on an empty vector is undefined. The entry leaves the
  // queue before its completion runs, so the completion may call CreateWebView again.
  Pending pending = std::move(mPending.front());
  mPending.erase(mPending.begin());
  auto record = std::make_shared<RecordingWebView>();
  record->mMaxDocumentBytes = mMaxDocumentBytes;
  // Listed before the completion runs, so Latest() already returns this record inside it.
  mWebViews.push_back(record);
  pending.mCompletion(0, std::make_unique<RecordingController>(record));
  return record;
}

void RecordingWebViewBackend::FailCreation(int32_t result)
{
  Pending pending = std::move(mPending.front());
  mPending.erase(mPending.begin());
  pending.mCompletion(result, nullptr);
}

double RecordingPlatformServices::WindowDpiScale(void* window)
{
  (void)window;
  ++mDpiQueries;
  return mDpiScale;
}

void* RecordingPlatformServices::RootOwnerWindow(void* window)
{
  // find() leaves the map unchanged for an unknown window, where operator[] would add an entry.
  const auto found = mRootOwners.find(window);
  return found == mRootOwners.end() ? nullptr : found->second;
}

void RecordingPlatformServices::PostKeyMessage(void* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
  mPostedKeys.push_back({window, message, wParam, lParam});
}

uint32_t RecordingPlatformServices::KeyScanCode(uint32_t virtualKey)
{
  return virtualKey == 0x20 ? kSpaceScanCode : 0;
}

bool RecordingPlatformServices::OpenUrlInBrowser(const std::string& url, void* parentWindow)
{
  (void)parentWindow;
  // Recorded even when mOpenSucceeds makes the call report failure.
  mOpenedUrls.push_back(url);
  return mOpenSucceeds;
}

} // namespace ostrilon::test
