/*
 * Sizes the root surface to the editor, places the delegate's web view in it and drives a loading
 * overlay through ready, active and failed states. A change to active arms a one-shot timer that,
 * unless cancelled first, comes back as a failure through the same update method. Layout picks the
 * visible overlay parts from mLoadingState, so the state is set before Layout runs.
 */
#include "mac/editor_root_view.h"

#include "mac/mac_editor_delegate.h"

#include <cstdio>

namespace ostrilon::mac {

EditorRootView::EditorRootView(MacEditorDelegate& delegate, IMacRootViewSurface& surface, IMacTimers& timers,
                               IMacWorkspace& workspace)
  : mDelegate(delegate)
  , mSurface(surface)
  , mTimers(timers)
  , mWorkspace(workspace)
{
}

EditorRootView::~EditorRootView()
{
  // The timer's callback holds this, so it must not fire after the view is gone.
  CancelLoadingTimer();
}

void EditorRootView::Open()
{
  const float width = static_cast<float>(mDelegate.EditorWidth());
  const float height = static_cast<float>(mDelegate.EditorHeight());
  mSurface.SetFrame(MacRect{0.0, 0.0, width, height});
  if (void* webView = mDelegate.OpenWebView(mSurface.Handle(), 0.0f, 0.0f, width, height, 1.0f))
    mSurface.AddSubview(webView);
  if (mDelegate.NativeOverlayEnabled())
    EnsureLoadingOverlay();
}

void EditorRootView::WillRemoveFromSuperview()
{
  UpdateNativeLoadingState(kNativeLoadingReady, 0, "");
}

void EditorRootView::EnsureLoadingOverlay()
{
  // Built once, and hidden until an active or failed state shows it.
  if (mOverlay)
    return;
  mOverlay = mSurface.BuildOverlayViews();
  mOverlay->SetOverlayHidden(true);
  Layout();
}

void EditorRootView::Layout()
{
  if (!mOverlay)
    return;
  const OverlayLayout layout = ComputeOverlayLayout(mSurface.Bounds(), mLoadingState);
  const bool loading = mLoadingState == kNativeLoadingActive;
  mOverlay->SetSpinnerHidden(!loading);
  mOverlay->SetMessageHidden(loading);
  mOverlay->SetDebugHidden(loading);
  mOverlay->SetButtonHidden(loading);
  mOverlay->SetFrames(layout.mOverlay, layout.mSpinner, layout.mTitle, layout.mMessage, layout.mDebugScroll,
                      layout.mDebugText, layout.mButton);
}

void EditorRootView::CancelLoadingTimer()
{
  if (mLoadingTimer == 0)
    return;
  mTimers.Invalidate(mLoadingTimer);
  mLoadingTimer = 0;
}

void EditorRootView::UpdateNativeLoadingState(int64_t state, int64_t timeoutMs, const char* details)
{
  // Keep leaves the state, timer and texts as they are; details passed with it go unused.
  if (state == kNativeLoadingKeep)
    return;
  if (state == kNativeLoadingReady)
  {
    CancelLoadingTimer();
    mLoadingState = kNativeLoadingReady;
    if (mOverlay)
    {
      mOverlay->SetSpinnerRunning(false);
      mOverlay->SetSpinnerHidden(true);
      mOverlay->SetOverlayHidden(true);
    }
    return;
  }
  EnsureLoadingOverlay();
  CancelLoadingTimer();
  mLoadingState = state;
  mTimeoutMs = timeoutMs > kMinimumLoadingTimeoutMs ? timeoutMs : kMinimumLoadingTimeoutMs;
  mLoadingDetails = details ? details : "";
  mOverlay->SetOverlayHidden(false);
  if (state == kNativeLoadingActive)
  {
    mOverlay->SetTitle("Loading UI\u2026");
    mOverlay->SetMessageHidden(true);
    mOverlay->SetDebugHidden(true);
    mOverlay->SetButtonHidden(true);
    mOverlay->SetSpinnerRunning(true);
    mLoadingStartedAtMs = mWorkspace.SteadyMilliseconds();
    // Milliseconds become seconds here, so a stored 15000 gives 15.0.
    mLoadingTimer = mTimers.ScheduleOneShot(static_cast<double>(mTimeoutMs) / 1000.0,
                                            [this](IMacTimers::TimerId timer) { LoadTimedOut(timer); });
  }
  else
  {
    // Any state other than keep, ready and active ends up here.
    CancelLoadingTimer();
    mOverlay->SetSpinnerRunning(false);
    mOverlay->SetTitle("UI failed to load");
    mOverlay->SetMessage(mLoadingDetails);
    // The report quotes mLoadingDetails, so it is built after they are stored, and it is kept for
    // CopyDebugInfo.
    mDebugInfo = BuildDebugInfo();
    mOverlay->SetDebugText(*mDebugInfo);
  }
  Layout();
  mSurface.LayOutNow();
}

void EditorRootView::LoadTimedOut(IMacTimers::TimerId timer)
{
  // Cancelling zeroes mLoadingTimer and a new start replaces it, so a late call from an older
  // timer matches nothing and cannot fail a newer load.
  if (timer != mLoadingTimer || mLoadingState != kNativeLoadingActive)
    return;
  // A fired one-shot timer needs no invalidation.
  mLoadingTimer = 0;
  char details[160];
  std::snprintf(details, sizeof details, "JavaScript readiness (JSREADY) was not received within %.1f seconds.",
                static_cast<double>(mTimeoutMs) / 1000.0);
  // mTimeoutMs is already raised to the minimum, so passing it back leaves it unchanged.
  UpdateNativeLoadingState(kNativeLoadingFailed, mTimeoutMs, details);
}

void EditorRootView::CopyDebugInfo()
{
  // Empty until the first failure; after that the last report stays available, even once the state
  // returns to ready.
  if (mDebugInfo)
    mWorkspace.SetPasteboardString(*mDebugInfo);
}

std::string EditorRootView::BuildDebugInfo() const
{
  const MacRect webView = mSurface.FirstSubviewFrame();
  char frame[128];
  std::snprintf(frame, sizeof frame, "%.0f x %.0f", webView.mWidth, webView.mHeight);
  return "Reason: " + mLoadingDetails + "\nHost: " + mWorkspace.ProcessName() + " (PID " +
         std::to_string(mWorkspace.ProcessId()) + ")\nmacOS: " + mWorkspace.OperatingSystemVersion() +
         "\nEditor attached to window: " + (mSurface.IsInWindow() ? "yes" : "no") + "\nWebView frame: " + frame +
         "\n" + mDelegate.FormatLoadingDebugText();
}

} // namespace ostrilon::mac
