/*
 * Turns a bundle path into a loaded plug-in module and takes that module down again. Load checks
 * the paths, opens the library and fills the new object's members stage by stage. When a later
 * stage fails, the half-filled object is destroyed on return, and its destructor undoes just the
 * stages whose members were set.
 */
#include "host/vst3_module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace ostrilon {

namespace {

// stat follows symbolic links, so a link to a directory passes; a path that cannot be queried
// counts as no directory.
bool IsDirectory(const std::string& path)
{
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path)
{
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string MachineName()
{
  struct utsname names{};
  return uname(&names) == 0 ? std::string(names.machine) : std::string("x86_64");
}

} // namespace

std::string Vst3Module::LibraryPathOf(const std::string& bundlePath)
{
  // On an x86_64 machine "/a/Foo.vst3/" loses its slash, gives the stem "Foo" and ends as
  // "/a/Foo.vst3/Contents/x86_64-linux/Foo.so".
  std::string bundle = bundlePath;
  while (bundle.size() > 1 && bundle.back() == '/')
    bundle.pop_back();
  const size_t slash = bundle.find_last_of('/');
  std::string stem = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".vst3") == 0)
    stem.resize(stem.size() - 5);
  return bundle + "/Contents/" + MachineName() + "-linux/" + stem + ".so";
}

std::string Vst3Module::BuiltBundlePath()
{
#ifdef OSTRILON_BUILT_BUNDLE
  return OSTRILON_BUILT_BUNDLE;
#else
  return {};
#endif
}

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::string& bundlePath, std::string* error)
{
  auto fail = [error](const std::string& reason) {
    if (error)
      *error = reason;
    return std::unique_ptr<Vst3Module>();
  };
  if (!IsDirectory(bundlePath))
    return fail("no VST 3 bundle at " + bundlePath);
  std::unique_ptr<Vst3Module> module(new Vst3Module);
  module->mLibraryPath = LibraryPathOf(bundlePath);
  if (!IsFile(module->mLibraryPath))
    return fail("the bundle has no library at " + module->mLibraryPath);

  module->mHandle = dlopen(module->mLibraryPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!module->mHandle)
  {
    const char* reason = dlerror();
    return fail("the library could not be loaded: " + std::string(reason ? reason : "unknown reason"));
  }
  auto entry = reinterpret_cast<vst3::ModuleEntryProc>(dlsym(module->mHandle, "ModuleEntry"));
  auto exit = reinterpret_cast<vst3::ModuleExitProc>(dlsym(module->mHandle, "ModuleExit"));
  auto getFactory = reinterpret_cast<vst3::GetFactoryProc>(dlsym(module->mHandle, "GetPluginFactory"));
  if (!entry || !exit || !getFactory)
    return fail("the library lacks ModuleEntry, ModuleExit or GetPluginFactory");
  if (!entry(module->mHandle))
    return fail("the module's ModuleEntry failed");
  // Stored only after ModuleEntry succeeded, so the destructor never calls ModuleExit without a
  // matching entry.
  module->mExit = exit;
  module->mFactory = getFactory();
  if (!module->mFactory)
    return fail("the module has no factory");
  return module;
}

// The factory's code and ModuleExit both live in the library, so closing it must come last;
// members still null are skipped.
Vst3Module::~Vst3Module()
{
  if (mFactory)
    mFactory->release();
  if (mExit)
    mExit();
  if (mHandle)
    dlclose(mHandle);
}

} // namespace ostrilon
