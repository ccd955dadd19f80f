/*
 * Opens the host's own context menu for a parameter at a position given in CSS pixels, and does
 * nothing when the host context, a usable position or the host's menu interface is lacking.
 */
#include "interfaces/vst3/context_menu.h"
#include "interfaces/vst3/edit_controller.h"
#include "bridge/web_view_editor_delegate.h"

#include <cmath>

namespace ostrilon {

namespace {

// A device-pixel position, or nothing when it cannot be one.
bool DevicePixel(float cssPixels, float dpr, int32_t& devicePixels)
{
  const float product = cssPixels * dpr;
  // The negated comparison also refuses NaN, whose conversion to an integer would be undefined.
  if (!(std::fabs(product) < 2147483520.0f)) // the largest float below 2^31
    return false;
  // Cuts toward zero: 100.5 at a ratio of 1.5 is 150.75 and gives 150.
  devicePixels = static_cast<int32_t>(product);
  return true;
}

} // namespace

void WebViewEditorDelegate::ShowHostParameterMenu(int index, float x, float y, float dpr)
{
  if (!mHostComponentHandler || !mHostPlugView)
    return;
  int32_t popupX = 0;
  int32_t popupY = 0;
  if (!DevicePixel(x, dpr, popupX) || !DevicePixel(y, dpr, popupY))
    return;
  const vst3::Owned<vst3::IComponentHandler3> handler3 =
    vst3::QueryInterface<vst3::IComponentHandler3>(mHostComponentHandler.Get());
  if (!handler3)
    return;
  const vst3::ParamID id = static_cast<vst3::ParamID>(index);
  // A negative index passes no parameter id, so the converted value in id is not used then.
  const vst3::Owned<vst3::IContextMenu> menu(handler3->createContextMenu(mHostPlugView, index >= 0 ? &id : nullptr));
  if (menu)
    menu->popup(popupX, popupY);
}

} // namespace ostrilon
