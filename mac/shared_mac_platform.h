#pragma once

namespace ostrilon::mac {

struct MacPlatform;

// AppKit and WebKit behind the macOS editor host's platform interfaces, for
// the life of the process (macOS only: defined in shared_mac_platform.mm).
const MacPlatform& SharedMacPlatform();

} // namespace ostrilon::mac
