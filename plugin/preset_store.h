#pragma once

#include "plugin/parameter_values.h"
#include "plugin/preset_name.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {

// The user's presets: one file "<name>.json" each in the folder "Presets" of
// the per-user data folder, shared by every instance of the user. Every
// operation takes the folder's full UTF-8 path; an empty folder (not yet
// known) fails every operation and lists nothing. Nothing here throws.

// Held by every instance of the process around each file access to the
// folder: a whole listing, a whole write, a whole read. Parsing is done
// outside it.
std::mutex& PresetsMutex();

// dataFolder + "/Presets"; empty when dataFolder is.
std::string PresetsFolderPath(const std::string& dataFolder);

// Creates the folder and any missing parents. True when it exists afterwards.
bool CreatePresetsFolder(const std::string& presetsFolder);

// The names of the presets in the folder, sorted by byte value (capitals
// first). A file counts when it is a regular file (or a link to one) directly
// in the folder, its extension is exactly ".json" and its stem is valid UTF-8
// that SanitizePresetName keeps valid and unchanged. An error while walking
// the folder ends the walk, keeping what was found.
std::vector<std::string> ListPresets(const std::string& presetsFolder,
                                     DeviceNames deviceNames = kPlatformDeviceNames);

// Saves the state text as the preset of that name. When the name is valid and
// the folder known, name is replaced by its cleaned form first, so that the
// caller reports the name actually used. The folder is created when missing;
// the file is replaced atomically. False when the name is invalid, the folder
// unknown or not creatable, the state text no usable document, or the write
// failed (then the previous file is untouched).
bool SavePresetFile(const std::string& presetsFolder, std::string& name, std::string_view stateText,
                    DeviceNames deviceNames = kPlatformDeviceNames);

// The parsed document of the preset of that name (any JSON value; checking
// its content is PresetAssignments' work), with the same name replacement as
// SavePresetFile. Nothing when the name is invalid, the folder unknown, the
// file missing, no regular file, 1 MiB or larger, or not strict JSON within
// the nesting limit.
std::optional<nlohmann::json> ReadPresetDocument(const std::string& presetsFolder, std::string& name,
                                                 DeviceNames deviceNames = kPlatformDeviceNames);

// ReadPresetDocument followed by PresetAssignments: the values to store and
// then dispatch in index order, or nothing when the load must change nothing.
std::optional<std::vector<ParamAssignment>> LoadPresetValues(const std::string& presetsFolder, std::string& name,
                                                             const ParameterNames& names,
                                                             DeviceNames deviceNames = kPlatformDeviceNames);

} // namespace ostrilon
