/*
 * Gives the fuzz targets one temporary folder per process, with helpers that write and read whole
 * files in it. The first Get() creates the folder and points the environment at it, so it has to
 * run before code that looks up those variables. A target calls Empty() before its run and
 * FilesOutsidePresets() after it.
 */
#include "tests/fuzz/file_sandbox.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace ostrilon::fuzz {

namespace fs = std::filesystem;

FileSandbox& FileSandbox::Get()
{
  static FileSandbox sandbox;
  return sandbox;
}

FileSandbox::FileSandbox()
{
  // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string;
  // afterwards it holds the real path.
  std::string pattern = (fs::temp_directory_path() / "ostrilon-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create the fuzzing sandbox");
  mRoot = pattern;
  Empty();
  setenv("XDG_DATA_HOME", (mRoot / "data").c_str(), 1);
  setenv("HOME", (mRoot / "home").c_str(), 1);
}

FileSandbox::~FileSandbox()
{
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(mRoot, ignored);
}

void FileSandbox::Empty()
{
  std::error_code ignored;
  for (const char* folder : {"data", "home"})
  {
    fs::remove_all(mRoot / folder, ignored);
    fs::create_directories(mRoot / folder, ignored);
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(mRoot, ignored))
  {
    if (entry.path().filename() != "data" && entry.path().filename() != "home")
      fs::remove_all(entry.path(), ignored);
  }
}

std::vector<std::string> FileSandbox::FilesOutsidePresets(const std::vector<fs::path>& allowed) const
{
  std::vector<std::string> found;
  const fs::path presets = PresetsFolder();
  std::error_code error;
  for (fs::recursive_directory_iterator it(mRoot, error), end; !error && it != end; it.increment(error))
  {
    if (it->is_directory(error))
      continue;
    const fs::path& path = it->path();
    // Only direct children of Presets pass: Presets/a.json is skipped, while Presets/x/a.json is
    // reported unless allowed names it.
    if (path.parent_path() == presets)
      continue;
    bool known = false;
    for (const fs::path& file : allowed)
      known = known || path == file;
    if (!known)
      found.push_back("a file was written outside the Presets folder: " + path.string());
  }
  return found;
}

void WriteFile(const fs::path& path, const uint8_t* bytes, size_t size)
{
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace ostrilon::fuzz
