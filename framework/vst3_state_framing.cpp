/*
 * Stores a plug-in's state as a chunk followed by a four-byte bypass word, leaving the chunk's
 * contents to callbacks. Reading buffers the whole rest of the stream, because only the chunk's
 * reader knows where the chunk ends.
 */
#include "framework/vst3_state_framing.h"

#include <cstdint>

namespace ostrilon {

bool Vst3GetState(HostStream& stream, const WriteStateChunkFn& writeStateChunk, bool bypassed)
{
  ByteBuffer chunk;
  if (!writeStateChunk(chunk))
    return false;
  if (!chunk.AppendInt32(bypassed ? 1 : 0))
    return false;
  return stream.Write(chunk.Data(), chunk.Size());
}

bool Vst3SetState(HostStream& stream, const ReadStateChunkFn& readStateChunk, bool& bypassed)
{
  const int64_t start = stream.Tell();
  ByteBuffer chunk;
  uint8_t block[128];
  for (;;)
  {
    const int got = stream.Read(block, static_cast<int>(sizeof(block)));
    if (got <= 0)
      break;
    if (!chunk.Append(block, got))
      return false;
  }

  const int end = readStateChunk(chunk, 0);
  if (end < 0)
    return false;
  // The loop read past the chunk, so the cursor returns to just behind it: start 100 and end 40
  // give 140.
  if (!stream.Seek(start + end))
    return false;
  uint8_t word[4];
  if (stream.Read(word, 4) != 4)
    return false;
  // Least significant byte first; bytes 01 00 00 00 give 1.
  const uint32_t value = static_cast<uint32_t>(word[0]) | (static_cast<uint32_t>(word[1]) << 8) |
                         (static_cast<uint32_t>(word[2]) << 16) | (static_cast<uint32_t>(word[3]) << 24);
  bypassed = value != 0;
  return true;
}

} // namespace ostrilon
