#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrilon {

// Replaces the file at the UTF-8 path with bytes so that, whatever happens
// (a full disk, a crash of the process in the middle), the path holds either
// the previous file byte for byte or the complete new one. The bytes go to a
// new temporary file in the same folder, whose name starts with a dot and ends
// in ".tmp" (never ".json"), which is flushed to the disk and closed, every
// step checked, and then renamed over the path. On any failure the temporary
// file is removed and the result is false. An existing file's permissions
// pass to the new one (Linux and macOS). Never throws.
bool WriteFileAtomically(const std::string& utf8Path, std::string_view bytes);

// The same, and why a write failed, for a message to the user: an errno value
// in failure (0 on success), the system's own on Linux and macOS and the
// nearest one to the system's error on Windows (EIO when none is near).
bool WriteFileAtomically(const std::string& utf8Path, std::string_view bytes, int& failure);

// The name of the writer's temporary file for target, new at every call: in
// the same folder, a dot, the file's name, the process id and a counter of the
// process ("<pid>-<n>"), and ".tmp". No other writer in this or another
// process picks it at the same time.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target);

} // namespace ostrilon
