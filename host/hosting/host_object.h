#pragma once

#include "interfaces/vst3/base.h"
#include "interfaces/vst3/owned.h"

namespace ostrilon {

// How many objects the host has made for plug-ins and not yet destroyed. A
// plug-in that keeps a reference it was not meant to keep shows here.
int HostObjectsAlive();

namespace detail {
void CountHostObject(int delta);
} // namespace detail

// A reference-counted object that the host hands to plug-ins, answering the
// given interfaces (the first one also stands for FUnknown). It starts with
// one reference, the host's own, and deletes itself when the last goes.
template <typename First, typename... Rest>
class HostObject : public First, public Rest...
{
public:
  HostObject() { detail::CountHostObject(1); }
  virtual ~HostObject() { detail::CountHostObject(-1); }

  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  vst3::tresult OSTRILON_VST3_CALL queryInterface(const vst3::TUID _iid, void** obj) override
  {
    if (!obj)
      return vst3::kInvalidArgument;
    *obj = nullptr;
    if (vst3::SameUid(_iid, vst3::FUnknown::iid) || vst3::SameUid(_iid, First::iid))
      *obj = static_cast<First*>(this);
    else
      (void)((vst3::SameUid(_iid, Rest::iid) ? (*obj = static_cast<Rest*>(this), true) : false) || ... || false);
    if (!*obj)
      return vst3::kNoInterface;
    addRef();
    return vst3::kResultOk;
  }

  uint32_t OSTRILON_VST3_CALL addRef() override { return mReferences.AddRef(); }

  uint32_t OSTRILON_VST3_CALL release() override
  {
    const uint32_t remaining = mReferences.Release();
    if (remaining == 0)
      delete this;
    return remaining;
  }

  // References held, the host's own included.
  uint32_t RefCount() const { return mReferences.Count(); }

private:
  vst3::ReferenceCount mReferences;
};

// The host keeps what plug-ins hand it, and what it hands them, in the
// format's owning pointer.
using vst3::Owned;
using vst3::QueryInterface;

} // namespace ostrilon
