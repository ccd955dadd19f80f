#pragma once

#include "bridge/web_view_editor_delegate.h"
#include "tests/support/page_call_decoder.h"
#include "tests/support/recording_web_view.h"

#include <string>
#include <vector>

namespace ostrilon::test {

// The web-view editor delegate on its own, with what the framework and the
// plug-in around it would do recorded: edits, editor MIDI, requests, the
// editor's open and close, the host's view resizes. Two parameters: 0 is an
// "int" from 2 to 32 (default 16), 1 a "float" from 0 to 1 with step 0.001.
class TestDelegate final : public WebViewEditorDelegate
{
public:
  struct Request
  {
    int mTag = 0;
    int mControlTag = 0;
    int mSize = 0;
    std::string mBytes;
  };
  struct Edit
  {
    char mKind = 0; // 'b' begin, 's' set, 'e' end
    int mIndex = 0;
    double mValue = 0.0;
  };

  TestDelegate() : WebViewEditorDelegate(2)
  {
    GetParam(0)->DefineIntParameter("Steps 0", 16, 2, 32);
    GetParam(1)->DefineDoubleParameter("Level", 0.5, 0.0, 1.0, 0.001, "dB");
    SetEditorSize(800, 656);
    SetWebViewPlatform(&mBackend, &mPlatform);
    mEditorInitFunc = [this] {
      ++mInitRuns;
      LoadEditorHtml(mDocument);
    };
  }
  ~TestDelegate() override { CloseEditor(); }

  // The editor's open and close as the plug-in sees them.
  void HandleEditorOpened() override { ++mOpened; }
  void HandleEditorClosed() override { ++mClosed; }
  bool HandleEditorRequest(int tag, int controlTag, int size, const void* data) override
  {
    mRequests.push_back({tag, controlTag, size, data ? std::string(static_cast<const char*>(data), size) : ""});
    return WebViewEditorDelegate::HandleEditorRequest(tag, controlTag, size, data);
  }
  void SetParameterFromEditor(int index, double value) override { mEdits.push_back({'s', index, value}); }
  void BeginParameterEdit(int index) override { mEdits.push_back({'b', index, 0.0}); }
  void EndParameterEdit(int index) override { mEdits.push_back({'e', index, 0.0}); }
  void QueueMidiFromEditor(const MidiMessage& message) override { mMidi.push_back(message); }
  void ShowHostParameterMenu(int index, float x, float y, float dpr) override
  {
    mMenus.push_back({index, x, y, dpr});
    if (mPassMenusOn)
      WebViewEditorDelegate::ShowHostParameterMenu(index, x, y, dpr);
  }

  bool EditorHostIsReaper() const override { return mReaper; }
  vst3::IPlugView* MakeEditorView() override { return mView; }
  vst3::IComponentHandler* ControllerComponentHandler() override { return mHandler; }
  bool ResizeHostView(int width, int height) override
  {
    mHostResizes.push_back({width, height});
    return true;
  }

  using WebViewEditorDelegate::mMaxJSStringLength;
  using WebViewEditorDelegate::SendPageCall;

  // Scripts the current web view evaluated, decoded.
  std::vector<PageCall> Calls() const
  {
    const auto webView = mBackend.Latest();
    return webView ? DecodePageCalls(webView->mScripts) : std::vector<PageCall>{};
  }
  std::shared_ptr<RecordingWebView> OpenAndLoad()
  {
    OpenEditor(ParentWindow());
    std::shared_ptr<RecordingWebView> webView = mBackend.CompleteCreation();
    webView->CompleteDocumentLoad();
    return webView;
  }
  static void* ParentWindow() { return reinterpret_cast<void*>(0x7A11); }

  struct Menu
  {
    int mIndex;
    float mX, mY, mDpr;
  };
  struct Size
  {
    int mWidth, mHeight;
  };

  RecordingWebViewBackend mBackend;
  RecordingPlatformServices mPlatform;
  std::string mDocument = "<!DOCTYPE html><p>editor</p>";
  int mInitRuns = 0;
  int mOpened = 0;
  int mClosed = 0;
  bool mReaper = false;
  bool mPassMenusOn = true;
  vst3::IPlugView* mView = nullptr;
  vst3::IComponentHandler* mHandler = nullptr;
  std::vector<Request> mRequests;
  std::vector<Edit> mEdits;
  std::vector<MidiMessage> mMidi;
  std::vector<Menu> mMenus;
  std::vector<Size> mHostResizes;
};

} // namespace ostrilon::test
