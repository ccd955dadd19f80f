#pragma once

#include <cstdint>

namespace ostrilon {

// The AAX stem format of a bus with a channel count; AAX_eStemFormat_None for
// a count that has no stem format (outside 1 to 16, and 11, 13, 14 and 15).
uint32_t AaxStemFormatByChannels(int channels);

} // namespace ostrilon
