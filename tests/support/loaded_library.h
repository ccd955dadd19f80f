#pragma once

#include "tests/support/test_files.h"

#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ostrilon::test {

// The library of a module that is loaded already (UTF-8 path), reached
// without loading it again, and its exported symbols.
class LoadedLibrary
{
public:
  explicit LoadedLibrary(const std::string& path)
#if defined(_WIN32)
    // Windows finds a loaded module by its path with backslashes only.
    : mHandle(GetModuleHandleW(Native(path).make_preferred().c_str()))
#else
    : mHandle(dlopen(path.c_str(), RTLD_NOLOAD | RTLD_LAZY))
#endif
  {
  }
  ~LoadedLibrary()
  {
#if !defined(_WIN32)
    if (mHandle)
      dlclose(mHandle);
#endif
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  void* Handle() const { return mHandle; }

  void* Symbol(const char* name) const
  {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(mHandle), name));
#else
    return dlsym(mHandle, name);
#endif
  }

private:
#if defined(_WIN32)
  HMODULE mHandle;
#else
  void* mHandle;
#endif
};

} // namespace ostrilon::test
