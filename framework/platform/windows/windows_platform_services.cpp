/*
 * Answers the editor's platform requests through Win32 calls. Window arguments first pass through
 * a shared check that turns a null or destroyed handle into null, and each caller then has its own
 * fallback: a scale of 1, a null result, a dropped message, or a browser launch without an owner
 * window.
 */
#include "framework/platform/windows/windows_platform_services.h"

#include "framework/core/web_address.h"

#include <bit>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <wininet.h>

namespace ostrilon {

namespace {

HWND LiveWindow(void* window)
{
  const HWND handle = static_cast<HWND>(window);
  return handle && IsWindow(handle) ? handle : nullptr;
}

// Converts in two passes, one to count the UTF-16 units and one to fill them. Invalid UTF-8 is
// refused rather than replaced, so it comes back empty, just as empty input does.
std::wstring WideText(const std::string& utf8)
{
  if (utf8.empty())
    return {};
  const int size = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (units <= 0)
    return {};
  std::wstring wide(static_cast<size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), units) != units)
    return {};
  return wide;
}

} // namespace

double WindowsPlatformServices::WindowDpiScale(void* window)
{
  // Looked up at run time: older systems lack it, and the module must still load there.
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // The static makes the lookup run once, on the first call; a null result is kept too.
  static const GetDpiForWindowFunction getDpiForWindow = [] {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? std::bit_cast<GetDpiForWindowFunction>(GetProcAddress(user32, "GetDpiForWindow")) : nullptr;
  }();
  const HWND handle = LiveWindow(window);
  if (!getDpiForWindow || !handle)
    return 1.0;
  const UINT dpi = getDpiForWindow(handle);
  // The default is 96 dpi, so 144 gives 1.5. GetDpiForWindow returns 0 for an invalid window,
  // which can still happen if the window goes after the check above.
  return dpi > 0 ? static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI : 1.0;
}

void* WindowsPlatformServices::RootOwnerWindow(void* window)
{
  const HWND handle = LiveWindow(window);
  return handle ? GetAncestor(handle, GA_ROOTOWNER) : nullptr;
}

void WindowsPlatformServices::PostKeyMessage(void* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
  // Never a null window: that would post to this thread's own queue.
  if (const HWND handle = LiveWindow(window))
    PostMessageA(handle, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

uint32_t WindowsPlatformServices::KeyScanCode(uint32_t virtualKey)
{
  // The result is 0 when the key has no scan code.
  return MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
}

bool WindowsPlatformServices::IsConnected()
{
  DWORD flags = 0;
  return InternetGetConnectedState(&flags, 0) != FALSE;
}

bool WindowsPlatformServices::OpenUrlInBrowser(const std::string& url, void* parentWindow)
{
  if (!IsWebAddress(url))
    return false;
  // An address that is not valid UTF-8 ends here, before the shell sees it.
  const std::wstring wide = WideText(url);
  if (wide.empty())
    return false;
  const HINSTANCE result =
    ShellExecuteW(LiveWindow(parentWindow), L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Values above 32 report success; the smaller ones are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace ostrilon
