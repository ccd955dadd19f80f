#pragma once

#include "fake_mac_platform.h"
#include "mac/mac_editor_delegate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace ostrilon::mac::testing {

// The plug-in side of the editor delegate: records what the macOS editor
// asks of it. Its page calls are plain texts ("SNAPSHOT", "OPENED ...") so
// that a test reads the order in which they reach the page.
class RecordingOwner final : public MacEditorOwner
{
public:
  int EditorWidth() const override { return mWidth; }
  int EditorHeight() const override { return mHeight; }
  void ApplyEditorSize(int width, int height, bool informHost) override
  {
    mSizes.push_back({width, height, informHost});
    mWidth = width;
    mHeight = height;
  }
  void PostParameterSnapshot() override
  {
    ++mSnapshots;
    mDelegate->EvaluateOrQueueScript("SNAPSHOT");
  }
  void HandleEditorOpened() override
  {
    ++mOpened;
    mDelegate->EvaluateOrQueueScript("OPENED " + std::to_string(mOpened));
  }
  void HandleEditorClosed() override { ++mClosed; }
  // The page messages the editor host cares about; the rest are counted.
  void HandleEditorMessage(const std::string& json) override
  {
    mMessages.push_back(json);
    const nlohmann::json message = nlohmann::json::parse(json, nullptr, false);
    if (message.is_object() && message.value("msg", "") == "JSREADY")
      mDelegate->OnJsReady(message.value("documentId", ""));
  }

  struct Size
  {
    int mWidth;
    int mHeight;
    bool mInformHost;
    friend bool operator==(const Size&, const Size&) = default;
  };

  MacEditorDelegate* mDelegate = nullptr;
  int mWidth = 800;
  int mHeight = 656;
  std::vector<Size> mSizes;
  int mSnapshots = 0;
  int mOpened = 0;
  int mClosed = 0;
  std::vector<std::string> mMessages;
};

// One plug-in's macOS editor over recording platform fakes.
class MacEditorFixture
{
public:
  MacEditorFixture()
    : mViews(mWebKit, mTimers, mWorkspace)
    , mDelegate(mOwner,
                MacEditorState{mEditorInitFunc, mContentLoaded, mEditorInitDone, mUIOpened, mHelperAttached,
                               mWebViewReady, mDocumentId},
                MacPlatform{mWebKit, mViews, mWorkspace})
  {
    mOwner.mDelegate = &mDelegate;
    // What the editor-init function does: the page is no longer ready, and
    // the editor document goes to the web view.
    mEditorInitFunc = [this] {
      ++mDocumentLoads;
      mContentLoaded = false;
      mDelegate.WebView().LoadHtmlDocument(kDocument);
    };
  }

  static constexpr char kDocument[] = "<!DOCTYPE html><title>editor</title>";

  void* Parent() { return &mParentView; }
  FakeWebView& WebView() { return *mWebKit.mCurrent; }
  MacWebViewHost& Host() { return mDelegate.WebView(); }

  // WebKit's reports about the editor document's own load, as they come.
  void StartDocumentNavigation()
  {
    ASSERT_TRUE(Host().DecideNavigationAction({kEditorDocumentAddress, true, NavigationType::Other}));
    Host().ProvisionalNavigationStarted(true);
  }
  void CommitAndFinishNavigation()
  {
    Host().NavigationCommitted();
    Host().NavigationFinished();
  }
  void PageMessage(const std::string& json) { Host().ScriptMessageReceived("callback", &json); }
  void Ping(const std::string& documentId)
  {
    PageMessage(documentId.empty() ? R"({"msg":"JSREADY"})"
                                   : R"({"documentId":")" + documentId + R"(","msg":"JSREADY"})");
  }
  // Opens the editor and brings document doc to readiness.
  void OpenReady(const std::string& documentId)
  {
    mDelegate.OpenEditor(Parent());
    StartDocumentNavigation();
    CommitAndFinishNavigation();
    Ping(documentId);
  }
  // Scripts the page received since the last call.
  std::vector<std::string> TakeEvaluated()
  {
    std::vector<std::string> taken = WebView().mEvaluated;
    WebView().mEvaluated.clear();
    return taken;
  }

  FakeWebKit mWebKit;
  FakeTimers mTimers;
  FakeWorkspace mWorkspace;
  FakeViews mViews;
  RecordingOwner mOwner;
  std::function<void()> mEditorInitFunc;
  bool mContentLoaded = false;
  bool mEditorInitDone = false;
  bool mUIOpened = false;
  bool mHelperAttached = false;
  bool mWebViewReady = false;
  std::string mDocumentId;
  int mDocumentLoads = 0;
  int mParentView = 0;
  MacEditorDelegate mDelegate;
};

} // namespace ostrilon::mac::testing
