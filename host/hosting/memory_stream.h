#pragma once

#include "interfaces/vst3/bstream.h"
#include "host/hosting/host_object.h"

#include <cstdint>
#include <vector>

namespace ostrilon {

// The host's byte stream that state is saved to and restored from, held in
// memory: reads and writes at a cursor that can be moved anywhere at or after
// the start. Reading past the end yields fewer bytes (none beyond it).
class MemoryStream final : public HostObject<vst3::IBStream, vst3::ISizeableStream>
{
public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}

  vst3::tresult OSTRILON_VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
  vst3::tresult OSTRILON_VST3_CALL write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
  vst3::tresult OSTRILON_VST3_CALL seek(int64_t pos, int32_t mode, int64_t* result) override;
  vst3::tresult OSTRILON_VST3_CALL tell(int64_t* pos) override;
  vst3::tresult OSTRILON_VST3_CALL getStreamSize(int64_t& size) override;
  vst3::tresult OSTRILON_VST3_CALL setStreamSize(int64_t size) override;

  const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
  ~MemoryStream() override = default;

  std::vector<uint8_t> mBytes;
  int64_t mCursor = 0;
};

// A new stream with the host's one reference.
inline Owned<MemoryStream> MakeMemoryStream(std::vector<uint8_t> bytes = {})
{
  return Owned<MemoryStream>(new MemoryStream(std::move(bytes)));
}

} // namespace ostrilon
