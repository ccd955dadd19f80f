/*
 * Looks up the stem format in a table indexed by channel count minus one.
 */
#include "aax/aax_stem_format.h"

#include "interfaces/aax/aax_interfaces.h"

#include <array>

namespace ostrilon {

uint32_t AaxStemFormatByChannels(int channels)
{
  static constexpr uint32_t kNone = AAX_eStemFormat_None;
  // In each hex entry the low 16 bits equal the channel count: 0x1a000c sits at index 11, for 12
  // channels.
  static constexpr std::array<uint32_t, 16> kFormats = {
    AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo, 0x20003, 0xe0004, 0x50005, 0x60006, 0xb0007,  0xc0008,
    0x120009,             0xd000a,                kNone,   0x1a000c, kNone,  kNone,   kNone,    0x130010,
  };
  if (channels < 1 || channels > static_cast<int>(kFormats.size()))
    return kNone;
  return kFormats[static_cast<size_t>(channels - 1)];
}

} // namespace ostrilon
