#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ostrilon {

// Presets and preferences are small; anything this size or larger is not one.
inline constexpr int64_t kMaxSmallFileBytes = 1 << 20;

// The whole content of the file at the UTF-8 path, when it is a regular file
// (a link to one counts) smaller than kMaxSmallFileBytes. Nothing for a missing
// file, a folder, a FIFO, a device, a larger file or any read error. Opening
// never waits for a writer (a FIFO is refused, not opened for reading). Never
// throws.
std::optional<std::string> ReadSmallRegularFile(const std::string& utf8Path);

} // namespace ostrilon
