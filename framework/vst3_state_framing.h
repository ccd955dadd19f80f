#pragma once

#include "framework/byte_buffer.h"
#include "framework/host_stream.h"

#include <functional>

namespace ostrilon {

// How the VST 3 wrapper frames the plug-in's state chunk in the host's stream:
// the chunk, then one 32-bit word holding the bypass state (1 bypassed, 0 not).

// The plug-in's state operations as the wrapper calls them: append a chunk to
// the buffer (false when nothing could be written), and restore from the chunk
// at a position (the position behind the chunk, or -1 when there is none).
using WriteStateChunkFn = std::function<bool(ByteBuffer&)>;
using ReadStateChunkFn = std::function<int(const ByteBuffer&, int)>;

// The host saves: the chunk and the bypass word are written at the stream's
// cursor. Returns false when the chunk or the stream failed; then the bypass
// word is not written.
bool Vst3GetState(HostStream& stream, const WriteStateChunkFn& writeStateChunk, bool bypassed);

// The host restores: everything from the stream's cursor on is read in blocks
// of 128 bytes, the chunk is restored from its start, and the bypass word is
// read where the chunk says it ends. Returns true when the bypass word was read
// (bypassed then holds it); when the chunk has no usable end or no word follows
// it, bypassed is left as it was.
bool Vst3SetState(HostStream& stream, const ReadStateChunkFn& readStateChunk, bool& bypassed);

} // namespace ostrilon
