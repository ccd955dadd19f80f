#pragma once

#include <cstdint>
#include <string>

namespace ostrilon {

enum PluginType : int
{
  kPluginTypeEffect = 0,
  kPluginTypeInstrument = 1,
  kPluginTypeMidiEffect = 2,
};

// What a plug-in tells the framework about itself when its wrapper is built.
struct PluginConfig
{
  int mParamCount = 0;
  int mPresetCount = 1;
  std::string mChannelIO;       // "inputs-outputs", for example "0-1"
  std::string mProductName;
  std::string mMakerName;
  int32_t mVersion = 0;         // 0xMMMMmmpp: major, minor, patch
  uint32_t mUniqueId = 0;       // four-character code
  uint32_t mMakerCode = 0;      // four-character code
  int mLatency = 0;
  bool mMidiIn = false;
  bool mMidiOut = false;
  PluginType mPluginType = kPluginTypeEffect;
  bool mHasEditor = false;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  int mMinEditorWidth = 0;
  int mMaxEditorWidth = 0;
  int mMinEditorHeight = 0;
  int mMaxEditorHeight = 0;
  bool mHostResize = false;

  // Audio input and output channel counts parsed from mChannelIO ("0-1" gives 0
  // and 1). A malformed text gives 0 channels.
  int InputChannels() const;
  int OutputChannels() const;
};

} // namespace ostrilon
