/*
 * Implements interface lookup and lifetime for an object with three interface bases; a successful
 * lookup adds a reference that the caller must release.
 */
#include "framework/single_component_effect.h"

namespace ostrilon {

tresult SingleComponentEffect::QueryInterface(const char* iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  // Each base has its own address within the object, so the cast must match the identifier. The
  // root identifier shares the IComponent pointer, which gives the object one stable identity.
  if (SameIid(iid, kIComponentIid) || SameIid(iid, kFUnknownIid))
    *obj = static_cast<IComponent*>(this);
  else if (SameIid(iid, kIAudioProcessorIid))
    *obj = static_cast<IAudioProcessor*>(this);
  else if (SameIid(iid, kIEditControllerIid))
    *obj = static_cast<IEditController*>(this);
  if (!*obj)
    return kNoInterface;
  AddRef();
  return kResultOk;
}

uint32_t SingleComponentEffect::AddRef()
{
  return mRefCount.fetch_add(1) + 1;
}

uint32_t SingleComponentEffect::Release()
{
  const uint32_t remaining = mRefCount.fetch_sub(1) - 1;
  if (remaining == 0)
  {
    // Called before delete because a virtual call from this class's destructor would no longer
    // reach the derived override.
    BeforeFinalRelease();
    delete this;
  }
  return remaining;
}

} // namespace ostrilon
