/*
 * Moves bytes between callers and an in-memory vector at one shared cursor, which advances by the
 * amount transferred. Seeking never changes the size; only a write grows the vector.
 */
#include "framework/host_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ostrilon {

int HostStream::Read(void* out, int bytes)
{
  const auto size = static_cast<int64_t>(mBytes.size());
  if (bytes <= 0 || mCursor >= size)
    return 0;
  const int64_t count = std::min<int64_t>(bytes, size - mCursor);
  std::memcpy(out, mBytes.data() + mCursor, static_cast<size_t>(count));
  mCursor += count;
  return static_cast<int>(count);
}

bool HostStream::Write(const void* data, int bytes)
{
  if (bytes < 0)
    return false;
  const int64_t end = mCursor + bytes;
  try
  {
    // Growth comes before the copy and the cursor move, so a failed allocation changes nothing.
    // After a seek past the end, the gap is filled with zeros.
    if (end > static_cast<int64_t>(mBytes.size()))
      mBytes.resize(static_cast<size_t>(end));
  }
  catch (const std::exception&)
  {
    return false;
  }
  if (bytes > 0)
    std::memcpy(mBytes.data() + mCursor, data, static_cast<size_t>(bytes));
  mCursor = end;
  return true;
}

bool HostStream::Seek(int64_t pos)
{
  if (pos < 0)
    return false;
  mCursor = pos;
  return true;
}

} // namespace ostrilon
