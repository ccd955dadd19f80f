#pragma once

#include "framework/webview2/base.h"

#include <utility>

namespace ostrilon::webview2 {

// Holds one reference to a COM interface: adds one on copy, releases on
// destruction. Attach takes over a reference the caller already owns (what a
// getter's out-parameter gives).
template <typename Interface>
class ComPtr
{
public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : mPointer(other.mPointer)
  {
    if (mPointer)
      mPointer->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : mPointer(std::exchange(other.mPointer, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept
  {
    std::swap(mPointer, other.mPointer);
    return *this;
  }
  ~ComPtr() { Reset(); }

  static ComPtr Attach(Interface* owned)
  {
    ComPtr held;
    held.mPointer = owned;
    return held;
  }
  static ComPtr Share(Interface* borrowed)
  {
    if (borrowed)
      borrowed->AddRef();
    return Attach(borrowed);
  }
  // Asks object for another interface; empty when it has none.
  template <typename Other>
  ComPtr<Other> As() const
  {
    void* other = nullptr;
    if (!mPointer || FAILED(mPointer->QueryInterface(Other::kIid, &other)))
      return {};
    return ComPtr<Other>::Attach(static_cast<Other*>(other));
  }

  void Reset()
  {
    if (Interface* pointer = std::exchange(mPointer, nullptr))
      pointer->Release();
  }
  // For a getter's out-parameter; releases what was held.
  Interface** Receive()
  {
    Reset();
    return &mPointer;
  }

  Interface* Get() const { return mPointer; }
  Interface* operator->() const { return mPointer; }
  explicit operator bool() const { return mPointer != nullptr; }

private:
  Interface* mPointer = nullptr;
};

} // namespace ostrilon::webview2
