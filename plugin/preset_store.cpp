/*
 * Keeps presets as files in one folder and lists, saves and loads them. Saving and loading first
 * clean the name, then derive the path from the cleaned form, so both reach the same file for the
 * same request. One process-wide mutex covers the listing, the write and the read, while building
 * and parsing documents happens outside it. Loading hands the parsed document to
 * PresetAssignments, which decides whether its content can be used.
 */
#include "plugin/preset_store.h"

#include "common/atomic_file_write.h"
#include "common/bounded_file_read.h"
#include "common/bounded_json.h"
#include "common/utf8_path.h"
#include "plugin/preset_document.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ostrilon {

namespace {

constexpr std::string_view kPresetExtension = ".json";

// cleanedName must come from SanitizePresetName: with "/" and "\" replaced there, the path stays
// directly inside presetsFolder.
std::string PresetFilePath(const std::string& presetsFolder, const std::string& cleanedName)
{
  return presetsFolder + "/" + cleanedName + std::string(kPresetExtension);
}

// Cleans name in place; false (name untouched) when it is invalid or the
// folder is not known.
bool CleanName(const std::string& presetsFolder, std::string& name, DeviceNames deviceNames)
{
  if (presetsFolder.empty())
    return false;
  std::optional<std::string> cleaned = SanitizePresetName(name, deviceNames);
  if (!cleaned)
    return false;
  name = std::move(*cleaned);
  return true;
}

} // namespace

std::mutex& PresetsMutex()
{
  // The static is constructed at the first call, which the language makes thread-safe, so no
  // start-up order matters.
  static std::mutex mutex;
  return mutex;
}

std::string PresetsFolderPath(const std::string& dataFolder)
{
  if (dataFolder.empty())
    return {};
  return dataFolder + "/Presets";
}

bool CreatePresetsFolder(const std::string& presetsFolder)
{
  if (presetsFolder.empty())
    return false;
  try
  {
    const std::filesystem::path folder = PathFromUtf8(presetsFolder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // This test decides, not the call above, which returns false for a folder that already exists.
    // A regular file of that name gives false here.
    return std::filesystem::is_directory(folder, error);
  }
  catch (...)
  {
    return false;
  }
}

std::vector<std::string> ListPresets(const std::string& presetsFolder, DeviceNames deviceNames)
{
  std::vector<std::string> names;
  if (presetsFolder.empty())
    return names;
  try
  {
    const std::filesystem::path folder = PathFromUtf8(presetsFolder);
    {
      const std::lock_guard lock(PresetsMutex());
      std::error_code error;
      // The overloads taking an error code are used because the plain ones throw. A missing folder
      // sets error at construction, so the loop body never runs and the list is empty.
      for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
           entry.increment(error))
      {
        // A separate error code, so that one entry whose type cannot be read is skipped without
        // ending the walk.
        std::error_code typeError;
        if (!entry->is_regular_file(typeError))
          continue;
        const std::optional<std::string> fileName = Utf8FromPath(entry->path().filename());
        // The size must exceed the extension's 5 bytes, so a file named just ".json" is skipped.
        if (!fileName || fileName->size() <= kPresetExtension.size() || !fileName->ends_with(kPresetExtension))
          continue;
        const std::string stem = fileName->substr(0, fileName->size() - kPresetExtension.size());
        const std::optional<std::string> cleaned = SanitizePresetName(stem, deviceNames);
        // Loading cleans the name again, so a stem that cleaning alters could not be opened by its
        // listed name: "a:b" would lead to "a_b.json".
        if (cleaned && *cleaned == stem)
          names.push_back(stem);
      }
    }
    std::sort(names.begin(), names.end()); // char_traits<char> compares bytes as unsigned
  }
  catch (...)
  {
    // keep what was collected
  }
  return names;
}

bool SavePresetFile(const std::string& presetsFolder, std::string& name, std::string_view stateText,
                    DeviceNames deviceNames)
{
  try
  {
    if (!CleanName(presetsFolder, name, deviceNames))
      return false;
    if (!CreatePresetsFolder(presetsFolder))
      return false;
    // Built from the cleaned name, so the "name" inside the document matches the file's stem. It
    // is done before the lock, and a failure here leaves the existing file alone.
    const std::optional<std::string> text = BuildPresetText(stateText, name);
    if (!text)
      return false;
    const std::string path = PresetFilePath(presetsFolder, name);
    const std::lock_guard lock(PresetsMutex());
    return WriteFileAtomically(path, *text);
  }
  catch (...)
  {
    return false;
  }
}

std::optional<nlohmann::json> ReadPresetDocument(const std::string& presetsFolder, std::string& name,
                                                 DeviceNames deviceNames)
{
  try
  {
    if (!CleanName(presetsFolder, name, deviceNames))
      return std::nullopt;
    const std::string path = PresetFilePath(presetsFolder, name);
    std::optional<std::string> text;
    {
      const std::lock_guard lock(PresetsMutex());
      text = ReadSmallRegularFile(path);
    }
    if (!text)
      return std::nullopt;
    return ParseJsonBounded(*text);
  }
  catch (...)
  {
    return std::nullopt;
  }
}

std::optional<std::vector<ParamAssignment>> LoadPresetValues(const std::string& presetsFolder, std::string& name,
                                                             const ParameterNames& names, DeviceNames deviceNames)
{
  // No try block is needed, since both functions called here catch their own exceptions. name may
  // already hold its cleaned form when nothing is returned.
  const std::optional<nlohmann::json> document = ReadPresetDocument(presetsFolder, name, deviceNames);
  if (!document)
    return std::nullopt;
  return PresetAssignments(*document, names);
}

} // namespace ostrilon
