#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrilon {

// The buffer a plug-in's state is saved into and restored from: bytes are
// appended at the end and read back at a position. Sizes and positions are
// ints, as the state operations exchange them; the buffer never grows beyond
// INT32_MAX bytes. Nothing here throws: a failed append reports false and
// leaves the buffer as it was.
class ByteBuffer
{
public:
  ByteBuffer() = default;

  bool Append(const void* data, int bytes);
  // Appends the 32-bit word little-endian, the order of every target platform.
  bool AppendInt32(int32_t value);

  // Copies bytes from position pos into out. Returns the position behind them,
  // or -1 (out untouched) when pos is negative or fewer than bytes follow it.
  int Read(void* out, int bytes, int pos) const;
  int ReadInt32(int32_t& value, int pos) const;

  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* Data() const { return mBytes.data(); }
  void Clear() { mBytes.clear(); }
  // Drops everything from position size on (nothing when size is not smaller).
  void Truncate(int size)
  {
    if (size >= 0 && size < Size())
      mBytes.resize(static_cast<size_t>(size));
  }

private:
  std::vector<uint8_t> mBytes;
};

} // namespace ostrilon
