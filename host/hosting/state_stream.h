#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// What a VST 3 host keeps of the plug-in's state: the state chunk (the 32-bit
// little-endian length of the document, then the document) followed by the
// 32-bit bypass word. The command line deals in the document alone.

// The stream for a document, not bypassed. Empty when the document is too long
// for a chunk.
std::vector<uint8_t> StateStreamForDocument(std::string_view document);

// The document of a stream, or nothing when the stream is shorter than its
// length word claims.
std::optional<std::string> DocumentInStateStream(const std::vector<uint8_t>& stream);

} // namespace ostrilon
