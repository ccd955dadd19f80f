/*
 * Passes a VST 3 host's calls on an editor view to the editor delegate, and the editor's own size
 * requests back to the host's frame. Attaching opens the editor; removing the view or dropping its
 * last reference closes it. mAttached tells whether an open editor is left to close. Once Orphan
 * has set mEditor to null, the calls that need the editor answer with a failure instead of
 * reaching it.
 */
#include "framework/iplug_vst3_view.h"

#include "framework/vst3_boundary.h"
#include "framework/web_view_editor_delegate.h"

#include <cstring>

namespace ostrilon {

using namespace vst3;

IPlugVST3View::IPlugVST3View(WebViewEditorDelegate& editor, void (*onDestroyed)(void*, IPlugVST3View*), void* owner)
  : mEditor(&editor)
  , mOnDestroyed(onDestroyed)
  , mOwner(owner)
{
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
  return ++mReferences;
}

uint32_t IPlugVST3View::release()
{
  const uint32_t left = --mReferences;
  if (left == 0)
  {
    // The editor is closed while the view is still whole, then the owner is told, and only then is
    // the memory freed. After Orphan both steps are skipped.
    if (mAttached)
      removed();
    if (mOnDestroyed)
      mOnDestroyed(mOwner, this);
    delete this;
  }
  // The object may be gone here, so the answer comes from the local copy and not from mReferences.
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
    // A null type is refused here too, since isPlatformTypeSupported answers it with
    // kInvalidArgument.
    if (!mEditor || !parent || isPlatformTypeSupported(type) != kResultTrue)
      return kResultFalse;
    // A second attach without removed in between closes the editor first, so OpenEditor does not
    // run twice in a row.
    if (mAttached)
      mEditor->CloseEditor();
    mEditor->OpenEditor(parent);
    mAttached = true;
    return kResultOk;
  });
}

tresult IPlugVST3View::removed()
{
  return AtVst3Boundary("removed", kInternalError, [&] {
    if (mAttached && mEditor)
      mEditor->CloseEditor();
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
  return AtVst3Boundary("onKeyDown", kResultFalse,
                        [&] { return mEditor ? mEditor->ViewKeyDown(key, keyCode, modifiers) : kResultFalse; });
}

tresult IPlugVST3View::onKeyUp(char16 key, int16_t keyCode, int16_t modifiers)
{
  return AtVst3Boundary("onKeyUp", kResultFalse,
                        [&] { return mEditor ? mEditor->ViewKeyUp(key, keyCode, modifiers) : kResultFalse; });
}

tresult IPlugVST3View::getSize(ViewRect* size)
{
  if (!size || !mEditor)
    return kInvalidArgument;
  *size = {0, 0, mEditor->GetEditorWidth(), mEditor->GetEditorHeight()};
  return kResultOk;
}

tresult IPlugVST3View::onSize(ViewRect* newSize)
{
  if (!newSize || !mEditor)
    return kInvalidArgument;
  return AtVst3Boundary("onSize", kInternalError, [&] {
    mEditor->HandleParentResize(newSize->getWidth(), newSize->getHeight());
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
  // Kept as a bare pointer without a reference; null takes the frame away, and ResizeView then
  // returns false.
  mFrame = frame;
  return kResultOk;
}

tresult IPlugVST3View::canResize()
{
  return kResultTrue;
}

tresult IPlugVST3View::checkSizeConstraint(ViewRect* rect)
{
  return rect ? kResultTrue : kInvalidArgument;
}

bool IPlugVST3View::ResizeView(int width, int height)
{
  if (!mFrame)
    return false;
  ViewRect rect{0, 0, width, height};
  return mFrame->resizeView(this, &rect) == kResultTrue;
}

} // namespace ostrilon

namespace ostrilon {

void IPlugVST3View::Orphan()
{
  mEditor = nullptr;
  // The last release may come long after this; without the callback it no longer touches the
  // owner.
  mOnDestroyed = nullptr;
  mAttached = false;
}

} // namespace ostrilon
