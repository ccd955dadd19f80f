#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ostrilon {

// Conversions from double that never overflow: out-of-range values saturate
// and a value that is not a number becomes 0.

inline int32_t TruncateToInt32(double value)
{
  if (std::isnan(value))
    return 0;
  if (value >= 2147483647.0)
    return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0)
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Truncated toward zero and kept inside [low, high]; a value that is not a
// number gives low.
inline int32_t TruncateToRange(double value, int32_t low, int32_t high)
{
  if (!(value >= static_cast<double>(low)))
    return low;
  if (value >= static_cast<double>(high))
    return high;
  return static_cast<int32_t>(value);
}

// Halves are rounded away from zero.
inline int32_t RoundToInt32(double value)
{
  return TruncateToInt32(std::round(value));
}

} // namespace ostrilon
