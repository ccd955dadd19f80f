#include "framework/wrappers/vst3/vst3_state_framing.h"

#include <cstdint>

namespace ostrilon {

using namespace vst3;

namespace {

// Writes every byte or reports failure; a stream may take a write in parts.
bool WriteAll(IBStream& stream, const uint8_t* data, int size)
{
  while (size > 0)
  {
    int32_t written = 0;
    if (stream.write(const_cast<uint8_t*>(data), size, &written) != kResultOk || written <= 0 || written > size)
      return false;
    data += written;
    size -= written;
  }
  return true;
}

} // namespace

bool Vst3GetState(IBStream& stream, const WriteStateChunkFn& writeStateChunk, bool bypassed)
{
  ByteBuffer chunk;
  if (!writeStateChunk(chunk))
    return false;
  if (!chunk.AppendInt32(bypassed ? 1 : 0))
    return false;
  return WriteAll(stream, chunk.Data(), chunk.Size());
}

Vst3StateRead Vst3SetState(IBStream& stream, const StateChunkEndFn& stateChunkEnd,
                           const ReadStateChunkFn& readStateChunk, bool& bypassed)
{
  int64_t start = 0;
  if (stream.tell(&start) != kResultOk || start < 0)
    start = 0;

  // kResultOk with no bytes, or kResultFalse, is the end of the stream (a
  // stream may say so with its last bytes, which still count); any other
  // answer is an error, and a half-read state is never applied.
  ByteBuffer chunk;
  uint8_t block[128];
  for (;;)
  {
    int32_t got = 0;
    const tresult result = stream.read(block, static_cast<int32_t>(sizeof(block)), &got);
    const bool last = result == kResultFalse;
    if (last && got <= 0)
      break;
    if ((result != kResultOk && !last) || got < 0 || got > static_cast<int32_t>(sizeof(block)))
      return Vst3StateRead::kStreamFailed;
    if (got == 0)
      break;
    if (chunk.Size() > kMaxStateStreamBytes - got || !chunk.Append(block, got))
      return Vst3StateRead::kStreamFailed;
    if (last)
      break;
  }

  // The whole frame is checked before the plug-in sees the chunk, so that a
  // restore the host is told failed has changed nothing.
  const int end = stateChunkEnd(chunk, 0);
  int32_t word = 0;
  if (end < 0 || chunk.ReadInt32(word, end) < 0)
    return Vst3StateRead::kNoBypassWord;
  // The host reads on from where the state ends.
  if (stream.seek(start + end + 4, IBStream::kIBSeekSet, nullptr) != kResultOk)
    return Vst3StateRead::kNotRepositioned;
  readStateChunk(chunk, 0);
  bypassed = word != 0;
  return Vst3StateRead::kComplete;
}

} // namespace ostrilon
