/*
 * Implements the fakes that hand out objects or run delayed callbacks. Each factory gives
 * ownership to its caller and keeps a bare pointer for the tests, with a weak pointer beside it
 * where the end of the object's life matters. Script evaluations and timers are stored until a
 * test finishes or fires them, and are taken out of their list before their callback runs.
 */
#include "fake_mac_platform.h"

namespace ostrilon::mac::testing {

// Needs at least one unfinished evaluation, since front() on an empty vector is undefined. The
// entry is moved out and erased first, so the callback may start another evaluation or even drop
// this view: no member is touched after it. An evaluation without a callback is just removed.
void FakeWebView::FinishEvaluation(const ScriptOutcome& outcome)
{
  Evaluation evaluation = std::move(mUnfinished.front());
  mUnfinished.erase(mUnfinished.begin());
  if (evaluation.mDone)
    evaluation.mDone(outcome);
}

namespace {

// A web view whose life the web kit can watch.
class WatchedWebView final : public IMacWebView
{
public:
  WatchedWebView(std::unique_ptr<FakeWebView> view, std::shared_ptr<bool> alive)
    : mView(std::move(view)), mAlive(std::move(alive))
  {
  }
  // Gives the inner view's address, not the wrapper's; FirstSubviewFrame relies on this when it
  // compares a subview with mCurrent.
  void* Handle() override { return mView->Handle(); }
  void LoadHtmlString(const std::string& html) override { mView->LoadHtmlString(html); }
  void EvaluateScript(const std::string& script, std::function<void(const ScriptOutcome&)> done) override
  {
    mView->EvaluateScript(script, std::move(done));
  }
  void SetFrame(const MacRect& frame) override { mView->SetFrame(frame); }
  void SetPageZoom(double zoom) override { mView->SetPageZoom(zoom); }
  void DetachDelegates() override { mView->DetachDelegates(); }
  void StopLoading() override { mView->StopLoading(); }
  void RemoveScriptMessageHandler(const std::string& name) override { mView->RemoveScriptMessageHandler(name); }
  void RemoveFromSuperview() override { mView->RemoveFromSuperview(); }

private:
  std::unique_ptr<FakeWebView> mView;
  // The only strong reference once CreateWebView has returned, so the kit's mViewAlive expires
  // with this wrapper. Declared last, it is destroyed before the view it watches.
  std::shared_ptr<bool> mAlive;
};

} // namespace

MacWebViewParts FakeWebKit::CreateWebView(const MacRect& frame, const WebViewConfigurationPlan& plan,
                                          MacWebViewHost& owner)
{
  ++mCreated;
  mPlans.push_back(plan);
  mCreationFrames.push_back(frame);
  mOwner = &owner;
  auto view = std::make_unique<FakeWebView>();
  // Must be set before the view is handed out: the teardown calls write through this pointer
  // unchecked.
  view->mCalls = &mViewCalls;
  mCurrent = view.get();
  auto alive = std::make_shared<bool>(true);
  mViewAlive = alive;
  MacWebViewParts parts;
  parts.mView = std::make_unique<WatchedWebView>(std::move(view), std::move(alive));
  // Only the lifetimes of these four count, so plain integers will do. The kit keeps weak pointers
  // to them, and they expire when the receiver of the parts lets go.
  parts.mConfiguration = std::make_shared<int>(1);
  parts.mMessageHandler = std::make_shared<int>(2);
  parts.mNavigationDelegate = std::make_shared<int>(3);
  parts.mUiDelegate = std::make_shared<int>(4);
  mConfiguration = parts.mConfiguration;
  mMessageHandler = parts.mMessageHandler;
  mNavigationDelegate = parts.mNavigationDelegate;
  mUiDelegate = parts.mUiDelegate;
  return parts;
}

IMacTimers::TimerId FakeTimers::ScheduleOneShot(double seconds, std::function<void(TimerId)> fired)
{
  const TimerId id = ++mLast;
  // Copied here and moved on the next line; the other way round, the timer would hold an empty
  // callback.
  mTimers[id] = {seconds, fired};
  mEverScheduled[id] = std::move(fired);
  return id;
}

// Erases the timer before calling it, so the callback may schedule or invalidate timers freely,
// and a second Fire of the same id returns false.
bool FakeTimers::Fire(TimerId timer)
{
  const auto found = mTimers.find(timer);
  if (found == mTimers.end())
    return false;
  auto fired = std::move(found->second.second);
  mTimers.erase(found);
  fired(timer);
  return true;
}

MacRect FakeRootSurface::FirstSubviewFrame() const
{
  // A web view that was torn down has left the view.
  if (mSubviews.empty() || mWebKit.mViewAlive.expired() || mSubviews.front() != mWebKit.mCurrent)
    return {};
  // Reached only after the checks above: mCurrent may dangle, and subviews are never taken off the
  // list, so the life check has to come before the pointer is followed.
  return mWebKit.mCurrent->mFrame;
}

std::unique_ptr<IMacOverlayViews> FakeRootSurface::BuildOverlayViews()
{
  ++mOverlaysBuilt;
  auto overlay = std::make_unique<FakeOverlayViews>();
  mOverlay = overlay.get();
  return overlay;
}

FakeRootView::FakeRootView(MacEditorDelegate& delegate, FakeWebKit& webKit, IMacTimers& timers,
                           IMacWorkspace& workspace, std::shared_ptr<bool> alive)
  : mSurface(webKit)
  , mCore(delegate, mSurface, timers, workspace)
  , mAlive(std::move(alive))
{
  // Runs before CreateRootView sets mCurrent and mRemovedFromHost, so during Open the fake views
  // still point to the previous root view, or to none.
  mCore.Open();
}

std::unique_ptr<IMacRootView> FakeViews::CreateRootView(MacEditorDelegate& delegate)
{
  ++mCreated;
  auto alive = std::make_shared<bool>(true);
  mCurrentAlive = alive;
  auto view = std::make_unique<FakeRootView>(delegate, mWebKit, mTimers, mWorkspace, std::move(alive));
  view->mRemovedFromHost = &mRemovedFromHost;
  mCurrent = view.get();
  return view;
}

} // namespace ostrilon::mac::testing
