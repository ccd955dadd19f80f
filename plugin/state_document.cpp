/*
 * Writes parameter values as JSON text inside a length-prefixed chunk, and reads them back in two
 * separate steps. FindStateText only locates the text and the chunk's end; ParseStateDocument then
 * checks the text and maps names to indices. Keeping them apart lets a caller continue behind a
 * chunk whose text turns out to be unusable.
 */
#include "plugin/state_document.h"

#include "common/bounded_json.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostrilon {

using nlohmann::json;

std::optional<std::string> BuildStateText(std::span<const NamedValue> valuesInIndexOrder)
{
  try
  {
    // Made an array explicitly, so that an empty list of values is written as [] and not as null.
    json params = json::array();
    for (const NamedValue& entry : valuesInIndexOrder)
      params.push_back(json{{"name", std::string(entry.mName)}, {"value", entry.mValue}});
    const json document{{"params", std::move(params)}, {"version", std::string(kStateVersion)}};
    return DumpJson(document);
  }
  catch (...)
  {
    return std::nullopt;
  }
}

bool AppendStateChunk(ByteBuffer& chunk, std::string_view text)
{
  // The length word's 4 bytes count too: the longest text is 2147483643 bytes, which keeps a chunk
  // starting at 0 within 32 bits.
  if (text.size() > static_cast<size_t>(INT32_MAX) - 4)
    return false;
  const int start = chunk.Size();
  if (chunk.AppendInt32(static_cast<int32_t>(text.size())) &&
      chunk.Append(text.data(), static_cast<int>(text.size())))
    return true;
  // Needed when the length word was appended but the text was not; a lone length word would
  // mislead the next reader.
  chunk.Truncate(start);
  return false;
}

bool AppendStateDocument(ByteBuffer& chunk, std::span<const NamedValue> valuesInIndexOrder)
{
  const std::optional<std::string> text = BuildStateText(valuesInIndexOrder);
  return text && AppendStateChunk(chunk, *text);
}

StateChunkText FindStateText(const ByteBuffer& chunk, int startPos)
{
  int32_t length = 0;
  const int textStart = chunk.ReadInt32(length, startPos);
  if (textStart < 0)
    return {};
  // Added in 64 bits: a text start of 4 and a length of 2147483647 would overflow an int.
  const int64_t end = static_cast<int64_t>(textStart) + length;
  if (length < 0 || end > INT32_MAX)
    return {};
  StateChunkText found;
  // Set before the text is examined: a length of 100 at position 0 gives 104 even in a 50-byte
  // buffer.
  found.mEnd = static_cast<int>(end);
  if (length == 0 || end > chunk.Size())
    return found;
  const auto* text = reinterpret_cast<const char*>(chunk.Data()) + textStart;
  const void* zero = std::memchr(text, 0, static_cast<size_t>(length));
  const size_t textBytes = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : static_cast<size_t>(length);
  // The view points into the chunk's own bytes, so it must be used before the chunk is changed or
  // destroyed.
  found.mText = std::string_view(text, textBytes);
  return found;
}

namespace {

// Checks one entry of "params"; adds its value when it names a parameter.
bool TakeEntry(const json& entry, const ParameterNames& names, std::vector<ParamAssignment>& out)
{
  if (!entry.is_object())
    return false;
  const auto name = entry.find("name");
  if (name == entry.end() || !name->is_string())
    return true;
  // The value is examined only after the name has matched, so an entry for an unknown parameter
  // may hold anything.
  const int index = names.Find(name->get_ref<const std::string&>());
  if (index < 0)
    return true;
  const auto value = entry.find("value");
  if (value == entry.end() || !value->is_number())
    return false;
  const double plain = value->get<double>();
  if (!std::isfinite(plain))
    return false;
  out.push_back({index, plain});
  return true;
}

} // namespace

std::optional<std::vector<ParamAssignment>> ParseStateDocument(std::string_view text, const ParameterNames& names)
{
  try
  {
    const std::optional<json> document = ParseJsonBounded(text);
    if (!document || !document->is_object())
      return std::nullopt;
    const auto params = document->find("params");
    if (params == document->end())
      return std::nullopt;

    std::vector<ParamAssignment> assignments;
    if (params->is_array() || params->is_object())
    {
      // The member names of an object play no part: {"a":{"name":"x","value":1}} sets x.
      for (const json& entry : *params) // an object's iteration yields its member values
        if (!TakeEntry(entry, names, assignments))
          return std::nullopt;
    }
    else if (!params->is_null())
    {
      // Objects took the branch above, so a plain value such as 5 fails TakeEntry's first test and
      // the document is refused. A null skips both branches and still counts as usable.
      if (!TakeEntry(*params, names, assignments))
        return std::nullopt;
    }
    return LastValuePerParameter(assignments);
  }
  catch (...)
  {
    return std::nullopt;
  }
}

} // namespace ostrilon
