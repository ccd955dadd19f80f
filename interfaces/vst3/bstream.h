#pragma once

#include "interfaces/vst3/base.h"

// The host's byte stream: state is saved into and restored from one of these.

namespace ostrilon::vst3 {

class IBStream : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

  enum IStreamSeekMode : int32_t
  {
    kIBSeekSet = 0,
    kIBSeekCur = 1,
    kIBSeekEnd = 2,
  };

  // numBytesRead / numBytesWritten / result may be null.
  virtual tresult OSTRILON_VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
  virtual tresult OSTRILON_VST3_CALL write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
  virtual tresult OSTRILON_VST3_CALL seek(int64_t pos, int32_t mode, int64_t* result) = 0;
  virtual tresult OSTRILON_VST3_CALL tell(int64_t* pos) = 0;

protected:
  ~IBStream() = default;
};

class ISizeableStream : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);

  virtual tresult OSTRILON_VST3_CALL getStreamSize(int64_t& size) = 0;
  virtual tresult OSTRILON_VST3_CALL setStreamSize(int64_t size) = 0;

protected:
  ~ISizeableStream() = default;
};

} // namespace ostrilon::vst3
