/*
 * Packs a document between a length word and a zero bypass word, and takes it out again after
 * checking the claimed length against the bytes present.
 */
#include "host/hosting/state_stream.h"

namespace ostrilon {

namespace {

void AppendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
  // Low byte first on every machine: 258 becomes 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<uint8_t>(word >> shift));
}

} // namespace

std::vector<uint8_t> StateStreamForDocument(std::string_view document)
{
  if (document.size() > INT32_MAX - 8)
    return {};
  std::vector<uint8_t> stream;
  stream.reserve(document.size() + 8);
  AppendWord(stream, static_cast<uint32_t>(document.size()));
  stream.insert(stream.end(), document.begin(), document.end());
  AppendWord(stream, 0);
  return stream;
}

std::optional<std::string> DocumentInStateStream(const std::vector<uint8_t>& stream)
{
  if (stream.size() < 4)
    return std::nullopt;
  const uint32_t length = static_cast<uint32_t>(stream[0]) | (static_cast<uint32_t>(stream[1]) << 8) |
                          (static_cast<uint32_t>(stream[2]) << 16) | (static_cast<uint32_t>(stream[3]) << 24);
  // The size check above keeps the subtraction from wrapping; bytes after the document are
  // ignored.
  if (length > INT32_MAX || length > stream.size() - 4)
    return std::nullopt;
  return std::string(stream.begin() + 4, stream.begin() + 4 + length);
}

} // namespace ostrilon
