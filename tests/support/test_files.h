#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace ostrilon::test {

// Tests name files by UTF-8 text, as the plug-in does. Standard library calls
// take a narrow text in the system's code page on Windows, so every name goes
// through these to its native form (UTF-16 there).

inline std::filesystem::path Native(std::string_view utf8)
{
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8(const std::filesystem::path& path)
{
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

inline void WriteBytes(std::string_view utf8Path, std::string_view bytes)
{
  std::ofstream(Native(utf8Path), std::ios::binary) << bytes;
}

// Empty when the file cannot be read.
inline std::string ReadBytes(std::string_view utf8Path)
{
  std::ifstream in(Native(utf8Path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace ostrilon::test
