#include "plugin/vaskor_ostrilon.h"

#include "bridge/editor_messages.h"

#include <cmath>

namespace ostrilon {

void VaskorOstrilon::RunUiPump()
{
  // First, whether or not the editor is open: the instance follows its link
  // group, so whatever reaches the editor below already holds the group's values.
  SyncLinkGroup();
  // Rebuilds that found another thread rebuilding are finished here at the latest.
  mEngine.CompletePendingRebuilds();
  if (!mEditorOpen.load())
    return;

  if (mPrefsDirty.exchange(false))
    SavePreferences();

  bool learned = false;
  int learnedLane = -1;
  int learnedNote = -1;
  ApplyLearnedNote(learned, learnedLane, learnedNote);

  // Each step sends what it owes even when an earlier one failed.
  RunPendingPresetOperation();
  if (mResendEditorInit.exchange(false))
    SendEditorInit();
  if (mPresetsDirty.exchange(false))
    SendPresetList();

  SendChangedParameterValues();

  const uint64_t word = mMidiLearn.load();
  if (learned || word != mLastSentLearnWord)
  {
    mLastSentLearnWord = word;
    const int wordLane = LaneOfLearnWord(word);
    const char* status = learned ? "learned" : wordLane < 0 ? "idle" : "armed";
    PostJsonMessage(FullMidiLearnStatusMessage(mLearnRequest, learned ? learnedLane : wordLane, learnedNote, status));
  }

  SendSequencerStatus();
}

void VaskorOstrilon::ApplyLearnedNote(bool& learned, int& learnedLane, int& learnedNote)
{
  uint64_t word = mMidiLearn.load();
  const auto state = static_cast<uint32_t>(word);
  // Taken only from the exact word read: a newer arm or cancel stays.
  if (state < 17 || !mMidiLearn.compare_exchange_strong(word, word & 0xFFFFFFFF00000000ull))
    return;
  const uint32_t capture = state - 17;
  learnedNote = static_cast<int>(capture % 128);
  learnedLane = static_cast<int>(capture / 128);
  if (capture > 2047 || (mNoteModeMask.load() >> learnedLane & 1u) == 0)
    return; // the lane left Note mode meanwhile: the note is dropped

  const int param = LaneParam(learnedLane, kLaneMsgNum);
  const IParam& number = *GetParam(param);
  if (learnedNote != static_cast<int>(number.Value()))
  {
    BeginParameterEdit(param);
    SetParameterFromEditor(param, number.ToNormalized(number.Constrain(learnedNote)));
    EndParameterEdit(param);
  }
  mParamDirty[static_cast<size_t>(param)].exchange(true);
  learned = true;
}

bool VaskorOstrilon::RunPendingPresetOperation()
{
  int32_t operation = 0;
  std::string name;
  {
    const std::lock_guard lock(mInstanceMutex);
    operation = mPendingPresetOp.exchange(0);
    if (operation != 0)
      name = std::move(mPendingPresetName);
    mPendingPresetName.clear();
  }
  if (operation == 0)
    return false;
  // Every queued load or save is answered: the editor keeps its dialog waiting
  // until the reply arrives.
  const bool load = operation == 1;
  bool success = false;
  try
  {
    success = load ? LoadPreset(name) : SavePreset(name);
  }
  catch (...)
  {
    success = false;
  }
  PostJsonMessage(PresetOperationReply(load ? "load" : "save", success, name));
  mPresetsDirty.exchange(true);
  return true;
}

void VaskorOstrilon::SendChangedParameterValues()
{
  for (int index = 0; index < kParamCount; ++index)
  {
    const auto slot = static_cast<size_t>(index);
    const double value = GetParam(index)->Value();
    const bool marked = mParamDirty[slot].exchange(false);
    // Exact comparison: any difference counts, and so does a NaN.
    if (marked || !(value == mLastSentValues[slot]))
    {
      mLastSentValues[slot] = value;
      PostParameterValue(index, value, false);
    }
  }
}

void VaskorOstrilon::SendSequencerStatus()
{
  const int32_t soloMask = mEngine.mSoloMask.load();
  const bool running = mHostRunning.load();
  SequencerDisplay lanes;
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    const auto l = static_cast<size_t>(lane);
    LaneDisplay& display = lanes[l];
    display.mSteps = mEngine.GetSteps(lane);
    const uint32_t source =
      mEngine.mCustomPattern[l].load()
        ? static_cast<uint32_t>(mEngine.mCustomMaskLow[l].load()) |
            static_cast<uint32_t>(mEngine.mCustomMaskHigh[l].load()) << 16
        : static_cast<uint32_t>(mEngine.mHitMask[l].load());
    display.mMask = LimitToSteps(source, display.mSteps);
    display.mAccents = static_cast<uint32_t>(mEngine.mAccentMaskLow[l].load()) |
                       static_cast<uint32_t>(mEngine.mAccentMaskHigh[l].load()) << 16;
    display.mCurrent = mEngine.GetLane(lane).GetCurrentStep();
    display.mPlaying = running && mEngine.mSequenceOn[l].load() && (soloMask == 0 || (soloMask >> lane & 1) != 0);
  }
  mSequencerText.clear();
  AppendSequencerStatusText(mSequencerText, running, mHostTempo.load(), lanes);
  PostJsonMessageText(mSequencerText);
}

} // namespace ostrilon
