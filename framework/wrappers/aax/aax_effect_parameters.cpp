/*
 * Implements the reference counting that host-held instances live by, and the strict reading of
 * parameter identifiers. A new object starts with one reference, owned by its creator, and is
 * deleted in the Release that drops the last one.
 */
#include "framework/wrappers/aax/aax_effect_parameters.h"

namespace ostrilon {

namespace {

std::atomic<int> gLiveObjects{0};

} // namespace

AAX_CEffectParameters::AAX_CEffectParameters()
{
  gLiveObjects.fetch_add(1);
}

AAX_CEffectParameters::~AAX_CEffectParameters()
{
  gLiveObjects.fetch_sub(1);
}

AAX_Result AAX_CEffectParameters::QueryInterface(uint32_t id, void** object)
{
  if (!object)
    return AAX_ERROR_NULL_OBJECT;
  if (id != AAX_eInterfaceID_Unknown && id != AAX_eInterfaceID_EffectParameters)
  {
    *object = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
  }
  AddRef();
  *object = static_cast<AAX_IEffectParameters*>(this);
  return AAX_SUCCESS;
}

uint32_t AAX_CEffectParameters::AddRef()
{
  return mReferences.fetch_add(1) + 1;
}

uint32_t AAX_CEffectParameters::Release()
{
  const uint32_t remaining = mReferences.fetch_sub(1) - 1;
  if (remaining == 0)
  {
    // Called here and not from the destructor, where a virtual call would no longer reach a
    // derived class's override.
    BeforeFinalRelease();
    delete this;
  }
  return remaining;
}

int AAX_CEffectParameters::LiveObjects()
{
  return gLiveObjects.load();
}

int AAX_CIPlugParameters::ParamIndexFromId(AAX_CParamID id, int count)
{
  if (!id || !*id)
    return -1;
  int index = 0;
  for (const char* digit = id; *digit; ++digit)
  {
    // Tested before each digit is added: "07" fails as a leading zero, and a number already at
    // count stops growing. With count 20, "12" gives 12 and "25" gives -1.
    if (*digit < '0' || *digit > '9' || (digit != id && index == 0) || index >= count)
      return -1;
    index = index * 10 + (*digit - '0');
  }
  return index < count ? index : -1;
}

} // namespace ostrilon
