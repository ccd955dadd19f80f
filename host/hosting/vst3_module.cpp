#include "host/hosting/vst3_module.h"

#include "common/utf8_path.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#endif

namespace ostrilon {

std::string Vst3Module::BuiltBundlePath()
{
#ifdef OSTRILON_BUILT_BUNDLE
  return OSTRILON_BUILT_BUNDLE;
#else
  return {};
#endif
}

#if defined(_WIN32)

namespace {

std::string SystemMessage(DWORD error)
{
  char* text = nullptr;
  const DWORD length =
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text ? std::string(text, length) : "error " + std::to_string(error);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

template <typename Function>
Function EntryPoint(void* library, const char* name)
{
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)));
}

} // namespace

// Windows hosts look for the DLL, named like the bundle, in Contents/x86_64-win.
std::string Vst3Module::LibraryPathOf(const std::string& bundlePath)
{
  std::string bundle = bundlePath;
  while (bundle.size() > 1 && (bundle.back() == '/' || bundle.back() == '\\'))
    bundle.pop_back();
  const size_t slash = bundle.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  return bundle + "/Contents/x86_64-win/" + name;
}

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::string& bundlePath, std::string* error)
{
  auto fail = [error](const std::string& reason) {
    if (error)
      *error = reason;
    return std::unique_ptr<Vst3Module>();
  };
  std::error_code ignored;
  if (!std::filesystem::is_directory(PathFromUtf8(bundlePath), ignored))
    return fail("no VST 3 bundle at " + bundlePath);
  std::unique_ptr<Vst3Module> module(new Vst3Module);
  module->mLibraryPath = LibraryPathOf(bundlePath);
  const std::filesystem::path library = PathFromUtf8(module->mLibraryPath);
  if (!std::filesystem::is_regular_file(library, ignored))
    return fail("the bundle has no library at " + module->mLibraryPath);

  // The DLL's own folder is searched for what it depends on, as hosts load it.
  module->mHandle = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module->mHandle)
    return fail("the library could not be loaded: " + SystemMessage(GetLastError()));
  using InitDllProc = bool (*)();
  auto entry = EntryPoint<InitDllProc>(module->mHandle, "InitDll");
  auto exit = EntryPoint<vst3::ModuleExitProc>(module->mHandle, "ExitDll");
  auto getFactory = EntryPoint<vst3::GetFactoryProc>(module->mHandle, "GetPluginFactory");
  if (!entry || !exit || !getFactory)
    return fail("the library lacks InitDll, ExitDll or GetPluginFactory");
  if (!entry())
    return fail("the module's InitDll failed");
  module->mExit = exit;
  module->mFactory = vst3::Owned<vst3::IPluginFactory>(getFactory());
  if (!module->mFactory)
    return fail("the module has no factory");
  return module;
}

Vst3Module::~Vst3Module()
{
  // The factory goes before the module is exited, and the module before its library.
  mFactory.Reset();
  if (mExit)
    mExit();
  if (mHandle)
    FreeLibrary(static_cast<HMODULE>(mHandle));
}

#else

namespace {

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
  std::string bundle = bundlePath;
  while (bundle.size() > 1 && bundle.back() == '/')
    bundle.pop_back();
  const size_t slash = bundle.find_last_of('/');
  std::string stem = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".vst3") == 0)
    stem.resize(stem.size() - 5);
  return bundle + "/Contents/" + MachineName() + "-linux/" + stem + ".so";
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
  module->mExit = exit;
  module->mFactory = vst3::Owned<vst3::IPluginFactory>(getFactory());
  if (!module->mFactory)
    return fail("the module has no factory");
  return module;
}

Vst3Module::~Vst3Module()
{
  // The factory goes before the module is exited, and the module before its library.
  mFactory.Reset();
  if (mExit)
    mExit();
  if (mHandle)
    dlclose(mHandle);
}

#endif

} // namespace ostrilon
