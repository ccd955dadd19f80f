#pragma once

#include "interfaces/owned_reference.h"
#include "interfaces/webview2/base.h"

namespace ostrilon::webview2 {

// How the system's COM interfaces count references and answer queries.
struct ComReferences
{
  template <typename Interface>
  static void Add(Interface* object)
  {
    object->AddRef();
  }
  template <typename Interface>
  static void Drop(Interface* object)
  {
    object->Release();
  }
  template <typename Other, typename Interface>
  static Other* Query(Interface* object)
  {
    void* other = nullptr;
    if (FAILED(object->QueryInterface(Other::kIid, &other)))
      return nullptr;
    return static_cast<Other*>(other);
  }
};

// One reference to a COM interface.
template <typename Interface>
using ComPtr = OwnedReference<Interface, ComReferences>;

} // namespace ostrilon::webview2
