#include "framework/wrappers/aax/aax_effect_gui.h"

#include "framework/wrappers/aax/iplug_aax.h"

#include <new>

namespace ostrilon {

AAX_IEffectGUI* AAX_CEffectGUI_IPLUG::Create()
{
  return new (std::nothrow) AAX_CEffectGUI_IPLUG();
}

uint32_t AAX_CEffectGUI_IPLUG::AddRef()
{
  return mReferences.fetch_add(1) + 1;
}

uint32_t AAX_CEffectGUI_IPLUG::Release()
{
  const uint32_t remaining = mReferences.fetch_sub(1) - 1;
  if (remaining == 0)
    delete this;
  return remaining;
}

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IEffectParameters* parameters)
{
  auto* plugin = dynamic_cast<IPlugAAX*>(parameters);
  if (!plugin)
    return AAX_ERROR_NULL_OBJECT;
  mPlugin = plugin;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(int32_t* width, int32_t* height) const
{
  if (!width || !height)
    return AAX_ERROR_NULL_OBJECT;
  if (!mPlugin)
    return AAX_ERROR_NOT_INITIALIZED;
  *width = mPlugin->GetEditorWidth();
  *height = mPlugin->GetEditorHeight();
  return AAX_SUCCESS;
}

} // namespace ostrilon
