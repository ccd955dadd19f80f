#pragma once

#include "mac/mac_platform.h"
#include "mac/overlay_layout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ostrilon::mac {

class MacEditorDelegate;

// The editor's root view: the view at the editor size that the delegate puts
// into the host's view, holding the web view, and the native loading overlay
// it can carry over the web view (only while the delegate's overlay switch is
// on). Main thread only.
class EditorRootView
{
public:
  EditorRootView(MacEditorDelegate& delegate, IMacRootViewSurface& surface, IMacTimers& timers,
                 IMacWorkspace& workspace);
  // Cancels a running readiness timer.
  ~EditorRootView();

  EditorRootView(const EditorRootView&) = delete;
  EditorRootView& operator=(const EditorRootView&) = delete;

  // The initialiser's work: the editor-sized frame, the delegate's web view
  // inside, and the overlay when the switch is on.
  void Open();
  // The view is about to leave its superview: the overlay goes back to ready.
  void WillRemoveFromSuperview();
  void EnsureLoadingOverlay();
  void Layout();
  void CancelLoadingTimer();
  void UpdateNativeLoadingState(int64_t state, int64_t timeoutMs, const char* details);
  void LoadTimedOut(IMacTimers::TimerId timer);
  void CopyDebugInfo();

  int64_t LoadingState() const { return mLoadingState; }
  int64_t TimeoutMs() const { return mTimeoutMs; }
  const std::string& LoadingDetails() const { return mLoadingDetails; }

private:
  std::string BuildDebugInfo() const;

  MacEditorDelegate& mDelegate;
  IMacRootViewSurface& mSurface;
  IMacTimers& mTimers;
  IMacWorkspace& mWorkspace;
  std::unique_ptr<IMacOverlayViews> mOverlay;
  IMacTimers::TimerId mLoadingTimer = 0;
  int64_t mLoadingStartedAtMs = 0;
  std::string mLoadingDetails;
  std::optional<std::string> mDebugInfo;
  int64_t mLoadingState = kNativeLoadingReady;
  int64_t mTimeoutMs = kNativeLoadingTimeoutMs;
};

} // namespace ostrilon::mac
