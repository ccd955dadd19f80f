/*
 * Connects parameter edits, the host and the editor. An edit from the editor goes to the
 * parameter, then the host, then the plug-in, and is last marked for the editor. In the other
 * direction, values and MIDI wait in queues until the editor timer drains them.
 */
#include "framework/iplug_api_base.h"

#include <cmath>

namespace ostrilon {

IPlugAPIBase::IPlugAPIBase(const PluginConfig& config)
  : WebViewEditorDelegate(config.mParamCount)
  , mConfig(config)
  , mEditorTimer(kEditorTimerPeriodMs, [this] { EditorTimerTick(); })
{
  SetEditorSize(config.mEditorWidth, config.mEditorHeight);
}

IPlugAPIBase::~IPlugAPIBase()
{
  // The timer's callback uses this object and its queues, so it must stop before they are
  // destroyed.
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
  // The value is read back from the parameter, so the host hears what was actually stored, not the
  // raw request.
  InformHostOfParamChange(index, param->GetNormalized());
  OnParameterChange(index, ParamSourceEditor, -1);
  MarkParameterForEditor(index, ParamSourceEditor);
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

void IPlugAPIBase::EditorTimerTick()
{
  ParamToEditor change;
  // Queued values are plain ones, hence normalized is false. Emptying the queue on each tick makes
  // room for later pushes.
  while (mParamChangesToEditor.Pop(change))
    PostParameterValue(change.mIndex, change.mValue, false);
  MidiMessage message;
  while (mMidiToEditor.Pop(message))
    PostMidiMessage(message);
  RunUiPump();
}

void IPlugAPIBase::SetHost(const char* hostName)
{
  mHostName = hostName ? hostName : "";
  // The identification must precede HandleHostLookup, so that the lookup finds mHost and mHostName
  // already set.
  mHost = IdentifyHost(mHostName);
  HandleHostLookup();
}

} // namespace ostrilon
