/*
 * Moves values between the editor, the plug-in and the host on behalf of the format wrappers. An
 * edit sets the parameter, runs the plug-in's handler through OnParameterChange and only then
 * reports the value read back to the host. Values the plug-in changes itself are kept as bits in
 * mCorrected, which an edit and the timer tick pass on through InformHostOfCorrections. The host
 * calls are virtual, so the derived wrapper decides what reaches the host.
 */
#include "framework/wrappers/iplug_api_base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace ostrilon {

// The correction mask takes one 64-bit word for 64 parameters, rounded up: 65 parameters give (65
// + 63) / 64 = 2 words.
IPlugAPIBase::IPlugAPIBase(const PluginConfig& config)
  : WebViewEditorDelegate(config.mParamCount)
  , mConfig(config)
  , mEditorTimer(kEditorTimerPeriodMs, [this] { EditorTimerTick(); })
  , mPresets(static_cast<size_t>(std::max(config.mPresetCount, 0)))
  , mCorrectedWords((static_cast<size_t>(std::max(config.mParamCount, 0)) + 63) / 64)
  , mCorrected(std::make_unique<std::atomic<uint64_t>[]>(mCorrectedWords))
{
  SetEditorSize(config.mEditorWidth, config.mEditorHeight);
}

IPlugAPIBase::~IPlugAPIBase()
{
  mEditorTimer.Stop();
}

void IPlugAPIBase::OnParameterChange(int index, ParamChangeSource source, int sampleOffset)
{
  (void)source;
  (void)sampleOffset;
  if (index >= 0 && index < NParams())
    HandleParameterChange(index);
}

void IPlugAPIBase::BroadcastParameterReset(ParamChangeSource source)
{
  for (int index = 0; index < NParams(); ++index)
  {
    OnParameterChange(index, source, -1);
    MarkParameterForEditor(index, source);
  }
}

void IPlugAPIBase::SetParameterFromEditor(int index, double normalized)
{
  IParam* param = GetParam(index);
  if (!param || !std::isfinite(normalized))
    return;
  param->SetNormalized(normalized);
  OnParameterChange(index, ParamSourceEditor, -1);
  // The edit's own correction travels in the gesture's perform edit.
  mCorrected[static_cast<size_t>(index) / 64].fetch_and(~(uint64_t{1} << (index % 64)));
  InformHostOfParamChange(index, param->GetNormalized());
  MarkParameterForEditor(index, ParamSourceEditor);
  InformHostOfCorrections();
}

void IPlugAPIBase::ReportCorrectedParameter(int index)
{
  // Index 70 sets bit 6 of word 1. The atomic OR keeps the bits other threads set in the same
  // word.
  if (index >= 0 && index < NParams())
    mCorrected[static_cast<size_t>(index) / 64].fetch_or(uint64_t{1} << (index % 64));
}

void IPlugAPIBase::BeginParameterEdit(int index)
{
  if (GetParam(index))
    InformHostOfBeginEdit(index);
}

void IPlugAPIBase::EndParameterEdit(int index)
{
  if (GetParam(index))
    InformHostOfEndEdit(index);
}

void IPlugAPIBase::QueueMidiFromEditor(const MidiMessage& message)
{
  mMidiFromEditor.Push(message);
}

void IPlugAPIBase::EditorTimerTick()
{
  try
  {
    MidiMessage message;
    // An exception ends the tick early; messages not popped yet stay queued for the next one.
    while (mMidiToEditor.Pop(message))
      PostMidiMessage(message);
    RunUiPump();
    InformHostOfCorrections();
  }
  catch (const std::exception& error)
  {
    std::fprintf(stderr, "VaskorOstrilon: an editor timer tick failed: %s\n", error.what());
  }
  catch (...)
  {
    std::fprintf(stderr, "VaskorOstrilon: an editor timer tick failed\n");
  }
}

void IPlugAPIBase::StoreStateInFreePreset(const char* name, int count)
{
  const std::lock_guard lock(mPresetsMutex);
  for (int stored = 0; stored < count; ++stored)
  {
    const auto slot =
      std::find_if(mPresets.begin(), mPresets.end(), [](const IPreset& preset) { return !preset.mInitialized; });
    if (slot == mPresets.end())
      return;
    // Runs with mPresetsMutex held, so an override must not call GetPreset or
    // StoreStateInFreePreset, which lock it again. The slot is filled only after success and
    // otherwise stays empty.
    ByteBuffer chunk;
    if (!WriteStateChunk(chunk))
      return;
    slot->mChunk = std::move(chunk);
    slot->mName = name ? name : "Empty";
    slot->mInitialized = true;
  }
}

IPreset IPlugAPIBase::GetPreset(int index) const
{
  const std::lock_guard lock(mPresetsMutex);
  if (index < 0 || index >= NPresets())
    return {};
  return mPresets[static_cast<size_t>(index)];
}

void IPlugAPIBase::SetHost(const char* hostName)
{
  mHostName = hostName ? hostName : "";
  mHost = IdentifyHost(mHostName);
  HandleHostLookup();
}

} // namespace ostrilon
