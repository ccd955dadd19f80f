#pragma once

#include <cstdint>
#include <string>

namespace ostrilon {

// The installed Microsoft Edge WebView2 Runtime (the one Windows 10 and 11
// ship, updated by the system), found without Microsoft's loader DLL: the
// runtime's install records name its versioned folder, and its
// EmbeddedBrowserWebView.dll there makes web-view environments. Windows only.

// The 64-bit runtime DLL of the installed runtime, or empty when none is
// installed: the folder that the machine-wide record names (in the registry's
// 32-bit view) first, then the per-user record's; a folder whose version is
// older than the first released runtime, or which lacks the DLL, is passed over.
std::wstring FindWebView2RuntimeDll();

// The runtime's version from the last component of its folder ("a.b.c.d"),
// false when that is not a version.
bool ParseRuntimeVersion(const std::wstring& folder, uint32_t (&version)[4]);

} // namespace ostrilon
