#pragma once

#include "interfaces/owned_reference.h"
#include "interfaces/vst3/base.h"

// Ownership of the format's reference-counted objects, on both sides of the
// interface: whoever keeps an interface beyond the call that handed it over
// keeps it in an Owned, and whatever implements one counts its references
// with a ReferenceCount. A plain interface pointer is only ever a borrowed
// argument.

namespace ostrilon::vst3 {

// How the format's interfaces count references and answer queries.
struct FormatReferences
{
  template <typename Interface>
  static void Add(Interface* object)
  {
    object->addRef();
  }
  template <typename Interface>
  static void Drop(Interface* object)
  {
    object->release();
  }
  template <typename Other, typename Interface>
  static Other* Query(Interface* object)
  {
    void* found = nullptr;
    if (object->queryInterface(Other::iid.bytes, &found) != kResultOk)
      return nullptr;
    return static_cast<Other*>(found);
  }
};

// One reference to one of the format's interfaces.
template <typename Interface>
using Owned = OwnedReference<Interface, FormatReferences>;

// The interface of object by its identifier, with its own reference; empty
// when there is no object or it does not answer that interface.
template <typename Interface>
Owned<Interface> QueryInterface(FUnknown* object)
{
  return Owned<Interface>(object ? FormatReferences::Query<Interface>(object) : nullptr);
}

// The count behind every reference-counted object this side implements.
using ostrilon::ReferenceCount;

} // namespace ostrilon::vst3
