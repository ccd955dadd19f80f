/*
 * Implements a growable byte buffer with one cursor shared by reads, writes and seeks. The cursor
 * may sit past the last byte: a read there succeeds with zero bytes, and a write there first
 * extends the buffer. Positions and sizes are held to INT32_MAX, and a refused call leaves bytes
 * and cursor unchanged.
 */
#include "host/hosting/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ostrilon {

using namespace vst3;

namespace {

constexpr int64_t kMaxStreamBytes = INT32_MAX;

} // namespace

tresult MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
  if (numBytesRead)
    *numBytesRead = 0;
  if (numBytes < 0 || (numBytes > 0 && !buffer))
    return kInvalidArgument;
  const auto size = static_cast<int64_t>(mBytes.size());
  // With 10 bytes and the cursor at 8, a request for 4 gives 2; a cursor past the end gives 0, not
  // a negative count.
  const int64_t count = mCursor >= size ? 0 : std::min<int64_t>(numBytes, size - mCursor);
  if (count > 0)
    std::memcpy(buffer, mBytes.data() + mCursor, static_cast<size_t>(count));
  mCursor += count;
  if (numBytesRead)
    *numBytesRead = static_cast<int32_t>(count);
  return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
  if (numBytesWritten)
    *numBytesWritten = 0;
  if (numBytes < 0 || (numBytes > 0 && !buffer))
    return kInvalidArgument;
  const int64_t end = mCursor + numBytes;
  if (end > kMaxStreamBytes)
    return kOutOfMemory;
  try
  {
    // Only growth resizes, so overwriting in the middle keeps the tail. Resizing zero-fills a gap:
    // 4 bytes, the cursor at 6 and 2 bytes written give 8 bytes, with bytes 4 and 5 zero.
    if (end > static_cast<int64_t>(mBytes.size()))
      mBytes.resize(static_cast<size_t>(end));
  }
  catch (const std::bad_alloc&)
  {
    return kOutOfMemory;
  }
  if (numBytes > 0)
    std::memcpy(mBytes.data() + mCursor, buffer, static_cast<size_t>(numBytes));
  mCursor = end;
  if (numBytesWritten)
    *numBytesWritten = numBytes;
  return kResultOk;
}

tresult MemoryStream::seek(int64_t pos, int32_t mode, int64_t* result)
{
  int64_t base = 0;
  switch (mode)
  {
  case kIBSeekSet: base = 0; break;
  case kIBSeekCur: base = mCursor; break;
  case kIBSeekEnd: base = static_cast<int64_t>(mBytes.size()); break;
  default: return kInvalidArgument;
  }
  const int64_t target = base + pos;
  if (target < 0 || target > kMaxStreamBytes)
    return kInvalidArgument;
  mCursor = target;
  if (result)
    *result = mCursor;
  return kResultOk;
}

tresult MemoryStream::tell(int64_t* pos)
{
  if (!pos)
    return kInvalidArgument;
  *pos = mCursor;
  return kResultOk;
}

tresult MemoryStream::getStreamSize(int64_t& size)
{
  size = static_cast<int64_t>(mBytes.size());
  return kResultOk;
}

tresult MemoryStream::setStreamSize(int64_t size)
{
  if (size < 0 || size > kMaxStreamBytes)
    return kInvalidArgument;
  try
  {
    // The cursor stays put, so after a shrink it may lie beyond the end.
    mBytes.resize(static_cast<size_t>(size));
  }
  catch (const std::bad_alloc&)
  {
    return kOutOfMemory;
  }
  return kResultOk;
}

} // namespace ostrilon
