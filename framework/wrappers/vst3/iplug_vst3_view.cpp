/*
 * Connects the host's calls on an editor window to the plug-in's one editor. attached opens the
 * editor in the host's parent window, and mAttached remembers that this view has it, so removed
 * closes only what this view opened. Sizes run both ways: the host's come in through
 * checkSizeConstraint and onSize, the plug-in's go out through ResizeView and the frame that
 * setFrame stored. Opening, closing and resizing run inside AtVst3Boundary, which turns an
 * exception into a result code.
 */
#include "framework/wrappers/vst3/iplug_vst3_view.h"

#include "framework/wrappers/vst3/iplug_vst3.h"
#include "framework/wrappers/vst3/vst3_boundary.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace ostrilon {

using namespace vst3;

namespace {

// A side of a rectangle, or -1 when it is negative or no 32-bit number holds it.
int64_t Extent(int32_t from, int32_t to)
{
  // The difference is taken in 64 bits because two 32-bit sides can lie further apart than 32 bits
  // hold: from -10 to 790 gives 800, from INT32_MIN to INT32_MAX gives -1.
  const int64_t extent = int64_t{to} - int64_t{from};
  return extent >= 0 && extent <= INT32_MAX ? extent : -1;
}

// A size held to [low, high]; a limit of 0 or less is no limit.
int64_t WithinLimits(int64_t size, int low, int high)
{
  // The upper limit is applied last, so it wins if the limits cross: size 100 with low 300 and
  // high 200 gives 200.
  size = std::max<int64_t>(size, std::max(low, 0));
  return high > 0 ? std::min<int64_t>(size, high) : size;
}

// The far side of a rectangle of the given extent from its near side, moving
// the near side back where the far one would not fit in 32 bits.
void PlaceSide(int32_t& nearSide, int32_t& farSide, int64_t extent)
{
  // With nearSide at INT32_MAX - 10 and an extent of 100, nearSide moves back to INT32_MAX - 100
  // and farSide lands on INT32_MAX. The extent must lie in 0..INT32_MAX.
  nearSide = static_cast<int32_t>(std::min<int64_t>(nearSide, INT32_MAX - extent));
  farSide = static_cast<int32_t>(nearSide + extent);
}

} // namespace

IPlugVST3View::IPlugVST3View(IPlugVST3& plugin)
  : mKeepsPluginAlive(Owned<IEditController>::Share(&plugin))
  , mPlugin(plugin)
{
}

IPlugVST3View::~IPlugVST3View()
{
  // The host let go of the view: an editor open in it closes, a run loop its
  // frame gave goes, and the plug-in forgets it.
  mPlugin.ForgetView(*this);
}

tresult IPlugVST3View::queryInterface(const TUID _iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (SameUid(_iid, FUnknown::iid) || SameUid(_iid, IPlugView::iid))
  {
    addRef();
    *obj = static_cast<IPlugView*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32_t IPlugVST3View::addRef()
{
  return mReferences.AddRef();
}

uint32_t IPlugVST3View::release()
{
  // The count is kept in a local because the object no longer exists once it reaches 0.
  const uint32_t left = mReferences.Release();
  if (left == 0)
  {
    AtVst3Boundary<int>("release", 0, [&] {
      delete this;
      return 0;
    });
  }
  return left;
}

tresult IPlugVST3View::isPlatformTypeSupported(FIDString type)
{
  if (!type)
    return kInvalidArgument;
#if defined(_WIN32)
  return std::strcmp(type, kPlatformTypeHWND) == 0 ? kResultTrue : kResultFalse;
#elif defined(__APPLE__)
  return std::strcmp(type, kPlatformTypeNSView) == 0 ? kResultTrue : kResultFalse;
#else
  return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
#endif
}

tresult IPlugVST3View::attached(void* parent, FIDString type)
{
  return AtVst3Boundary("attached", kInternalError, [&] {
    // A null type also ends here, since isPlatformTypeSupported answers it with kInvalidArgument
    // rather than kResultTrue.
    if (!parent || isPlatformTypeSupported(type) != kResultTrue)
      return kResultFalse;
    // Attached again (to another window): the editor moves there.
    if (mAttached)
      mPlugin.CloseEditorOfView(*this);
    // A failed open leaves mAttached false, so a later removed does not ask the plug-in to close
    // anything.
    mAttached = mPlugin.OpenEditorInView(*this, parent);
    return mAttached ? kResultOk : kResultFalse;
  });
}

tresult IPlugVST3View::removed()
{
  return AtVst3Boundary("removed", kInternalError, [&] {
    if (mAttached)
      mPlugin.CloseEditorOfView(*this);
    mAttached = false;
    return kResultOk;
  });
}

tresult IPlugVST3View::onWheel(float distance)
{
  (void)distance;
  return kResultFalse;
}

tresult IPlugVST3View::onKeyDown(char16 key, int16_t keyCode, int16_t modifiers)
{
  // If the handler throws, the host is told the key was not used.
  return AtVst3Boundary("onKeyDown", kResultFalse, [&] { return mPlugin.ViewKeyDown(key, keyCode, modifiers); });
}

tresult IPlugVST3View::onKeyUp(char16 key, int16_t keyCode, int16_t modifiers)
{
  return AtVst3Boundary("onKeyUp", kResultFalse, [&] { return mPlugin.ViewKeyUp(key, keyCode, modifiers); });
}

tresult IPlugVST3View::getSize(ViewRect* size)
{
  if (!size)
    return kInvalidArgument;
  *size = {0, 0, mPlugin.GetEditorWidth(), mPlugin.GetEditorHeight()};
  return kResultOk;
}

tresult IPlugVST3View::onSize(ViewRect* newSize)
{
  if (!newSize)
    return kInvalidArgument;
  const int64_t width = Extent(newSize->left, newSize->right);
  const int64_t height = Extent(newSize->top, newSize->bottom);
  if (width < 0 || height < 0)
    return kInvalidArgument;
  return AtVst3Boundary("onSize", kInternalError, [&] {
    // Both extents are already known to lie in 0..INT32_MAX, so the casts lose nothing.
    mPlugin.HandleParentResize(static_cast<int>(width), static_cast<int>(height));
    return kResultOk;
  });
}

tresult IPlugVST3View::onFocus(TBool state)
{
  (void)state;
  return kResultOk;
}

tresult IPlugVST3View::setFrame(IPlugFrame* frame)
{
  return AtVst3Boundary("setFrame", kInternalError, [&] {
    // The new frame is in place before the plug-in hears of it, so a ResizeView made from within
    // ViewFrameChanged reaches the new frame.
    mFrame = Owned<IPlugFrame>::Share(frame);
    mPlugin.ViewFrameChanged(*this, frame);
    return kResultOk;
  });
}

tresult IPlugVST3View::canResize()
{
  return mPlugin.GetConfig().mHostResize ? kResultTrue : kResultFalse;
}

tresult IPlugVST3View::checkSizeConstraint(ViewRect* rect)
{
  if (!rect)
    return kInvalidArgument;
  const PluginConfig& config = mPlugin.GetConfig();
  // An inverted rectangle counts as size 0 and so grows to the minimum: left 500 and right 400
  // with a minimum of 300 give a width of 300.
  const int64_t width =
    WithinLimits(std::max<int64_t>(int64_t{rect->right} - rect->left, 0), config.mMinEditorWidth, config.mMaxEditorWidth);
  const int64_t height = WithinLimits(std::max<int64_t>(int64_t{rect->bottom} - rect->top, 0), config.mMinEditorHeight,
                                      config.mMaxEditorHeight);
  PlaceSide(rect->left, rect->right, std::min<int64_t>(width, INT32_MAX));
  PlaceSide(rect->top, rect->bottom, std::min<int64_t>(height, INT32_MAX));
  return kResultTrue;
}

bool IPlugVST3View::ResizeView(int width, int height)
{
  if (!mFrame)
    return false;
  // Only a size is asked for, so the rectangle starts at 0, 0.
  ViewRect rect{0, 0, width, height};
  return mFrame->resizeView(this, &rect) == kResultTrue;
}

} // namespace ostrilon
