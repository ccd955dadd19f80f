#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace ostrilon {

// One reference to a reference-counted interface (the plug-in format's, or the
// system's COM objects). Copying adds a reference, destruction (or Reset)
// releases it, moving hands it over. Counting says how the interface spells
// adding and releasing a reference and asking for another interface:
//   static void Add(Interface*), static void Drop(Interface*),
//   template <typename Other> static Other* Query(Interface*) (null for none,
//   with a reference of its own otherwise).
template <typename Interface, typename Counting>
class OwnedReference
{
public:
  OwnedReference() = default;
  OwnedReference(std::nullptr_t) {}
  // Adopts the reference the pointer comes with (a new object, the result of
  // a query, a creation or a getter's out-parameter): nothing is added.
  explicit OwnedReference(Interface* object) : mObject(object) {}
  // Keeps an object someone else holds (a borrowed argument): adds a reference.
  static OwnedReference Share(Interface* object)
  {
    if (object)
      Counting::Add(object);
    return OwnedReference(object);
  }

  OwnedReference(const OwnedReference& other) : mObject(other.mObject)
  {
    if (mObject)
      Counting::Add(mObject);
  }
  OwnedReference(OwnedReference&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
  // Copy or move by value, then swap: safe when both hold the same object.
  OwnedReference& operator=(OwnedReference other) noexcept
  {
    std::swap(mObject, other.mObject);
    return *this;
  }
  ~OwnedReference() { Reset(); }

  // Releases the reference (the object may go with it) and holds nothing.
  void Reset()
  {
    if (Interface* object = std::exchange(mObject, nullptr))
      Counting::Drop(object);
  }
  // Gives the reference up without releasing it, for a caller that passes it on.
  [[nodiscard]] Interface* Detach() { return std::exchange(mObject, nullptr); }
  // For a getter's out-parameter: releases what was held and adopts what the
  // getter writes.
  Interface** Receive()
  {
    Reset();
    return &mObject;
  }
  // Another interface of the same object, with its own reference; empty when
  // the object does not answer it.
  template <typename Other>
  OwnedReference<Other, Counting> As() const
  {
    return OwnedReference<Other, Counting>(mObject ? Counting::template Query<Other>(mObject) : nullptr);
  }

  Interface* Get() const { return mObject; }
  Interface* operator->() const { return mObject; }
  Interface& operator*() const { return *mObject; }
  explicit operator bool() const { return mObject != nullptr; }

private:
  Interface* mObject = nullptr;
};

// The count behind an object's add-reference and release (the format's
// objects and the COM objects alike). It starts at one, the creator's
// reference; the object deletes itself when Release returns 0.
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

} // namespace ostrilon
