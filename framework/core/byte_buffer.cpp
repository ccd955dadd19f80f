/*
 * Keeps one growing byte array that callers walk by passing back the position each read returns.
 * The integer calls build their four bytes by shifts and go through Append and Read, so they share
 * the same bounds checks.
 */
#include "framework/core/byte_buffer.h"

#include <cstring>
#include <new>

namespace ostrilon {

bool ByteBuffer::Append(const void* data, int bytes)
{
  if (bytes < 0 || (bytes > 0 && data == nullptr))
    return false;
  // Summed in 64 bits, since an int sum could overflow before the comparison.
  if (static_cast<int64_t>(mBytes.size()) + bytes > INT32_MAX)
    return false;
  try
  {
    const auto* first = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), first, first + bytes);
  }
  catch (const std::bad_alloc&)
  {
    return false; // insert gives the strong guarantee: the buffer is unchanged
  }
  return true;
}

bool ByteBuffer::AppendInt32(int32_t value)
{
  // Unsigned, so the shifts are well defined for negative values: -2 is stored as FE FF FF FF.
  const auto word = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                            static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
  return Append(bytes, 4);
}

int ByteBuffer::Read(void* out, int bytes, int pos) const
{
  if (pos < 0 || bytes < 0 || static_cast<int64_t>(pos) + bytes > Size())
    return -1;
  if (bytes > 0)
    std::memcpy(out, mBytes.data() + pos, static_cast<size_t>(bytes));
  return pos + bytes;
}

int ByteBuffer::ReadInt32(int32_t& value, int pos) const
{
  uint8_t bytes[4];
  const int end = Read(bytes, 4, pos);
  if (end < 0)
    return -1;
  const uint32_t word = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                        (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  // Assigned only after a full read, so a failure leaves the caller's value alone.
  value = static_cast<int32_t>(word);
  return end;
}

} // namespace ostrilon
