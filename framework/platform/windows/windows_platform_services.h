#pragma once

#include "framework/core/platform_services.h"

namespace ostrilon {

// The editor's operating-system calls through the Windows API. Window handles
// come from the host and may name a window that has gone since: each call
// checks its window before using it and does nothing with one that is gone.
class WindowsPlatformServices final : public IPlatformServices
{
public:
  // GetDpiForWindow where the system has it (Windows 10 1607 and later).
  double WindowDpiScale(void* window) override;
  // GetAncestor with GA_ROOTOWNER: the top of the chain of parents and owners.
  void* RootOwnerWindow(void* window) override;
  // PostMessageA; a message for a window that is gone is dropped.
  void PostKeyMessage(void* window, uint32_t message, uint64_t wParam, int64_t lParam) override;
  // MapVirtualKeyA with MAPVK_VK_TO_VSC, for the current keyboard layout.
  uint32_t KeyScanCode(uint32_t virtualKey) override;
  // InternetGetConnectedState.
  bool IsConnected() override;
  // ShellExecuteW with the verb "open", for web addresses only (IsWebAddress):
  // whatever else the system would open could start a program.
  bool OpenUrlInBrowser(const std::string& url, void* parentWindow) override;
};

} // namespace ostrilon
