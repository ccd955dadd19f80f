#pragma once

#include "host/hosting/vst3_module.h"

#include <gtest/gtest.h>

#include <memory>

namespace ostrilon::test {

// The bundle this build made, loaded once per test process the way
// ostrilon-host loads it (and unloaded when the process ends).
inline Vst3Module& BuiltModule()
{
  static std::unique_ptr<Vst3Module> module = [] {
    std::string error;
    auto loaded = Vst3Module::Load(Vst3Module::BuiltBundlePath(), &error);
    if (!loaded)
      ADD_FAILURE() << error;
    return loaded;
  }();
  if (!module)
    throw std::runtime_error("the plug-in's bundle could not be loaded");
  return *module;
}

} // namespace ostrilon::test
