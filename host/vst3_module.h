#pragma once

#include "framework/vst3/plugin_factory.h"

#include <memory>
#include <string>

namespace ostrilon {

// A VST 3 module loaded the way a Linux host loads one: the bundle's library
// (<bundle>/Contents/<machine>-linux/<bundle name>.so) opened, its three entry
// points found, ModuleEntry called with the library's handle and the factory
// taken. Unloading releases the factory, calls ModuleExit and closes the library.
class Vst3Module
{
public:
  // Null with the reason in error when the bundle or any step fails.
  static std::unique_ptr<Vst3Module> Load(const std::string& bundlePath, std::string* error = nullptr);
  ~Vst3Module();

  Vst3Module(const Vst3Module&) = delete;
  Vst3Module& operator=(const Vst3Module&) = delete;

  vst3::IPluginFactory& Factory() const { return *mFactory; }
  const std::string& LibraryPath() const { return mLibraryPath; }

  // The library inside a bundle for this machine.
  static std::string LibraryPathOf(const std::string& bundlePath);
  // The bundle this build made (its path in the build tree), or empty.
  static std::string BuiltBundlePath();

private:
  Vst3Module() = default;

  void* mHandle = nullptr;
  vst3::ModuleExitProc mExit = nullptr;
  vst3::IPluginFactory* mFactory = nullptr;
  std::string mLibraryPath;
};

} // namespace ostrilon
