#pragma once

// The COM objects this project hands to the WebView2 runtime: event handlers
// and completion handlers with a real reference count, whose QueryInterface
// answers IUnknown and their one interface. Nothing thrown inside them
// reaches the runtime.

#include "interfaces/owned_reference.h"
#include "interfaces/webview2/base.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

namespace ostrilon::webview2 {

struct ICoreWebView2;

// Calls from the runtime must not let anything escape into it.
template <typename Body>
void AtRuntimeBoundary(const char* what, Body&& body) noexcept
{
  try
  {
    body();
  }
  catch (const std::exception& error)
  {
    std::fprintf(stderr, "WebView2: %s failed: %s\n", what, error.what());
  }
  catch (...)
  {
    std::fprintf(stderr, "WebView2: %s failed\n", what);
  }
}

// The COM root of every object handed to the runtime: a real reference count,
// and QueryInterface that answers IUnknown and the one interface.
template <typename Interface>
class ComObject : public Interface
{
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
  {
    if (!object)
      return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, Interface::kIid))
    {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return mReferences.AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override
  {
    const ULONG left = mReferences.Release();
    if (left == 0)
      delete this;
    return left;
  }

protected:
  ComObject() = default;
  virtual ~ComObject() = default;

private:
  ReferenceCount mReferences;
};

// An event handler: Invoke hands the arguments to body while the web view
// that registered it is open.
template <typename Interface, typename Args>
class EventHandler final : public ComObject<Interface>
{
public:
  using Body = std::function<void(Args&)>;
  // One reference, the caller's.
  static Interface* Make(Body body) { return new EventHandler(std::move(body)); }

  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, Args* args) override
  {
    if (args && mBody)
      AtRuntimeBoundary("a web view event", [&] { mBody(*args); });
    return S_OK;
  }

private:
  explicit EventHandler(Body body) : mBody(std::move(body)) {}
  Body mBody;
};

// The completion of a script call, whose result nobody reads.
template <typename Interface>
class IgnoredCompletion final : public ComObject<Interface>
{
public:
  static Interface* Make() { return new IgnoredCompletion(); }
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT, LPCWSTR) override { return S_OK; }

private:
  IgnoredCompletion() = default;
};

template <typename Interface, typename Result>
class CompletionHandler final : public ComObject<Interface>
{
public:
  using Body = std::function<void(HRESULT, Result*)>;
  static Interface* Make(Body body) { return new CompletionHandler(std::move(body)); }
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, Result* object) override
  {
    // The runtime calls each completion once; a second call finds nothing.
    if (Body body = std::exchange(mBody, nullptr))
      AtRuntimeBoundary("a web view creation", [&] { body(result, object); });
    return S_OK;
  }

private:
  explicit CompletionHandler(Body body) : mBody(std::move(body)) {}
  Body mBody;
};

} // namespace ostrilon::webview2
