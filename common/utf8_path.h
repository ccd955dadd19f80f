#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrilon {

// Paths are held as UTF-8 text and turned into the platform's native form
// (UTF-16 on Windows) only where the file system is called.

// Well-formed UTF-8: no stray continuation bytes, no truncated or overlong
// sequences, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The native path for UTF-8 text. May throw (allocation, or text that is not
// UTF-8 on Windows): callers keep it inside their own no-throw boundary.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// The UTF-8 text of a native path, or nothing when it has none. Never throws.
std::optional<std::string> Utf8FromPath(const std::filesystem::path& path);

} // namespace ostrilon
