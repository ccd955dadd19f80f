#pragma once

#include "interfaces/aax/aax_interfaces.h"

#include <atomic>
#include <string>

namespace ostrilon {

// The effect-parameters object a host holds for each instance: reference
// counted, freed with its last reference. Counts the objects alive in the
// module, so the module can tell its host whether it may be unloaded.
class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
  AAX_CEffectParameters();
  ~AAX_CEffectParameters() override;

  AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
  AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

  // Answers the unknown and the effect-parameters interfaces with itself.
  AAX_Result QueryInterface(uint32_t id, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  static int LiveObjects();

protected:
  // Runs once, before the last reference frees the object.
  virtual void BeforeFinalRelease() {}

private:
  std::atomic<uint32_t> mReferences{1};
};

// The framework's effect parameters: parameters are identified by their index
// as decimal text ("0" is the first).
class AAX_CIPlugParameters : public AAX_CEffectParameters
{
public:
  static std::string ParamIdFromIndex(int index) { return std::to_string(index); }
  // The index an identifier names, or -1 when it names none of count parameters.
  static int ParamIndexFromId(AAX_CParamID id, int count);
};

} // namespace ostrilon
