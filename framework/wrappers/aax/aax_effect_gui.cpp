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

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IEffectParameters* parameters)
{
  auto* plugin = dynamic_cast<IPlugAAX*>(parameters);
  if (!plugin)
    return AAX_ERROR_NULL_OBJECT;
  if (mPlugin)
    return mPlugin == plugin ? AAX_SUCCESS : AAX_ERROR_INVALID_ARGUMENT;
  parameters->AddRef();
  mPlugin = plugin;
  return AAX_SUCCESS;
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
  CloseEditor();
  if (IPlugAAX* plugin = mPlugin)
  {
    mPlugin = nullptr;
    // May be the plug-in's last reference, when the host let go of it first.
    static_cast<AAX_IEffectParameters*>(plugin)->Release();
  }
}

} // namespace ostrilon
