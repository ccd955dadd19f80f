#pragma once

#include "interfaces/aax/aax_interfaces.h"

#include <atomic>

namespace ostrilon {

class IPlugAAX;

// The framework's AAX editor object: attached to an instance's effect
// parameters, it offers the plug-in's editor at the plug-in's editor size.
class AAX_CEffectGUI_IPLUG final : public AAX_IEffectGUI
{
public:
  // The GUI creation procedure an effect registers. Null when the object could not be made.
  static AAX_IEffectGUI* Create();

  uint32_t AddRef() override;
  uint32_t Release() override;
  // Only the framework's own effect parameters can be attached.
  AAX_Result Initialize(AAX_IEffectParameters* parameters) override;
  AAX_Result GetViewSize(int32_t* width, int32_t* height) const override;

private:
  AAX_CEffectGUI_IPLUG() = default;
  ~AAX_CEffectGUI_IPLUG() override = default;

  std::atomic<uint32_t> mReferences{1};
  IPlugAAX* mPlugin = nullptr;
};

} // namespace ostrilon
