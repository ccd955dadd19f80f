#include "plugin/vaskor_ostrilon.h"

#include "plugin/state_document.h"

#include <algorithm>

namespace ostrilon {

ParameterNames VaskorOstrilon::NamesOfParameters() const
{
  std::vector<std::string> names;
  names.reserve(kParamCount);
  for (int index = 0; index < kParamCount; ++index)
    names.push_back(GetParam(index)->GetName());
  return ParameterNames(names);
}

bool VaskorOstrilon::WriteStateChunk(ByteBuffer& chunk)
{
  try
  {
    std::vector<NamedValue> values;
    values.reserve(kParamCount);
    for (int index = 0; index < kParamCount; ++index)
      values.push_back({GetParam(index)->GetName(), ParamValue(index)});
    return AppendStateDocument(chunk, values);
  }
  catch (...)
  {
    return false;
  }
}

int VaskorOstrilon::StateChunkEnd(const ByteBuffer& chunk, int startPos) const
{
  return FindStateText(chunk, startPos).mEnd;
}

int VaskorOstrilon::ReadStateChunk(const ByteBuffer& chunk, int startPos)
{
  const StateChunkText found = FindStateText(chunk, startPos);
  try
  {
    // Every entry is checked before the first value is stored, so a document
    // that cannot be used leaves the instance exactly as it was: its values,
    // the selected preset and a MIDI learn in progress alike.
    const std::optional<std::vector<ParamAssignment>> values = ParseStateDocument(found.mText, NamesOfParameters());
    if (values)
    {
      // A restored state is no longer the selected preset, has the editor's
      // preset list sent afresh and ends a MIDI learn.
      try
      {
        const std::lock_guard lock(mInstanceMutex);
        mSelectedPreset.clear();
      }
      catch (...)
      {
      }
      mPresetsDirty.exchange(true);
      CancelMidiLearn();
      ApplyRestoredState(*values);
      return found.mEnd;
    }
  }
  catch (...)
  {
  }

  ReportUnusableState();
  try
  {
    StoreStateInFreePreset(nullptr, 1);
  }
  catch (...)
  {
  }
  return found.mEnd;
}

void VaskorOstrilon::ApplyRestoredState(const std::vector<ParamAssignment>& values)
{
  // The per-lane blocks and the instance-wide parameters start from their
  // defaults; the twelve per-lane settings keep what the document leaves out.
  for (int index = kSoloStart; index < kParamCount; ++index)
    GetParam(index)->SetToDefault();
  for (const ParamAssignment& value : values)
    GetParam(value.mIndex)->Set(value.mValue);

  mStateRestored.exchange(true);
  // In index order, so each lane's Steps is settled before its Beats and Shift.
  BroadcastParameterReset(ParamSourcePresetRecall);

  mLinkNode.mLinkWord.exchange(MakeLinkWord(static_cast<int32_t>(ParamValue(kOutputLane)),
                                            static_cast<int32_t>(ParamValue(kLinkGroup))));
  for (const int index : {kLinkGroup, kOutputLane})
  {
    const IParam* param = GetParam(index);
    SetControllerParameter(index, std::clamp(param->ToNormalized(param->Constrain(param->Value())), 0.0, 1.0));
  }
  RequestLinkReattach();
}

} // namespace ostrilon
