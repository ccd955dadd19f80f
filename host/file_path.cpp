/*
 * Turns UTF-8 bytes into a path through char8_t, which std::filesystem::path reads as UTF-8.
 */
#include "host/file_path.h"

#include <string>

namespace ostrilon {

std::filesystem::path NativeFilePath(std::string_view utf8)
{
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

} // namespace ostrilon
