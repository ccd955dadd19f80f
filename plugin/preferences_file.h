#pragma once

#include <string>

namespace ostrilon {

// The editor's preferences, shared by every instance of the user: one JSON
// object in "preferences.json" of the per-user data folder. "dark" is the
// theme (0 follows the system, 1 light, 2 dark), "tooltips" whether tooltips
// are shown; keys this system does not know are kept when the file is
// rewritten.

inline constexpr int kDefaultDark = 2;
inline constexpr bool kDefaultTooltips = true;

struct EditorPreferenceValues
{
  int mDark = kDefaultDark;
  bool mTooltips = kDefaultTooltips;
};

// dataFolder + "/preferences.json"; empty when dataFolder is.
std::string PreferencesFilePath(const std::string& dataFolder);

// The preferences the file holds. "dark" counts only as an integer 0 to 2 and
// "tooltips" only as a boolean; anything else, a missing, unreadable, too
// large or too deeply nested file, text that is not JSON or not an object, or
// an empty dataFolder, gives the defaults. Never throws.
EditorPreferenceValues ReadPreferencesFile(const std::string& dataFolder);

// Rewrites the file with "dark" and "tooltips" set to values and every other
// key of the current file kept (a current file that is no usable object is
// replaced by one of just the two keys). The text is compact with sorted keys
// and no line end. The data folder is created when missing (one level). The
// file is replaced atomically: false, and the previous file untouched, when
// anything failed. Never throws.
bool WritePreferencesFile(const std::string& dataFolder, EditorPreferenceValues values);

} // namespace ostrilon
