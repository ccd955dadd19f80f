#pragma once

#include "interfaces/aax/aax_interfaces.h"
#include "framework/core/four_char_code.h"

#include <array>

namespace ostrilon {

// The AAX plug-in ID of each channel-I/O configuration, by configuration number.
inline constexpr std::array<AAX_CTypeID, 2> AaxPluginTypeIds = {FourCharCode("EFN1"), FourCharCode("EFN2")};

} // namespace ostrilon
