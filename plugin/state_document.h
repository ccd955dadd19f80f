#pragma once

#include "framework/core/byte_buffer.h"
#include "plugin/parameter_values.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// The plug-in's state as the host keeps it: a JSON object
// {"params":[{"name":...,"value":...},...],"version":"2.0.0"} listing every
// parameter's plain value under its name, written compact, and stored in a
// chunk as its 32-bit little-endian byte length followed by the text.

inline constexpr std::string_view kStateVersion = "2.0.0";

// The compact text for the values in index order; every value is written as a
// floating-point number (16 as 16.0). Nothing only when memory runs out or a
// name is not valid UTF-8. Never throws.
std::optional<std::string> BuildStateText(std::span<const NamedValue> valuesInIndexOrder);

// Appends the length word and the text. False (buffer unchanged) when the
// text does not fit a chunk or the buffer cannot grow.
bool AppendStateChunk(ByteBuffer& chunk, std::string_view text);

// Both of the above: what the plug-in's state-save operation appends.
bool AppendStateDocument(ByteBuffer& chunk, std::span<const NamedValue> valuesInIndexOrder);

// Where the chunk at a position ends and the text it holds.
struct StateChunkText
{
  // The position behind the chunk as its length word claims it (start + 4 + L),
  // also when the buffer is shorter; -1 when no length word can be read at the
  // start, or when the length is negative or its end lies beyond 32 bits, so
  // that whatever follows a chunk is never looked for inside it.
  int mEnd = -1;
  // The text, cut at its first zero byte; empty when the chunk holds none (a
  // length of zero, or more bytes claimed than the buffer holds).
  std::string_view mText;
};

StateChunkText FindStateText(const ByteBuffer& chunk, int startPos);

// The values a state text sets, checked completely before anything is used:
// nothing when the text is not JSON, not an object, has no "params", or when
// an entry of "params" is not an object or names a parameter without giving
// it a number. "params" may be an array (its elements), an object (its member
// values), null (no entries) or any other value (that value as the only
// entry). Entries without a string "name", or naming no parameter, are
// ignored; "version" is not examined. The result has one assignment per named
// parameter (the last one wins), in index order. Never throws.
std::optional<std::vector<ParamAssignment>> ParseStateDocument(std::string_view text, const ParameterNames& names);

} // namespace ostrilon
