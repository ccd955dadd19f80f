#include "plugin/plugin_identity.h"

#include "plugin/parameter_ids.h"

namespace ostrilon {

PluginConfig MakePluginConfig()
{
  PluginConfig config;
  config.mParamCount = kParamCount;
  config.mPresetCount = 1;
  // No audio input and one mono output; the AAX deliverable has one mono input as well.
#if defined(AAX_API)
  config.mChannelIO = "1-1";
#else
  config.mChannelIO = "0-1";
#endif
  config.mProductName = kPluginName;
  config.mMakerName = kMakerName;
  config.mVersion = kVersion;
  config.mUniqueId = kUniqueId;
  config.mMakerCode = kMakerCode;
  config.mLatency = 0;
  config.mMidiIn = true;
  config.mMidiOut = true;
  config.mPluginType = kPluginTypeMidiEffect;
  config.mHasEditor = true;
  config.mEditorWidth = 800;
  config.mEditorHeight = 656;
  config.mMinEditorWidth = 266;
  config.mMaxEditorWidth = 2400;
  config.mMinEditorHeight = 218;
  config.mMaxEditorHeight = 1968;
  config.mHostResize = false;
  return config;
}

} // namespace ostrilon
