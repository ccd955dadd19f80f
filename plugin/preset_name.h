#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrilon {

// A preset's name is also its file's name (the name followed by ".json"), so
// it must be a name every target file system accepts and keeps as it is.

inline constexpr size_t kMaxPresetNameBytes = 64;

// Whether the Windows device names (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9, in any case, also followed by an extension) are refused. They are on
// Windows, where such a file would open the device; elsewhere they are plain
// names. A switch so that the rule is tested on every platform.
enum class DeviceNames
{
  kAllowed,
  kRefused,
};

#if defined(_WIN32)
inline constexpr DeviceNames kPlatformDeviceNames = DeviceNames::kRefused;
#else
inline constexpr DeviceNames kPlatformDeviceNames = DeviceNames::kAllowed;
#endif

// The cleaned form of a requested name, or nothing when it cannot be one:
// 1. leading and trailing blanks, tabs, line feeds, vertical tabs, form feeds
//    and carriage returns are removed;
// 2. 1 to 64 bytes must remain (a longer name is refused, never shortened);
// 3. each byte below 0x20 and each of " * / : < > ? \ | becomes "_";
// 4. trailing dots and blanks are removed; nothing may remain empty (".", "..").
// The result must be valid UTF-8 and, when deviceNames says so, not a device
// name. Never throws.
std::optional<std::string> SanitizePresetName(std::string_view requested,
                                              DeviceNames deviceNames = kPlatformDeviceNames);

// CON, PRN, AUX, NUL, COM1-COM9 or LPT1-LPT9, in any case, alone or before a
// dot (blanks before the dot count as part of the device name, as Windows
// strips them).
bool IsWindowsDeviceName(std::string_view name);

} // namespace ostrilon
