/*
 * Builds the text of a product's per-user folder path, with the platform branch chosen at compile
 * time. Each branch asks a helper for a base folder, then appends a separator and the product
 * identifier. An empty string means "no folder" and passes from the helpers up to the caller;
 * running out of memory ends the same way.
 */
#include "framework/core/user_data_folder.h"

#include <cstdlib>
#include <new>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#elif defined(__APPLE__)
#include <climits>
#include <pwd.h>
#include <sysdir.h>
#include <unistd.h>
#endif

namespace ostrilon {

namespace {

#if defined(_WIN32)

std::string LocalAppDataFolder()
{
  PWSTR wide = nullptr;
  std::string utf8;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide)) && wide != nullptr)
  {
    // With length -1 the text is read up to its terminator and the count includes it: a path of 20
    // ASCII characters gives 21. A count of 0 is a failure and 1 an empty path, so both leave utf8
    // empty. WC_ERR_INVALID_CHARS makes malformed UTF-16 fail, where a replacement character would
    // name a different folder.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes > 1)
    {
      utf8.resize(static_cast<size_t>(bytes));
      if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, utf8.data(), bytes, nullptr, nullptr) == bytes)
        utf8.resize(static_cast<size_t>(bytes - 1)); // drop the terminating zero
      else
        utf8.clear();
    }
  }
  // The shell's buffer is the caller's to free whether the lookup succeeded or not; null is
  // accepted.
  CoTaskMemFree(wide);
  return utf8;
}

#elif defined(__APPLE__)

std::string HomeFolder()
{
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return home;
  // The password database stands in when HOME is unset or not absolute.
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
    return entry->pw_dir;
  return {};
}

// The first entry of the user's Application Support folders, its "~" expanded.
std::string ApplicationSupportFolder()
{
  char path[PATH_MAX] = {};
  sysdir_search_path_enumeration_state state =
    sysdir_start_search_path_enumeration(SYSDIR_DIRECTORY_APPLICATION_SUPPORT, SYSDIR_DOMAIN_MASK_USER);
  state = sysdir_get_next_search_path_enumeration(state, path);
  if (state == 0 || path[0] == '\0')
    return {};
  std::string folder = path;
  if (folder[0] == '~')
  {
    const std::string home = HomeFolder();
    if (home.empty())
      return {};
    // Only the tilde is replaced: "~/Library" with home "/Users/me" becomes "/Users/me/Library".
    folder.replace(0, 1, home);
  }
  return folder;
}

#else

// A variable that names a usable folder (set, not empty and absolute), without
// trailing slashes; empty when it names none.
std::string AbsoluteFolderVariable(const char* name)
{
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/')
    return {};
  std::string folder = value;
  // "/data//" becomes "/data", while a lone "/" keeps its one character.
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

#endif

} // namespace

std::string UserDataFolderPath(std::string_view productIdentifier)
{
  try
  {
#if defined(_WIN32)
    std::string base = LocalAppDataFolder();
    if (base.empty())
      return {};
    return base + "\\" + std::string(productIdentifier);
#elif defined(__APPLE__)
    std::string base = ApplicationSupportFolder();
    if (base.empty())
      return {};
    return base + "/" + std::string(productIdentifier);
#else
    // A root folder counts as an empty prefix, so the result is "/product" and not "//product".
    if (std::string dataHome = AbsoluteFolderVariable("XDG_DATA_HOME"); !dataHome.empty())
      return (dataHome == "/" ? "" : dataHome) + "/" + std::string(productIdentifier);
    if (std::string home = AbsoluteFolderVariable("HOME"); !home.empty())
      return (home == "/" ? "" : home) + "/.local/share/" + std::string(productIdentifier);
    return {};
#endif
  }
  catch (const std::bad_alloc&)
  {
    return {};
  }
}

} // namespace ostrilon
