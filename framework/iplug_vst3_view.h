#pragma once

#include "framework/vst3/plug_view.h"

#include <atomic>

namespace ostrilon {

class WebViewEditorDelegate;

// The editor view the VST 3 wrapper gives the host: attaching it opens the
// editor in the host's window, removing it closes the editor, its key events
// and size changes go to the editor delegate, and the host's frame around it
// takes the editor's own size changes. Reference-counted; the last release
// destroys it and tells its owner.
class IPlugVST3View final : public vst3::IPlugView
{
public:
  // onDestroyed runs when the view goes away (its owner forgets it then).
  IPlugVST3View(WebViewEditorDelegate& editor, void (*onDestroyed)(void* owner, IPlugVST3View* view), void* owner);

  vst3::tresult OSTRILON_VST3_CALL queryInterface(const vst3::TUID iid, void** obj) override;
  uint32_t OSTRILON_VST3_CALL addRef() override;
  uint32_t OSTRILON_VST3_CALL release() override;

  vst3::tresult OSTRILON_VST3_CALL isPlatformTypeSupported(vst3::FIDString type) override;
  vst3::tresult OSTRILON_VST3_CALL attached(void* parent, vst3::FIDString type) override;
  vst3::tresult OSTRILON_VST3_CALL removed() override;
  vst3::tresult OSTRILON_VST3_CALL onWheel(float distance) override;
  vst3::tresult OSTRILON_VST3_CALL onKeyDown(vst3::char16 key, int16_t keyCode, int16_t modifiers) override;
  vst3::tresult OSTRILON_VST3_CALL onKeyUp(vst3::char16 key, int16_t keyCode, int16_t modifiers) override;
  vst3::tresult OSTRILON_VST3_CALL getSize(vst3::ViewRect* size) override;
  vst3::tresult OSTRILON_VST3_CALL onSize(vst3::ViewRect* newSize) override;
  vst3::tresult OSTRILON_VST3_CALL onFocus(vst3::TBool state) override;
  vst3::tresult OSTRILON_VST3_CALL setFrame(vst3::IPlugFrame* frame) override;
  vst3::tresult OSTRILON_VST3_CALL canResize() override;
  vst3::tresult OSTRILON_VST3_CALL checkSizeConstraint(vst3::ViewRect* rect) override;

  // Asks the host's frame for a new size; false without a frame or when refused.
  bool ResizeView(int width, int height);
  // The plug-in goes away before the host released the view: the view then
  // does nothing more.
  void Orphan();

private:
  ~IPlugVST3View() = default;

  WebViewEditorDelegate* mEditor;
  void (*mOnDestroyed)(void*, IPlugVST3View*);
  void* mOwner;
  std::atomic<uint32_t> mReferences{1};
  vst3::IPlugFrame* mFrame = nullptr;
  bool mAttached = false;
};

} // namespace ostrilon
