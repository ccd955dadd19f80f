#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrilon {

// The files the command line writes, named by UTF-8 paths. A failure comes
// back as the system's reason (as strerror words it), so the user learns why,
// not only that.

// Why path cannot be written, or nothing when it can: checked before the work
// that would be lost. A file that does not exist yet is created to find out and
// removed again; an existing one is opened without being changed.
std::optional<std::string> OutputFileProblem(const std::string& path);

// Replaces the file's contents with bytes; why that failed, or nothing.
std::optional<std::string> WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace ostrilon
