#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrilon {

// The files the command line writes, named by UTF-8 paths. A failure comes
// back as the system's reason (as strerror words it), so the user learns why,
// not only that.

// A regular file (or a name not yet taken) is replaced whole or not at all:
// the bytes go to a new file beside it, which takes its place only when
// complete (common/atomic_file_write.h). Its folder must therefore take a new
// file: an existing file in a read-only folder is refused, unchanged. A
// symbolic link stays and the file it names is replaced. A pipe or a device
// (/dev/stdout) is written directly.

// Why path cannot be written, or nothing when it can: checked before the work
// that would be lost. A new file is made beside it and removed again; an
// existing one is opened without being changed.
std::optional<std::string> OutputFileProblem(const std::string& path);

// Replaces the file with bytes; why that failed, or nothing. On a failure a
// file that was there holds its previous bytes and no temporary file is left.
std::optional<std::string> WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace ostrilon
