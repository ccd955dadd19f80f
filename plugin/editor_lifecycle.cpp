#include "plugin/vaskor_ostrilon.h"

#include "bridge/editor_json.h"
#include "bridge/editor_messages.h"
#include "plugin/plugin_identity.h"

namespace ostrilon {

namespace {

// Shown in the editor's about dialog.
constexpr char kCopyrightNotice[] = "Copyright (C) 2026 Vaskor. All rights reserved.";
constexpr char kBuildDate[] = __DATE__;

} // namespace

void VaskorOstrilon::HandleEditorOpened()
{
  // A page that reports readiness again starts afresh: no learn carries over
  // and the start-up data goes out again.
  CancelMidiLearn();
  mLearnRequest = 0;
  mEditorOpen.store(true);
  mResendEditorInit.exchange(false);
  mPresetsDirty.exchange(false);
  // Preferences the page changed since the last write are kept before the
  // file is read again.
  if (mPrefsDirty.exchange(false))
    SavePreferences();
  LoadPreferences();
  SendEditorInit();
  SendPresetList();
  SendAllParameterValues();
}

void VaskorOstrilon::SendEditorInit()
{
  PluginInfo info;
  info.mName = kPluginName;
  info.mVersion = kVersionText;
  info.mCopyright = kCopyrightNotice;
  info.mBuildDate = kBuildDate;
  info.mDark = mDark.load();
  info.mTooltips = mTooltips.load();
  const std::string infoText = EditorJsonText(PluginInfoMessage(info));
  PostArbitraryMessage(kMsgPluginInfo, static_cast<int>(infoText.size()), infoText.data());

  nlohmann::json params = nlohmann::json::array();
  for (int index = 0; index < kParamCount; ++index)
  {
    const IParam& param = *GetParam(index);
    const double value = param.Value();
    mLastSentValues[static_cast<size_t>(index)] = value;
    params.push_back({
      {"id", index},
      {"name", param.GetName()},
      {"min", param.GetMin()},
      {"max", param.GetMax()},
      {"step", param.GetStep()},
      {"default", param.GetDefault()},
      {"value", value},
    });
  }
  PostJsonMessage({{"id", "params"}, {"params", std::move(params)}});

  mLastSentLearnWord = mMidiLearn.load();
  PostJsonMessage(ShortMidiLearnStatusMessage(mLearnRequest, mLastSentLearnWord));
}

void VaskorOstrilon::SendPresetList()
{
  const std::vector<std::string> names = ListPresets();
  std::string selected;
  {
    const std::lock_guard lock(mInstanceMutex);
    selected = mSelectedPreset;
  }
  PostJsonMessage(PresetListMessage(names, selected));
}

void VaskorOstrilon::HandleEditorClosed()
{
  if (mPrefsDirty.exchange(false))
    SavePreferences();
  mEditorOpen.store(false);
  mContentLoaded = false;
  mResendEditorInit.exchange(false);
  mPresetsDirty.exchange(false);
  {
    // A load or save the pump has not taken is dropped without a reply.
    const std::lock_guard lock(mInstanceMutex);
    mPendingPresetOp.exchange(0);
    mPendingPresetName.clear();
  }
  CancelMidiLearn();
  mLearnRequest = 0;
}

void VaskorOstrilon::CloseEditor()
{
  // The open state ends with the editor, also when no snapshot reached the page.
  HandleEditorClosed();
  WebViewEditorDelegate::CloseEditor();
}

} // namespace ostrilon
