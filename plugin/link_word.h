#pragma once

#include "engine/numeric_conversion.h"
#include "plugin/link_group_node.h"

#include <cstdint>

namespace ostrilon {

// The link word of an instance: the output lane in bits 0 to 4 and the link
// group from bit 5 up. Group 32 with lane 16 is 1040.
inline constexpr int kLinkGroupCount = 32;
inline constexpr int kLinkLaneCount = 16;
inline constexpr int kLinkGroupShift = 5;
inline constexpr int32_t kLinkLaneBits = (1 << kLinkGroupShift) - 1;

// The word formed from the plain "Output lane" and "Link group" values.
inline int32_t LinkWordFromValues(double outputLane, double linkGroup)
{
  return MakeLinkWord(TruncateToRange(outputLane, 0, kLinkLaneCount),
                      TruncateToRange(linkGroup, 0, kLinkGroupCount));
}

inline constexpr int LinkWordLane(int32_t word) { return static_cast<int>(word & kLinkLaneBits); }
inline constexpr int LinkWordGroup(int32_t word) { return static_cast<int>(word >> kLinkGroupShift); }

static_assert(MakeLinkWord(16, 32) == 1040);
static_assert(MakeLinkWord(7, 2) == 71);

} // namespace ostrilon
