#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <process.h>
#else
#include <stdlib.h>
#endif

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

// A new empty folder in the temporary folder, named prefix and a part of its
// own, made by this call alone (not one that was there already).
inline std::filesystem::path FreshTemporaryFolder(const std::string& utf8Prefix)
{
#if defined(_WIN32)
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    const std::string name = utf8Prefix + std::to_string(_getpid()) + "-" + std::to_string(counter.fetch_add(1));
    if (std::filesystem::create_directory(temporary / Native(name)))
      return temporary / Native(name);
  }
  throw std::runtime_error("cannot create a temporary folder");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / (utf8Prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  return pattern;
#endif
}

} // namespace ostrilon::test
