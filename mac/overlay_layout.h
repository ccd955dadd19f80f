#pragma once

#include "mac/mac_platform.h"

#include <cstdint>

namespace ostrilon::mac {

// NativeLoadingState: what the loading overlay shows.
inline constexpr int64_t kNativeLoadingReady = 0;
inline constexpr int64_t kNativeLoadingActive = 1;
inline constexpr int64_t kNativeLoadingFailed = 2;
inline constexpr int64_t kNativeLoadingKeep = 3;

inline constexpr int kNativeLoadingTimeoutMs = 5000;
// The shortest readiness timeout the overlay accepts.
inline constexpr int64_t kMinimumLoadingTimeoutMs = 100;

// Frames of the overlay's views in the root view's coordinates (origin at the
// lower left). Views hidden in a state keep a zero frame.
struct OverlayLayout
{
  MacRect mOverlay;
  MacRect mSpinner;
  MacRect mTitle;
  MacRect mMessage;
  MacRect mDebugScroll;
  MacRect mDebugText; // inside the debug scroll view
  MacRect mButton;
};

// The width of the overlay's texts for a root view width: 64 points less than
// the view, at least 300 and at most 680.
double OverlayTextWidth(double viewWidth);

OverlayLayout ComputeOverlayLayout(const MacRect& bounds, int64_t state);

} // namespace ostrilon::mac
