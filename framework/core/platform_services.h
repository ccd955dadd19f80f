#pragma once

#include <cstdint>
#include <string>

namespace ostrilon {

// The operating-system calls the editor needs beside its web view (Windows
// API on Windows). UI thread only.

inline constexpr uint32_t kWindowMessageKeyDown = 0x0100; // WM_KEYDOWN
inline constexpr uint32_t kWindowMessageKeyUp = 0x0101;   // WM_KEYUP

class IPlatformServices
{
public:
  virtual ~IPlatformServices() = default;

  // The window's DPI divided by 96; 1.0 when the system cannot tell.
  virtual double WindowDpiScale(void* window) = 0;
  // The window's root owner, or null when it has none.
  virtual void* RootOwnerWindow(void* window) = 0;
  // Queues a key message for a window and returns at once (never sends).
  virtual void PostKeyMessage(void* window, uint32_t message, uint64_t wParam, int64_t lParam) = 0;
  // The hardware scan code of a virtual key.
  virtual uint32_t KeyScanCode(uint32_t virtualKey) = 0;
  // Whether the system reports an internet connection.
  virtual bool IsConnected() = 0;
  // Opens an address in the user's browser; false when that failed.
  virtual bool OpenUrlInBrowser(const std::string& url, void* parentWindow) = 0;
};

// The services of a machine without any of them: scale 1.0, no owners,
// nothing posted, no connection, nothing opened.
class NoPlatformServices final : public IPlatformServices
{
public:
  double WindowDpiScale(void*) override { return 1.0; }
  void* RootOwnerWindow(void*) override { return nullptr; }
  void PostKeyMessage(void*, uint32_t, uint64_t, int64_t) override {}
  uint32_t KeyScanCode(uint32_t) override { return 0; }
  bool IsConnected() override { return false; }
  bool OpenUrlInBrowser(const std::string&, void*) override { return false; }
};

// The services of the system the module runs on: the Windows API on Windows,
// NoPlatformServices where the framework has no platform layer of its own.
IPlatformServices& SystemPlatformServices();

} // namespace ostrilon
