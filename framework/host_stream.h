#pragma once

#include <cstdint>
#include <vector>

namespace ostrilon {

// The host's byte stream that state is saved to and restored from, held in
// memory: reads and writes at a cursor that can be moved anywhere at or after
// the start. Reading past the end yields fewer bytes (none beyond it).
class HostStream
{
public:
  HostStream() = default;
  explicit HostStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}

  // Returns the number of bytes read, 0 to bytes.
  int Read(void* out, int bytes);
  // Writes at the cursor, overwriting and extending; false leaves the stream as it was.
  bool Write(const void* data, int bytes);
  bool Seek(int64_t pos);
  int64_t Tell() const { return mCursor; }

  const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
  std::vector<uint8_t> mBytes;
  int64_t mCursor = 0;
};

} // namespace ostrilon
