#pragma once

#include "interfaces/vst3/owned.h"
#include "interfaces/vst3/plugin_factory.h"

#include <memory>
#include <string>

namespace ostrilon {

// A VST 3 module loaded the way a host loads one: the bundle's library opened
// (Linux: <bundle>/Contents/<machine>-linux/<bundle name>.so; Windows: the DLL
// <bundle>/Contents/x86_64-win/<bundle name>.vst3), its entry points found,
// the module entered (ModuleEntry with the library's handle; InitDll) and the
// factory taken. Unloading releases the factory, exits the module (ModuleExit;
// ExitDll) and closes the library. Paths are UTF-8.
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
  vst3::Owned<vst3::IPluginFactory> mFactory;
  std::string mLibraryPath;
};

} // namespace ostrilon
