#pragma once

#include "framework/core/byte_buffer.h"

#include <string>

namespace ostrilon {

// One of the framework's own preset slots: a name and a saved state, filled
// once and kept for the life of the plug-in object.
struct IPreset
{
  bool mInitialized = false;
  std::string mName;
  ByteBuffer mChunk;
};

} // namespace ostrilon
