#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrilon::fuzz {

// A temporary folder that stands for the user's files for the life of the
// fuzzing process: XDG_DATA_HOME and HOME point into it, so nothing a run
// does reaches the machine's real files, and each run starts from it empty.
class FileSandbox
{
public:
  static FileSandbox& Get();

  // Removes everything in it; the data home and the home folder stay, empty.
  void Empty();

  // The product's per-user data folder and its Presets folder (neither is
  // created here).
  std::filesystem::path DataFolder() const { return mRoot / "data" / "VaskorOstrilon"; }
  std::filesystem::path PresetsFolder() const { return DataFolder() / "Presets"; }

  // Every file anywhere in the sandbox that is neither inside the Presets
  // folder nor one of allowed; empty when a run wrote nothing else.
  std::vector<std::string> FilesOutsidePresets(const std::vector<std::filesystem::path>& allowed = {}) const;

  ~FileSandbox();

private:
  FileSandbox();
  std::filesystem::path mRoot;
};

// Writes bytes as the file at path, creating its folder.
void WriteFile(const std::filesystem::path& path, const uint8_t* bytes, size_t size);
std::string ReadFile(const std::filesystem::path& path);

} // namespace ostrilon::fuzz
