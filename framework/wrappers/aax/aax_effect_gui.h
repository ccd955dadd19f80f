#pragma once

#include "interfaces/aax/aax_interfaces.h"

#include <atomic>

namespace ostrilon {

class IPlugAAX;

// The framework's AAX editor object. Initialised with the host's controller
// of an instance, it asks the controller for the instance's effect parameters
// and holds that reference until it is uninitialised, so the plug-in outlives
// the editor shown in the host's view whatever order the host lets go in. A
// view container opens the plug-in's editor in the container's native window
// at the editor's size; taking the container away, uninitialising or
// releasing the GUI closes it. The editor's own size changes go to the
// container. Every operation answers with an AAX result; none lets an
// exception out.
//
// The host's wake-up of the GUI comes on its main thread, the instance's UI
// thread: it wakes the instance's editor timer, which ticks at most once a
// period by its clock whoever wakes it (IPlugAAX).
class AAX_CEffectGUI_IPLUG final : public AAX_IEffectGUI
{
public:
  // The GUI creation procedure an effect registers. Null when the object could not be made.
  static AAX_IEffectGUI* Create();

  // Answers the unknown and the GUI interfaces with itself.
  AAX_Result QueryInterface(uint32_t id, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  // AAX_ERROR_NULL_OBJECT without a controller; AAX_ERROR_INVALID_ARGUMENT
  // when the controller answers no effect parameters of the framework's own,
  // or when the GUI is attached to another instance already (once attached,
  // the same instance again is a success).
  AAX_Result Initialize(AAX_IACFUnknown* controller) override;
  AAX_Result Uninitialize() override;
  // AAX_ERROR_NOT_INITIALIZED before Initialize; AAX_ERROR_INVALID_ARGUMENT for
  // a container without a native view of this platform's kind, or when another
  // GUI of the instance has the editor open. A container that is refused is not
  // kept, and an editor open in an earlier container closes first.
  AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
  // The editor's size as the plug-in records it: its default until the first
  // opening scales it for the screen, then whatever the editor last asked for.
  AAX_Result GetViewSize(AAX_Point* size) const override;
  AAX_Result TimerWakeup() override;

  // Asks the host, through the container, to make the view width × height;
  // false without a container or when the host refused.
  bool ResizeView(int width, int height);

  // The native view kind the editor can open in here.
  static constexpr AAX_EViewContainer_Type kNativeViewType =
#if defined(__APPLE__)
    AAX_eViewContainer_Type_NSView;
#else
    // No AAX host exists outside Windows and macOS: the builds elsewhere (the
    // tests') carry their window handle as Windows does.
    AAX_eViewContainer_Type_HWND;
#endif

private:
  AAX_CEffectGUI_IPLUG() = default;
  ~AAX_CEffectGUI_IPLUG() override;

  // Closes an editor open in the container and forgets the container.
  void CloseEditor() noexcept;
  // Closes the editor and lets go of the plug-in.
  void Detach() noexcept;

  std::atomic<uint32_t> mReferences{1};
  IPlugAAX* mPlugin = nullptr;
  AAX_IViewContainer* mContainer = nullptr;
};

} // namespace ostrilon
