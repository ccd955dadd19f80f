#pragma once

#include "framework/core/four_char_code.h"
#include "framework/core/plugin_config.h"

#include <cstdint>

namespace ostrilon {

// Who the plug-in is to hosts. The class ID words never change once released:
// hosts find the plug-in and its saved projects by them.
inline constexpr char kPluginName[] = "VaskorOstrilon";
inline constexpr char kMakerName[] = "Vaskor";
inline constexpr char kVersionText[] = "2.0.0";
inline constexpr int32_t kVersion = 0x00020000;
inline constexpr uint32_t kMakerCode = FourCharCode("VsKr");
inline constexpr uint32_t kUniqueId = FourCharCode("VsOn");
inline constexpr uint32_t kClassIdWord1 = 0x5A1C7E03;
inline constexpr uint32_t kClassIdWord2 = 0x9D4B2F61;
inline constexpr char kMakerUrl[] = "https://www.vaskor.invalid";
inline constexpr char kMakerEmail[] = "support@vaskor.invalid";

// The configuration the plug-in hands to its format wrapper.
PluginConfig MakePluginConfig();

} // namespace ostrilon
