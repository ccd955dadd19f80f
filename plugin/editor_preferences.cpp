#include "plugin/vaskor_ostrilon.h"

#include "framework/core/user_data_folder.h"
#include "plugin/plugin_identity.h"
#include "plugin/preferences_file.h"
#include "plugin/preset_store.h"

namespace ostrilon {

void VaskorOstrilon::LoadPreferences()
{
  try
  {
    const std::string dataFolder = UserDataFolderPath(kPluginName);
    mPresetsFolder = PresetsFolderPath(dataFolder);
    CreatePresetsFolder(mPresetsFolder); // a folder that cannot be made fails the preset operations later
    const EditorPreferenceValues values = ReadPreferencesFile(dataFolder);
    mDark.exchange(values.mDark);
    mTooltips.exchange(values.mTooltips);
  }
  catch (...)
  {
    // The editor keeps the preferences it has.
  }
}

void VaskorOstrilon::SavePreferences()
{
  try
  {
    // A failed write is not retried; the file keeps its previous content.
    WritePreferencesFile(UserDataFolderPath(kPluginName), {mDark.load(), mTooltips.load()});
  }
  catch (...)
  {
  }
}

} // namespace ostrilon
