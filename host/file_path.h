#pragma once

#include <filesystem>
#include <string_view>

namespace ostrilon {

// The host takes file names as UTF-8 text (its command line is UTF-8 on every
// platform) and hands the file system their native form: UTF-16 on Windows,
// where a narrow name would be read in the system's code page and lose every
// character outside it.
std::filesystem::path NativeFilePath(std::string_view utf8);

} // namespace ostrilon
