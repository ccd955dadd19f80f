#include "framework/wrappers/aax/aax_effect_gui.h"

#include "framework/wrappers/aax/iplug_aax.h"

#include <new>

namespace ostrilon {

AAX_IEffectGUI* AAX_CEffectGUI_IPLUG::Create()
{
  return new (std::nothrow) AAX_CEffectGUI_IPLUG();
}

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG()
{
  Detach();
}

AAX_Result AAX_CEffectGUI_IPLUG::QueryInterface(uint32_t id, void** object)
{
  if (!object)
    return AAX_ERROR_NULL_OBJECT;
  if (id != AAX_eInterfaceID_Unknown && id != AAX_eInterfaceID_EffectGUI)
  {
    *object = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
  }
  AddRef();
  *object = static_cast<AAX_IEffectGUI*>(this);
  return AAX_SUCCESS;
}

uint32_t AAX_CEffectGUI_IPLUG::AddRef()
{
  return mReferences.fetch_add(1) + 1;
}

uint32_t AAX_CEffectGUI_IPLUG::Release()
{
  const uint32_t remaining = mReferences.fetch_sub(1) - 1;
  if (remaining == 0)
    delete this; // a host that never took the container away closes the editor here
  return remaining;
}

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IACFUnknown* controller)
{
  if (!controller)
    return AAX_ERROR_NULL_OBJECT;
  try
  {
    // The controller answers the instance's effect parameters; they answer
    // the framework's own interface when they are the framework's.
    void* answer = nullptr;
    if (controller->QueryInterface(AAX_eInterfaceID_EffectParameters, &answer) != AAX_SUCCESS || !answer)
      return AAX_ERROR_INVALID_ARGUMENT;
    auto* parameters = static_cast<AAX_IEffectParameters*>(answer);
    void* own = nullptr;
    const AAX_Result asked = parameters->QueryInterface(IPlugAAX::kInterfaceID, &own);
    parameters->Release();
    if (asked != AAX_SUCCESS || !own)
      return AAX_ERROR_INVALID_ARGUMENT;
    auto* plugin = static_cast<IPlugAAX*>(own);
    if (mPlugin)
    {
      // Attached already: the reference just taken goes back.
      const AAX_Result result = mPlugin == plugin ? AAX_SUCCESS : AAX_ERROR_INVALID_ARGUMENT;
      static_cast<AAX_IEffectParameters*>(plugin)->Release();
      return result;
    }
    mPlugin = plugin;
    return AAX_SUCCESS;
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

AAX_Result AAX_CEffectGUI_IPLUG::Uninitialize()
{
  Detach();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::SetViewContainer(AAX_IViewContainer* container)
{
  if (!mPlugin)
    return AAX_ERROR_NOT_INITIALIZED;
  if (container && container == mContainer)
    return AAX_SUCCESS;
  // Handed another container: the editor moves there.
  CloseEditor();
  if (!container)
    return AAX_SUCCESS;
  try
  {
    if (container->GetType() != kNativeViewType)
      return AAX_ERROR_INVALID_ARGUMENT;
    void* parent = container->GetPtr();
    if (!parent)
      return AAX_ERROR_INVALID_ARGUMENT;
    // The container is the GUI's before the editor opens: the first opening
    // already asks it for the editor's scaled size.
    mContainer = container;
    if (mPlugin->OpenEditorInGui(*this, parent))
      return AAX_SUCCESS;
    mContainer = nullptr;
    return AAX_ERROR_INVALID_ARGUMENT;
  }
  catch (...)
  {
    CloseEditor();
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(AAX_Point* size) const
{
  if (!size)
    return AAX_ERROR_NULL_OBJECT;
  if (!mPlugin)
    return AAX_ERROR_NOT_INITIALIZED;
  size->vert = static_cast<float>(mPlugin->GetEditorHeight());
  size->horz = static_cast<float>(mPlugin->GetEditorWidth());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup()
{
  if (mPlugin)
    mPlugin->WakeEditorTimer();
  return AAX_SUCCESS;
}

bool AAX_CEffectGUI_IPLUG::ResizeView(int width, int height)
{
  if (!mContainer)
    return false;
  AAX_Point size{static_cast<float>(height), static_cast<float>(width)};
  return mContainer->SetViewSize(size) == AAX_SUCCESS;
}

void AAX_CEffectGUI_IPLUG::CloseEditor() noexcept
{
  if (mContainer && mPlugin)
    mPlugin->CloseEditorOfGui(*this);
  mContainer = nullptr;
}

void AAX_CEffectGUI_IPLUG::Detach() noexcept
{
  // A container still set is taken away first, as the host's null would.
  CloseEditor();
  if (IPlugAAX* plugin = mPlugin)
  {
    mPlugin = nullptr;
    // May be the plug-in's last reference, when the host let go of it first.
    static_cast<AAX_IEffectParameters*>(plugin)->Release();
  }
}

} // namespace ostrilon
