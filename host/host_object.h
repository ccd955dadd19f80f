#pragma once

#include "framework/vst3/base.h"

#include <atomic>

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

  uint32_t OSTRILON_VST3_CALL addRef() override { return mRefCount.fetch_add(1) + 1; }

  uint32_t OSTRILON_VST3_CALL release() override
  {
    const uint32_t remaining = mRefCount.fetch_sub(1) - 1;
    if (remaining == 0)
      delete this;
    return remaining;
  }

  // References held, the host's own included.
  uint32_t RefCount() const { return mRefCount.load(); }

private:
  std::atomic<uint32_t> mRefCount{1};
};

// One reference to an interface, released when it goes.
template <typename Interface>
class Owned
{
public:
  Owned() = default;
  // Takes over the reference the pointer comes with.
  explicit Owned(Interface* object) : mObject(object) {}
  ~Owned() { Reset(); }

  Owned(Owned&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
  Owned& operator=(Owned&& other) noexcept
  {
    if (this != &other)
    {
      Reset();
      mObject = other.mObject;
      other.mObject = nullptr;
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  void Reset()
  {
    if (mObject)
      mObject->release();
    mObject = nullptr;
  }
  Interface* Get() const { return mObject; }
  Interface* operator->() const { return mObject; }
  Interface& operator*() const { return *mObject; }
  explicit operator bool() const { return mObject != nullptr; }

private:
  Interface* mObject = nullptr;
};

// The interface of object by its identifier, with its own reference; empty
// when the object does not answer it.
template <typename Interface>
Owned<Interface> QueryInterface(vst3::FUnknown* object)
{
  void* found = nullptr;
  if (!object || object->queryInterface(Interface::iid.bytes, &found) != vst3::kResultOk || !found)
    return {};
  return Owned<Interface>(static_cast<Interface*>(found));
}

} // namespace ostrilon
