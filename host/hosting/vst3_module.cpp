/*
 * Turns a bundle path into an entered module with its factory, and undoes that on destruction.
 * Load records the handle, the exit function and the factory in the module object as it gains
 * them, so an early return lets the destructor undo just the steps that succeeded. Both platform
 * branches define the same helper names, which keeps Load and the destructor free of platform
 * conditions.
 */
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

namespace {

// What differs between the platforms: finding the bundle's files, opening,
// reading and closing a library, and the module's entry and exit. Load and
// the destructor below are the same everywhere.
#if defined(_WIN32)

constexpr char kEntryName[] = "InitDll";
constexpr char kExitName[] = "ExitDll";

std::string SystemMessage(DWORD error)
{
  // The system allocates the text and stores its address here, hence the cast of &text below and
  // the LocalFree once the text has been copied.
  char* text = nullptr;
  const DWORD length =
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text ? std::string(text, length) : "error " + std::to_string(error);
  LocalFree(text);
  // System messages end in a line break, which would split the error line they are put into.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

bool IsDirectory(const std::string& path)
{
  // With an error code the query does not throw for a missing or unreadable path; it just answers
  // false.
  std::error_code ignored;
  return std::filesystem::is_directory(PathFromUtf8(path), ignored);
}

bool IsFile(const std::string& path)
{
  std::error_code ignored;
  return std::filesystem::is_regular_file(PathFromUtf8(path), ignored);
}

// The DLL's own folder is searched for what it depends on, as hosts load it.
void* OpenLibrary(const std::string& path, std::string& reason)
{
  void* library = LoadLibraryExW(PathFromUtf8(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // The error code is read straight after the failed load, before another system call can replace
  // it.
  if (!library)
    reason = SystemMessage(GetLastError());
  return library;
}

void* Symbol(void* library, const char* name)
{
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

bool EnterModule(void* entry, void* library)
{
  (void)library;
  // InitDll takes no argument; the library parameter is there to match the other platform's
  // signature.
  return reinterpret_cast<bool (*)()>(entry)();
}

void CloseLibrary(void* library)
{
  FreeLibrary(static_cast<HMODULE>(library));
}

#else

constexpr char kEntryName[] = "ModuleEntry";
constexpr char kExitName[] = "ModuleExit";

bool IsDirectory(const std::string& path)
{
  struct stat info{};
  // stat follows symbolic links, so a link to a bundle directory counts as a directory.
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

void* OpenLibrary(const std::string& path, std::string& reason)
{
  // Functions are bound on first use, and the library's symbols are not offered to libraries
  // loaded later, so modules with equal symbol names stay apart.
  void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!library)
  {
    const char* text = dlerror();
    // dlerror may return null, which must not reach the string assignment.
    reason = text ? text : "unknown reason";
  }
  return library;
}

void* Symbol(void* library, const char* name)
{
  return dlsym(library, name);
}

bool EnterModule(void* entry, void* library)
{
  return reinterpret_cast<vst3::ModuleEntryProc>(entry)(library);
}

void CloseLibrary(void* library)
{
  dlclose(library);
}

#endif

} // namespace

#if defined(_WIN32)
// Windows hosts look for the DLL, named like the bundle, in Contents/x86_64-win.
std::string Vst3Module::LibraryPathOf(const std::string& bundlePath)
{
  std::string bundle = bundlePath;
  // A trailing separator would leave an empty name after the last slash. The size check keeps a
  // lone separator from becoming an empty path.
  while (bundle.size() > 1 && (bundle.back() == '/' || bundle.back() == '\\'))
    bundle.pop_back();
  const size_t slash = bundle.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  return bundle + "/Contents/x86_64-win/" + name;
}
#else
std::string Vst3Module::LibraryPathOf(const std::string& bundlePath)
{
  std::string bundle = bundlePath;
  while (bundle.size() > 1 && bundle.back() == '/')
    bundle.pop_back();
  const size_t slash = bundle.find_last_of('/');
  std::string stem = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  // Only a name longer than the extension loses it, so the stem cannot become empty here.
  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".vst3") == 0)
    stem.resize(stem.size() - 5);
  // On an x86_64 machine /plug/Foo.vst3/ gives /plug/Foo.vst3/Contents/x86_64-linux/Foo.so.
  return bundle + "/Contents/" + MachineName() + "-linux/" + stem + ".so";
}
#endif

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::string& bundlePath, std::string* error)
{
  auto fail = [error](const std::string& reason) {
    if (error)
      *error = reason;
    return std::unique_ptr<Vst3Module>();
  };
  if (!IsDirectory(bundlePath))
    return fail("no VST 3 bundle at " + bundlePath);
  // The constructor is private, so make_unique could not reach it.
  std::unique_ptr<Vst3Module> module(new Vst3Module);
  module->mLibraryPath = LibraryPathOf(bundlePath);
  if (!IsFile(module->mLibraryPath))
    return fail("the bundle has no library at " + module->mLibraryPath);

  std::string reason;
  module->mHandle = OpenLibrary(module->mLibraryPath, reason);
  if (!module->mHandle)
    return fail("the library could not be loaded: " + reason);
  void* entry = Symbol(module->mHandle, kEntryName);
  auto exit = reinterpret_cast<vst3::ModuleExitProc>(Symbol(module->mHandle, kExitName));
  auto getFactory = reinterpret_cast<vst3::GetFactoryProc>(Symbol(module->mHandle, "GetPluginFactory"));
  // All three exports are checked before the module is entered, so a module that could not be
  // exited is never started.
  if (!entry || !exit || !getFactory)
    return fail(std::string("the library lacks ") + kEntryName + ", " + kExitName + " or GetPluginFactory");
  if (!EnterModule(entry, module->mHandle))
    return fail(std::string("the module's ") + kEntryName + " failed");
  // Set only after a successful entry: the destructor calls mExit whenever it is set, and a module
  // that failed to enter must not be exited. If the factory is missing below, the module is still
  // exited and its library closed.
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
    CloseLibrary(mHandle);
}

} // namespace ostrilon
