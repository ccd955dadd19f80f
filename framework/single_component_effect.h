#pragma once

#include "framework/vst3_interfaces.h"

#include <atomic>

namespace ostrilon {

// Component, audio processor and edit controller in one reference-counted
// object. The object starts with one reference and deletes itself when the
// last one is released.
class SingleComponentEffect : public IComponent, public IAudioProcessor, public IEditController
{
public:
  SingleComponentEffect() = default;
  virtual ~SingleComponentEffect() = default;

  SingleComponentEffect(const SingleComponentEffect&) = delete;
  SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

  tresult QueryInterface(const char* iid, void** obj) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

protected:
  // Runs once, right before the last release deletes the object.
  virtual void BeforeFinalRelease() {}

private:
  std::atomic<uint32_t> mRefCount{1};
};

} // namespace ostrilon
