/*
 * Replaces the platform's windows, web views, timers and workspace with objects that record each
 * call in public members for tests to read. The web kit and the views make the objects, the caller
 * owns them, and the fakes keep bare pointers that are good only while the matching weak pointer
 * has not expired. The root surface reads the current web view from the same web kit, so both must
 * be given one instance. Nothing asynchronous happens by itself: a test finishes evaluations,
 * fires timers and moves the clock.
 */
#pragma once

#include "mac/editor_root_view.h"
#include "mac/mac_editor_delegate.h"
#include "mac/mac_platform.h"
#include "mac/web_view_configuration.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrilon::mac::testing {

// Recording stand-ins for AppKit and WebKit. Asynchronous platform work (script
// evaluations, timers) waits until the test runs it.

class FakeWebView final : public IMacWebView
{
public:
  // One script waiting for its result. It leaves mUnfinished when finished, while mEvaluated keeps
  // the script's text for good.
  struct Evaluation
  {
    std::string mScript;
    std::function<void(const ScriptOutcome&)> mDone;
  };

  void* Handle() override { return this; }
  void LoadHtmlString(const std::string& html) override { mLoads.push_back(html); }
  void EvaluateScript(const std::string& script, std::function<void(const ScriptOutcome&)> done) override
  {
    mEvaluated.push_back(script);
    mUnfinished.push_back({script, std::move(done)});
  }
  // mFrame is the latest frame and mFrames the history; both know only of SetFrame calls, not of
  // the frame the view was created with.
  void SetFrame(const MacRect& frame) override { mFrame = frame; mFrames.push_back(frame); }
  void SetPageZoom(double zoom) override { mZooms.push_back(zoom); }
  void DetachDelegates() override { mCalls->push_back("DetachDelegates"); }
  void StopLoading() override { mCalls->push_back("StopLoading"); }
  void RemoveScriptMessageHandler(const std::string& name) override
  {
    mCalls->push_back("RemoveScriptMessageHandler " + name);
  }
  void RemoveFromSuperview() override { mCalls->push_back("RemoveFromSuperview"); }

  // Finishes the oldest evaluation still running.
  void FinishEvaluation(const ScriptOutcome& outcome);

  std::vector<std::string> mLoads;
  std::vector<std::string> mEvaluated;
  // Oldest first, the order in which FinishEvaluation takes them.
  std::vector<Evaluation> mUnfinished;
  std::vector<MacRect> mFrames;
  MacRect mFrame;
  std::vector<double> mZooms;
  // The teardown calls, kept by the web kit beyond the view's life.
  std::vector<std::string>* mCalls = nullptr;
};

// Makes FakeWebViews; keeps track of every web view and companion it made.
class FakeWebKit final : public IMacWebKit
{
public:
  MacWebViewParts CreateWebView(const MacRect& frame, const WebViewConfigurationPlan& plan,
                                MacWebViewHost& owner) override;
  // Answered from the public flags below, so a test can play a system that lacks either feature by
  // clearing one.
  bool HasPageZoom() const override { return mPageZoom; }
  bool HasDownloadResponses() const override { return mDownloadResponses; }

  // The web view made last; alive until the host drops it, and then a
  // dangling pointer that tests must not use.
  FakeWebView* mCurrent = nullptr;
  int mCreated = 0;
  std::vector<WebViewConfigurationPlan> mPlans;
  std::vector<MacRect> mCreationFrames;
  // The host passed with the latest web view; not owned.
  MacWebViewHost* mOwner = nullptr;
  // Never cleared when another web view is made, so teardowns of successive views follow one
  // another here.
  std::vector<std::string> mViewCalls;
  // Companions of the last web view: expired once released.
  std::weak_ptr<void> mConfiguration, mMessageHandler, mNavigationDelegate, mUiDelegate;
  // Check this before using mCurrent; it expires when the wrapper given to the host is destroyed.
  std::weak_ptr<bool> mViewAlive;
  bool mPageZoom = true;
  bool mDownloadResponses = true;
};

class FakeTimers final : public IMacTimers
{
public:
  TimerId ScheduleOneShot(double seconds, std::function<void(TimerId)> fired) override;
  // Counts each call, even for an id that is unknown or has already fired. mEverScheduled keeps
  // the callback, so a test can still call it as a firing that was already under way.
  void Invalidate(TimerId timer) override { mTimers.erase(timer); ++mInvalidations; }
  // Fires a scheduled timer (its one shot): false when it is not scheduled.
  bool Fire(TimerId timer);

  // Scheduled timers: seconds and callback.
  std::map<TimerId, std::pair<double, std::function<void(TimerId)>>> mTimers;
  // Every callback ever scheduled, to play a firing that comes too late.
  std::map<TimerId, std::function<void(TimerId)>> mEverScheduled;
  // Raised before use, so the first id is 1, 0 never names a scheduled timer, and ids are not
  // reused.
  TimerId mLast = 0;
  int mInvalidations = 0;
};

class FakeWorkspace final : public IMacWorkspace
{
public:
  void OpenUrl(const std::string& url) override { mOpened.push_back(url); }
  void Log(const std::string& line) override { mLog.push_back(line); }
  void SetPasteboardString(const std::string& text) override { mPasteboard.push_back(text); }
  std::string TemporaryDirectory() override { return "/private/var/folders/T/"; }
  // Predictable: the first call gives UUID-1, the second UUID-2.
  std::string NewUuid() override { return "UUID-" + std::to_string(++mUuids); }
  // Throws before recording, so mDirectories lists only the folders whose creation succeeded.
  void CreateDirectories(const std::string& path) override
  {
    if (mFailDirectories)
      throw std::runtime_error("You don't have permission to save the file");
    mDirectories.push_back(path);
  }
  std::string ProcessName() override { return "Live"; }
  int ProcessId() override { return 4242; }
  std::string OperatingSystemVersion() override { return "Version 14.4 (Build 23E214)"; }
  int64_t SteadyMilliseconds() override { return mNowMs; }

  std::vector<std::string> mOpened;
  std::vector<std::string> mLog;
  std::vector<std::string> mPasteboard;
  std::vector<std::string> mDirectories;
  int mUuids = 0;
  bool mFailDirectories = false;
  // The clock stands still until a test changes it: adding 5000 lets five seconds pass at once.
  int64_t mNowMs = 100000;
};

class FakeOverlayViews final : public IMacOverlayViews
{
public:
  void SetOverlayHidden(bool hidden) override { mOverlayHidden = hidden; }
  void SetSpinnerRunning(bool running) override { mSpinnerRunning = running; }
  void SetSpinnerHidden(bool hidden) override { mSpinnerHidden = hidden; }
  void SetTitle(const std::string& text) override { mTitle = text; }
  void SetMessage(const std::string& text) override { mMessage = text; }
  void SetMessageHidden(bool hidden) override { mMessageHidden = hidden; }
  void SetDebugText(const std::string& text) override { mDebugText = text; }
  void SetDebugHidden(bool hidden) override { mDebugHidden = hidden; }
  void SetButtonHidden(bool hidden) override { mButtonHidden = hidden; }
  void SetFrames(const MacRect& overlay, const MacRect& spinner, const MacRect& title, const MacRect& message,
                 const MacRect& debugScroll, const MacRect& debugText, const MacRect& button) override
  {
    // Filled by position. The seven arguments share one type, so a swapped pair would still
    // compile; keep them in the order of the layout's members.
    mLayout = {overlay, spinner, title, message, debugScroll, debugText, button};
  }

  // Starts with everything hidden and the spinner at rest, so a visible part proves that a setter
  // was called.
  bool mOverlayHidden = true;
  bool mSpinnerRunning = false;
  bool mSpinnerHidden = true;
  std::string mTitle;
  std::string mMessage;
  bool mMessageHidden = true;
  std::string mDebugText;
  bool mDebugHidden = true;
  bool mButtonHidden = true;
  OverlayLayout mLayout;
};

// The root view's NSView.
class FakeRootSurface final : public IMacRootViewSurface
{
public:
  explicit FakeRootSurface(FakeWebKit& webKit) : mWebKit(webKit) {}

  void* Handle() override { return this; }
  // The frame's size at origin zero: a frame of {10, 20, 800, 656} has the bounds {0, 0, 800,
  // 656}.
  MacRect Bounds() const override { return {0.0, 0.0, mFrame.mWidth, mFrame.mHeight}; }
  void SetFrame(const MacRect& frame) override { mFrame = frame; }
  // Only ever appended to, so a handle stays in the list after its view is gone; compare it, but
  // do not follow it.
  void AddSubview(void* view) override { mSubviews.push_back(view); }
  void AddToParent(void* parent) override { mParent = parent; }
  // mDetached also counts calls made without a parent, unlike the root view's mRemovedFromHost.
  void DetachFromSuperview() { mParent = nullptr; ++mDetached; }
  // Having a parent stands for being in a window.
  bool IsInWindow() const override { return mParent != nullptr; }
  MacRect FirstSubviewFrame() const override;
  std::unique_ptr<IMacOverlayViews> BuildOverlayViews() override;
  void LayOutNow() override { ++mLayouts; }

  MacRect mFrame;
  void* mParent = nullptr;
  std::vector<void*> mSubviews;
  int mDetached = 0;
  int mLayouts = 0;
  int mOverlaysBuilt = 0;
  FakeOverlayViews* mOverlay = nullptr;
  FakeWebKit& mWebKit;
};

// The root view: the surface and its core, glued as the Objective-C class
// glues them.
class FakeRootView final : public IMacRootView
{
public:
  FakeRootView(MacEditorDelegate& delegate, FakeWebKit& webKit, IMacTimers& timers, IMacWorkspace& workspace,
               std::shared_ptr<bool> alive);

  void* Handle() override { return mSurface.Handle(); }
  void AddToParent(void* parent) override { mSurface.AddToParent(parent); }
  void SetFrame(const MacRect& frame) override { mSurface.SetFrame(frame); }
  // The core hears of the removal first, while the parent is still set and IsInWindow is still
  // true. The counter has to be checked before detaching clears the parent; a second removal
  // therefore adds nothing to it.
  void RemoveFromSuperview() override
  {
    mCore.WillRemoveFromSuperview();
    if (mSurface.mParent && mRemovedFromHost)
      ++*mRemovedFromHost;
    mSurface.DetachFromSuperview();
  }
  void UpdateNativeLoadingState(int64_t state, int64_t timeoutMs, const char* details) override
  {
    mCore.UpdateNativeLoadingState(state, timeoutMs, details);
  }

  // Must stay declared before mCore, which is constructed with a reference to it and is destroyed
  // first.
  FakeRootSurface mSurface;
  EditorRootView mCore;
  // Held only for its lifetime: FakeViews watches it through mCurrentAlive.
  std::shared_ptr<bool> mAlive;
  // Counts the root views taken out of a host's view.
  int* mRemovedFromHost = nullptr;
};

class FakeViews final : public IMacViews
{
public:
  FakeViews(FakeWebKit& webKit, IMacTimers& timers, IMacWorkspace& workspace)
    : mWebKit(webKit), mTimers(timers), mWorkspace(workspace)
  {
  }
  std::unique_ptr<IMacRootView> CreateRootView(MacEditorDelegate& delegate) override;

  // The root view made last, owned by whoever asked for it; it dangles once mCurrentAlive has
  // expired.
  FakeRootView* mCurrent = nullptr;
  std::weak_ptr<bool> mCurrentAlive;
  int mCreated = 0;
  // Summed over all root views made here; each gets a pointer to this counter, so this object must
  // outlive them.
  int mRemovedFromHost = 0;

private:
  FakeWebKit& mWebKit;
  IMacTimers& mTimers;
  IMacWorkspace& mWorkspace;
};

// A context menu of identifiers.
class FakeMenu final : public IMacMenu
{
public:
  explicit FakeMenu(std::vector<std::string> items) : mItems(std::move(items)) {}
  int ItemCount() const override { return static_cast<int>(mItems.size()); }
  // Throws for an index outside the menu; a negative one turns into a huge size_t and throws too.
  std::string ItemIdentifier(int index) const override { return mItems.at(static_cast<size_t>(index)); }
  // Unlike ItemIdentifier this does not check the index, which must be from 0 to ItemCount() - 1.
  // Later items move down: after removing 1 of three, the former item 2 is item 1, so a loop that
  // removes while walking must allow for it.
  void RemoveItem(int index) override { mItems.erase(mItems.begin() + index); }

  std::vector<std::string> mItems;
};

} // namespace ostrilon::mac::testing
