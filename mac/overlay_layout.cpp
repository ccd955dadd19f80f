/*
 * Places the overlay's views from the root view's size and the loading state, centring them across
 * its width.
 */
#include "mac/overlay_layout.h"

#include <algorithm>

namespace ostrilon::mac {

double OverlayTextWidth(double viewWidth)
{
  return std::min(680.0, std::max(300.0, viewWidth - 64.0));
}

OverlayLayout ComputeOverlayLayout(const MacRect& bounds, int64_t state)
{
  const double width = bounds.mWidth;
  const double height = bounds.mHeight;
  const double cx = width / 2.0;
  const double cy = height / 2.0;
  const double w = OverlayTextWidth(width);

  OverlayLayout layout;
  layout.mOverlay = bounds;
  // Every other state, not just the failed one, gets the layout with message, debug text and
  // button.
  if (state == kNativeLoadingActive)
  {
    layout.mSpinner = {cx - 12.0, cy + 8.0, 24.0, 24.0};
    layout.mTitle = {cx - w / 2.0, cy - 32.0, w, 26.0};
    return layout;
  }
  // Height 400 gives 170, so the scroll view ends at 242, 32 below the message; under 320 the
  // minimum of 90 holds.
  const double debugHeight = std::max(90.0, height - 230.0);
  layout.mTitle = {cx - w / 2.0, height - 78.0, w, 28.0};
  layout.mMessage = {cx - w / 2.0, height - 126.0, w, 42.0};
  layout.mDebugScroll = {cx - w / 2.0, 72.0, w, debugHeight};
  layout.mDebugText = {0.0, 0.0, w - 20.0, debugHeight};
  layout.mButton = {cx - 70.0, 28.0, 140.0, 32.0};
  return layout;
}

} // namespace ostrilon::mac
