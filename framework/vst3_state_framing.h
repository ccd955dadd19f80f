#pragma once

#include "framework/byte_buffer.h"
#include "framework/vst3/bstream.h"

#include <functional>

namespace ostrilon {

// How the VST 3 wrapper frames the plug-in's state chunk in the host's stream:
// the chunk, then one 32-bit word holding the bypass state (1 bypassed, 0 not).

// The plug-in's state operations as the wrapper calls them: append a chunk to
// the buffer (false when nothing could be written), and restore from the chunk
// at a position (the position behind the chunk, or -1 when there is none).
using WriteStateChunkFn = std::function<bool(ByteBuffer&)>;
using ReadStateChunkFn = std::function<int(const ByteBuffer&, int)>;
// Where the chunk at a position ends (as the restore would return it), with
// nothing restored.
using StateChunkEndFn = std::function<int(const ByteBuffer&, int)>;

// The most a restore takes from a host's stream. A saved state is some tens of
// kilobytes; a stream that goes on beyond this is not one of ours.
inline constexpr int kMaxStateStreamBytes = 16 * 1024 * 1024;

// The host saves: the chunk and the bypass word are written at the stream's
// cursor. Returns false when the chunk or the stream failed.
bool Vst3GetState(vst3::IBStream& stream, const WriteStateChunkFn& writeStateChunk, bool bypassed);

enum class Vst3StateRead
{
  kStreamFailed,    // the stream reported an error or was too long
  kNoBypassWord,    // no bypass word follows where the chunk ends
  kNotRepositioned, // the stream could not be left behind the state
  kComplete,        // the chunk was handed to the plug-in and the bypass word read
};

// The host restores: everything from the stream's cursor on is read in blocks
// of 128 bytes, the frame is checked (the chunk's end, the bypass word behind
// it) and the stream left behind it; only then is the chunk restored from its
// start. Whatever else is returned, nothing was restored. bypassed is written
// only with kComplete.
Vst3StateRead Vst3SetState(vst3::IBStream& stream, const StateChunkEndFn& stateChunkEnd,
                           const ReadStateChunkFn& readStateChunk, bool& bypassed);

} // namespace ostrilon
