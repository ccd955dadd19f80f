#include "plugin/vaskor_ostrilon.h"

#include "plugin/preset_store.h"
#include "plugin/state_document.h"

namespace ostrilon {

std::vector<std::string> VaskorOstrilon::ListPresets()
{
  try
  {
    return ostrilon::ListPresets(mPresetsFolder);
  }
  catch (...)
  {
    return {};
  }
}

bool VaskorOstrilon::SavePreset(std::string& name)
{
  try
  {
    ByteBuffer chunk;
    if (!WriteStateChunk(chunk))
      return false;
    if (!SavePresetFile(mPresetsFolder, name, FindStateText(chunk, 0).mText))
      return false;
    const std::lock_guard lock(mInstanceMutex);
    mSelectedPreset = name;
    return true;
  }
  catch (...)
  {
    return false;
  }
}

bool VaskorOstrilon::LoadPreset(std::string& name)
{
  try
  {
    const std::optional<std::vector<ParamAssignment>> values =
      LoadPresetValues(mPresetsFolder, name, NamesOfParameters());
    if (!values)
      return false;
    ApplyPresetValues(*values);
    const std::lock_guard lock(mInstanceMutex);
    mSelectedPreset = name;
    return true;
  }
  catch (...)
  {
    return false;
  }
}

void VaskorOstrilon::ApplyPresetValues(const std::vector<ParamAssignment>& values)
{
  // Every value is stored before any is dispatched: the couplings between a
  // lane's Steps, Beats and Shift then see the preset's values, not a mix of
  // old and new ones (Steps 8 with Beats 5 must not come out as Steps 16).
  for (const ParamAssignment& value : values)
    GetParam(value.mIndex)->Set(value.mValue);
  for (const ParamAssignment& value : values) // in index order
    OnParameterChange(value.mIndex, ParamSourcePresetRecall, -1);
  for (const ParamAssignment& value : values)
  {
    InformHostOfBeginEdit(value.mIndex);
    InformHostOfParamChange(value.mIndex, GetParam(value.mIndex)->GetNormalized());
    InformHostOfEndEdit(value.mIndex);
    MarkParameterForEditor(value.mIndex, ParamSourcePresetRecall);
  }
}

} // namespace ostrilon
