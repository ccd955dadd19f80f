#pragma once

#include "interfaces/vst3/edit_controller.h"
#include "interfaces/vst3/owned.h"
#include "interfaces/vst3/plug_view.h"

namespace ostrilon {

class IPlugVST3;

// An editor view the VST 3 wrapper gives the host: attaching it opens the
// editor in the host's window, removing it closes the editor, its key events
// and size changes go to the editor delegate, and the host's frame around it
// takes the editor's own size changes. A view keeps its plug-in alive for as
// long as the host holds the view, so every view stays safe to use and to
// release in any order after the host let go of the plug-in itself. The
// plug-in shows one editor: only one view at a time has it open.
class IPlugVST3View final : public vst3::IPlugView
{
public:
  explicit IPlugVST3View(IPlugVST3& plugin);

  vst3::tresult OSTRILON_VST3_CALL queryInterface(const vst3::TUID iid, void** obj) override;
  uint32_t OSTRILON_VST3_CALL addRef() override;
  uint32_t OSTRILON_VST3_CALL release() override;

  vst3::tresult OSTRILON_VST3_CALL isPlatformTypeSupported(vst3::FIDString type) override;
  // kResultFalse when the editor could not be opened, or another view of the
  // plug-in has it open.
  vst3::tresult OSTRILON_VST3_CALL attached(void* parent, vst3::FIDString type) override;
  vst3::tresult OSTRILON_VST3_CALL removed() override;
  vst3::tresult OSTRILON_VST3_CALL onWheel(float distance) override;
  vst3::tresult OSTRILON_VST3_CALL onKeyDown(vst3::char16 key, int16_t keyCode, int16_t modifiers) override;
  vst3::tresult OSTRILON_VST3_CALL onKeyUp(vst3::char16 key, int16_t keyCode, int16_t modifiers) override;
  vst3::tresult OSTRILON_VST3_CALL getSize(vst3::ViewRect* size) override;
  // A rectangle whose width or height is negative or beyond 32 bits is refused.
  vst3::tresult OSTRILON_VST3_CALL onSize(vst3::ViewRect* newSize) override;
  vst3::tresult OSTRILON_VST3_CALL onFocus(vst3::TBool state) override;
  // The frame is kept (with a reference) until the next setFrame; on Linux it
  // may also offer the host's run loop.
  vst3::tresult OSTRILON_VST3_CALL setFrame(vst3::IPlugFrame* frame) override;
  // Only when the plug-in lets the host resize its editor.
  vst3::tresult OSTRILON_VST3_CALL canResize() override;
  // Moves the rectangle's size into the editor's limits, keeping its corner.
  vst3::tresult OSTRILON_VST3_CALL checkSizeConstraint(vst3::ViewRect* rect) override;

  // Asks the host's frame for a new size; false without a frame or when refused.
  bool ResizeView(int width, int height);

private:
  ~IPlugVST3View();

  // Declared first, so it is let go last: the plug-in may go with it.
  vst3::Owned<vst3::IEditController> mKeepsPluginAlive;
  IPlugVST3& mPlugin;
  vst3::ReferenceCount mReferences;
  vst3::Owned<vst3::IPlugFrame> mFrame;
  bool mAttached = false;
};

} // namespace ostrilon
