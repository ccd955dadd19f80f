#pragma once

#include "framework/vst3/base.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

// Ownership of the format's reference-counted objects, on both sides of the
// interface: whoever keeps an interface beyond the call that handed it over
// keeps it in an Owned, and whatever implements one counts its references
// with a ReferenceCount. A plain interface pointer is only ever a borrowed
// argument.

namespace ostrilon::vst3 {

// One reference to an interface. Copying adds a reference, destruction (or
// Reset) releases it, moving hands it over.
template <typename Interface>
class Owned
{
public:
  Owned() = default;
  Owned(std::nullptr_t) {}
  // Adopts the reference the pointer comes with (a new object, the result of
  // queryInterface or createInstance): nothing is added.
  explicit Owned(Interface* object) : mObject(object) {}
  // Keeps an object someone else holds (a borrowed argument): adds a reference.
  static Owned Share(Interface* object)
  {
    if (object)
      object->addRef();
    return Owned(object);
  }

  Owned(const Owned& other) : mObject(other.mObject)
  {
    if (mObject)
      mObject->addRef();
  }
  Owned(Owned&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
  // Copy or move by value, then swap: safe when both hold the same object.
  Owned& operator=(Owned other) noexcept
  {
    std::swap(mObject, other.mObject);
    return *this;
  }
  ~Owned() { Reset(); }

  // Releases the reference (the object may go with it) and holds nothing.
  void Reset()
  {
    if (Interface* object = std::exchange(mObject, nullptr))
      object->release();
  }
  // Gives the reference up without releasing it, for a caller that passes it on.
  [[nodiscard]] Interface* Detach() { return std::exchange(mObject, nullptr); }

  Interface* Get() const { return mObject; }
  Interface* operator->() const { return mObject; }
  Interface& operator*() const { return *mObject; }
  explicit operator bool() const { return mObject != nullptr; }

private:
  Interface* mObject = nullptr;
};

// The interface of object by its identifier, with its own reference; empty
// when there is no object or it does not answer that interface.
template <typename Interface>
Owned<Interface> QueryInterface(FUnknown* object)
{
  void* found = nullptr;
  if (!object || object->queryInterface(Interface::iid.bytes, &found) != kResultOk || !found)
    return {};
  return Owned<Interface>(static_cast<Interface*>(found));
}

// The count behind an object's addRef and release. It starts at one, the
// creator's reference; the object deletes itself when Release returns 0.
class ReferenceCount
{
public:
  uint32_t AddRef() { return mCount.fetch_add(1) + 1; }
  uint32_t Release() { return mCount.fetch_sub(1) - 1; }
  // Adds a reference unless the count has already reached 0 (the object is on
  // its way out); for objects that a module-wide pointer can still reach.
  bool AddRefIfAlive()
  {
    uint32_t count = mCount.load();
    while (count > 0)
    {
      if (mCount.compare_exchange_weak(count, count + 1))
        return true;
    }
    return false;
  }
  uint32_t Count() const { return mCount.load(); }

private:
  std::atomic<uint32_t> mCount{1};
};

} // namespace ostrilon::vst3
