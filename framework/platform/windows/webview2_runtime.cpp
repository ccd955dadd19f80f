/*
 * Locates the WebView2 DLL by reading a folder path from the registry, parsing the version in the
 * folder's last component, comparing it with the oldest accepted one and checking that the DLL
 * exists as a file. A step that fails yields an empty string or false, which sends the search on
 * to the next registry root.
 */
#include "framework/platform/windows/webview2_runtime.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cwchar>

namespace ostrilon {

namespace {

// The install record of the stable Evergreen runtime.
constexpr wchar_t kClientStateKey[] =
  L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kFolderValue[] = L"EBWebView";
// The DLL's place inside the versioned folder, for a 64-bit process.
constexpr wchar_t kDllInFolder[] = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
// The first released runtime; older folders belong to pre-releases whose
// interfaces differ.
constexpr uint32_t kOldestRuntime[4] = {86, 0, 616, 0};

// Queries twice, first for the type and size, then for the text itself. A missing key, a value
// that is not plain text or a failed read gives an empty string.
std::wstring ReadFolderValue(HKEY root)
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, kClientStateKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return {};
  DWORD type = 0;
  DWORD bytes = 0;
  std::wstring folder;
  // The size is in bytes, so 10 bytes become 5 wide characters below.
  if (RegQueryValueExW(key, kFolderValue, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ &&
      bytes >= sizeof(wchar_t) && bytes < 65536)
  {
    folder.resize(bytes / sizeof(wchar_t));
    if (RegQueryValueExW(key, kFolderValue, nullptr, &type, reinterpret_cast<BYTE*>(folder.data()), &bytes) !=
        ERROR_SUCCESS)
      folder.clear();
    // The stored text may or may not end in its terminator.
    while (!folder.empty() && folder.back() == L'\0')
      folder.pop_back();
  }
  RegCloseKey(key);
  return folder;
}

bool RecentEnough(const uint32_t (&version)[4])
{
  for (int part = 0; part < 4; ++part)
  {
    if (version[part] != kOldestRuntime[part])
      return version[part] > kOldestRuntime[part];
  }
  return true;
}

std::wstring DllOfFolder(std::wstring folder)
{
  // A trailing separator would leave an empty last component, which ParseRuntimeVersion rejects.
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
    folder.pop_back();
  uint32_t version[4] = {};
  if (folder.empty() || !ParseRuntimeVersion(folder, version) || !RecentEnough(version))
    return {};
  std::wstring dll = folder + kDllInFolder;
  const DWORD attributes = GetFileAttributesW(dll.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return {};
  return dll;
}

} // namespace

// On false, the parts parsed before the failure have already been written to version: "86.0.616"
// fails at the missing third dot with three parts set.
bool ParseRuntimeVersion(const std::wstring& folder, uint32_t (&version)[4])
{
  const size_t slash = folder.find_last_of(L"\\/");
  const std::wstring last = slash == std::wstring::npos ? folder : folder.substr(slash + 1);
  size_t at = 0;
  for (int part = 0; part < 4; ++part)
  {
    if (part > 0)
    {
      if (at >= last.size() || last[at] != L'.')
        return false;
      ++at;
    }
    const size_t start = at;
    uint64_t value = 0;
    // Nine digits at most keep the value within 32 bits; a tenth stays unread and fails the check
    // for a dot or the end.
    while (at < last.size() && last[at] >= L'0' && last[at] <= L'9' && at - start < 9)
      value = value * 10 + static_cast<uint64_t>(last[at++] - L'0');
    if (at == start)
      return false;
    version[part] = static_cast<uint32_t>(value);
  }
  return at == last.size();
}

std::wstring FindWebView2RuntimeDll()
{
  // Machine-wide first, as the runtime's documentation orders them.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
  {
    std::wstring dll = DllOfFolder(ReadFolderValue(root));
    if (!dll.empty())
      return dll;
  }
  return {};
}

} // namespace ostrilon
