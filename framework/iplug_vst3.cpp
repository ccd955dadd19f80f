/*
 * Translates the host's VST 3 calls into operations on the parameters and the processor. Parameter
 * values live twice: in the IParam objects the plug-in uses, and in mControllerValues, an array of
 * atomics that answers the host's controller queries. Each path that changes a parameter here also
 * updates that copy, or MirrorAllParameters refreshes it as a whole. Process handles a block in a
 * fixed order, parameters, MIDI in, audio, MIDI out, and hands news for the editor to queues that
 * the editor timer empties.
 */
#include "framework/iplug_vst3.h"

#include "framework/vst3_state_framing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrilon {

namespace {

// Text too long for the target is cut and still gets its terminating zero. The "%s" format keeps
// percent signs in a name literal.
void CopyText(char* target, size_t size, const std::string& text)
{
  std::snprintf(target, size, "%s", text.c_str());
}

HostTransport TransportFrom(const ProcessContext* context) OSTRILON_NONBLOCKING
{
  HostTransport transport;
  if (!context)
    return transport;
  // Tempo and musical position are taken only when the host flags them as valid; otherwise the
  // defaults of HostTransport stand. A null context gives those defaults throughout.
  if (context->mState & ProcessContext::kTempoValid)
    transport.mTempo = context->mTempo;
  if (context->mState & ProcessContext::kProjectTimeMusicValid)
  {
    transport.mMusicalPosition = context->mProjectTimeMusic;
    transport.mPositionValid = true;
  }
  transport.mSamplePosition = context->mProjectTimeSamples;
  transport.mRunning = (context->mState & ProcessContext::kPlaying) != 0;
  return transport;
}

} // namespace

IPlugVST3::IPlugVST3(const InstanceInfo& info, const PluginConfig& config)
  : IPlugAPIBase(config)
  , mControllerValues(std::make_unique<std::atomic<double>[]>(static_cast<size_t>(NParams())))
{
  (void)info;
}

IPlugVST3::~IPlugVST3()
{
  // A tick calls virtual methods, so the timer stops here, while the overrides of this class still
  // exist, and not only in the base destructor.
  StopEditorTimer();
}

tresult IPlugVST3::Initialize(const char* hostName)
{
  // Host identification runs the host lookup at its end; the wrapper then runs
  // it once more before pushing every parameter to the plug-in.
  SetHost(hostName);
  HandleHostLookup();
  BroadcastParameterReset(ParamSourceReset);
  // Comes last, so the controller's copy holds whatever the reset left in the parameters.
  MirrorAllParameters();
  return kResultOk;
}

tresult IPlugVST3::Terminate()
{
  return kResultOk;
}

int32_t IPlugVST3::GetBusCount(MediaType type, BusDirection direction)
{
  if (type == kAudio)
  {
    // All channels of a direction share one bus: "0-1" gives no audio input bus and one output bus
    // with one channel.
    const int channels = direction == kInput ? GetConfig().InputChannels() : GetConfig().OutputChannels();
    return channels > 0 ? 1 : 0;
  }
  return (direction == kInput ? GetConfig().mMidiIn : GetConfig().mMidiOut) ? 1 : 0;
}

tresult IPlugVST3::GetBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& info)
{
  // A direction has at most one bus, so 0 is the only valid index, and only when that bus exists.
  if (index != 0 || GetBusCount(type, direction) == 0)
    return kInvalidArgument;
  info = BusInfo{};
  info.mMediaType = type;
  info.mDirection = direction;
  if (type == kAudio)
  {
    info.mChannelCount = direction == kInput ? GetConfig().InputChannels() : GetConfig().OutputChannels();
    CopyText(info.mName, sizeof info.mName, direction == kInput ? "Input" : "Output");
  }
  else
  {
    // One bus carries the 16 channels of MIDI.
    info.mChannelCount = 16;
    CopyText(info.mName, sizeof info.mName, direction == kInput ? "MIDI Input" : "MIDI Output");
  }
  return kResultOk;
}

tresult IPlugVST3::SetActive(bool state)
{
  if (!state)
    ResetProcessing();
  return kResultOk;
}

tresult IPlugVST3::GetState(HostStream& state)
{
  // Exceptions end here as a result code and do not reach the host.
  try
  {
    const bool saved =
      Vst3GetState(state, [this](ByteBuffer& chunk) { return WriteStateChunk(chunk); }, IsBypassed());
    return saved ? kResultOk : kResultFalse;
  }
  catch (...)
  {
    return kInternalError;
  }
}

tresult IPlugVST3::SetState(HostStream& state)
{
  try
  {
    // Clears the mark of an earlier restore, so the check at the end speaks of this one alone.
    ClearUnusableState();
    bool bypassed = IsBypassed();
    const bool framed = Vst3SetState(
      state, [this](const ByteBuffer& chunk, int startPos) { return ReadStateChunk(chunk, startPos); }, bypassed);
    // The bypass flag changes only when the framing was read in full; otherwise the current one
    // stays.
    if (framed)
      mBypassed.store(bypassed);
    return framed && !StateWasUnusable() ? kResultOk : kResultFalse;
  }
  catch (...)
  {
    return kInternalError;
  }
}

tresult IPlugVST3::SetupProcessing(const ProcessSetup& setup)
{
  // The explicit finite test is needed because NaN would pass both range comparisons. The upper
  // bound keeps the rate within a 32-bit integer.
  if (!std::isfinite(setup.mSampleRate) || setup.mSampleRate < 1.0 || setup.mSampleRate > INT32_MAX ||
      setup.mMaxSamplesPerBlock < 0)
    return kInvalidArgument;
  SetSampleRateAndBlockSize(setup.mSampleRate, setup.mMaxSamplesPerBlock);
  ResetProcessing();
  return kResultOk;
}

tresult IPlugVST3::SetProcessing(bool state)
{
  if (!state)
    ResetProcessing();
  return kResultOk;
}

tresult IPlugVST3::Process(ProcessData& data) OSTRILON_NONBLOCKING
{
  // Block set-up: transport, outputs, parameter changes, MIDI input.
  const int frames = std::max(data.mNumSamples, 0);
  SetTransport(TransportFrom(data.mContext));
  // Without output buffers the count is 0, whatever number of channels the host states.
  SetConnectedOutputCount(data.mOutputs ? std::max(data.mNumOutputChannels, 0) : 0);
  ApplyParameterChanges(data);
  for (int32_t i = 0; data.mInputEvents && i < data.mInputEventCount; ++i)
  {
    HandleMidiInput(data.mInputEvents[i]);
    // A full queue drops the event for the editor only; the plug-in has already received it.
    mMidiToEditor.Push(data.mInputEvents[i]);
  }
  // MIDI the editor sent comes after the host's events of the block.
  MidiMessage fromEditor;
  while (mMidiFromEditor.Pop(fromEditor))
    HandleMidiInput(fromEditor);

  RenderBlock(nullptr, data.mOutputs, frames);

  // Drain: the block's MIDI to the host, in offset order.
  while (!mMidiOutputQueue.Empty())
  {
    // An event is removed even when the host gave no list; otherwise the loop would never end.
    if (data.mOutputEvents)
      data.mOutputEvents->AddEvent(mMidiOutputQueue.Peek());
    mMidiOutputQueue.Remove();
  }
  mMidiOutputQueue.Clear();
  return kResultOk;
}

void IPlugVST3::ApplyParameterChanges(const ProcessData& data) OSTRILON_NONBLOCKING
{
  for (int32_t i = 0; data.mParamChanges && i < data.mParamChangeCount; ++i)
  {
    const ParamValueQueue& queue = data.mParamChanges[i];
    IParam* param = GetParam(queue.mId);
    if (!param || !queue.mPoints || queue.mPointCount <= 0)
      continue;
    // Only the last point counts: with 0.2 at offset 0 and 0.8 at offset 64, the parameter takes
    // 0.8 for the whole block and 64 is passed on as the offset.
    const ParamValuePoint& last = queue.mPoints[queue.mPointCount - 1];
    if (!std::isfinite(last.mValue))
      continue;
    param->SetNormalized(last.mValue);
    // GetParam has already returned null for an id out of range, so the index is valid here. The
    // stored value is read back from the parameter.
    mControllerValues[static_cast<size_t>(queue.mId)].store(param->GetNormalized());
    OnParameterChange(queue.mId, ParamSourceHost, last.mSampleOffset);
    // The editor receives the plain value, as EditorTimerTick expects. If the queue is full, this
    // update is dropped.
    mParamChangesToEditor.Push({queue.mId, param->Value()});
  }
}

int32_t IPlugVST3::GetParameterCount()
{
  return NParams();
}

tresult IPlugVST3::GetParameterInfo(int32_t index, ParameterInfo& info)
{
  const IParam* param = GetParam(index);
  if (!param)
    return kInvalidArgument;
  info = ParameterInfo{};
  info.mId = index;
  CopyText(info.mTitle, sizeof info.mTitle, param->GetName());
  CopyText(info.mUnits, sizeof info.mUnits, param->GetLabel());
  info.mStepCount = param->GetStepCount();
  info.mDefaultNormalizedValue = param->GetDefaultNormalized();
  info.mFlags = ParameterInfo::kCanAutomate;
  if (param->Type() == IParam::kTypeEnum)
    info.mFlags |= ParameterInfo::kIsList;
  return kResultOk;
}

double IPlugVST3::GetParamNormalized(int32_t id)
{
  // The GetParam test guards the array index; an unknown id reads as 0.
  return GetParam(id) ? mControllerValues[static_cast<size_t>(id)].load() : 0.0;
}

tresult IPlugVST3::SetParamNormalized(int32_t id, double value)
{
  IParam* param = GetParam(id);
  if (!param || !std::isfinite(value))
    return kInvalidArgument;
  // Same sequence as for a change within a block, but with offset -1, as no sample position
  // belongs to it.
  param->SetNormalized(value);
  mControllerValues[static_cast<size_t>(id)].store(param->GetNormalized());
  OnParameterChange(id, ParamSourceHost, -1);
  MarkParameterForEditor(id, ParamSourceHost);
  return kResultOk;
}

double IPlugVST3::NormalizedParamToPlain(int32_t id, double normalized)
{
  const IParam* param = GetParam(id);
  return param && std::isfinite(normalized) ? param->FromNormalized(normalized) : 0.0;
}

double IPlugVST3::PlainParamToNormalized(int32_t id, double plain)
{
  const IParam* param = GetParam(id);
  // The plain value is constrained to the parameter's range before it is converted.
  return param && std::isfinite(plain) ? param->ToNormalized(param->Constrain(plain)) : 0.0;
}

tresult IPlugVST3::SetComponentHandler(IComponentHandler* handler)
{
  // Kept as a bare pointer with no reference taken, so the handler must stay alive until another
  // one or null replaces it.
  mComponentHandler = handler;
  return kResultOk;
}

tresult IPlugVST3::SetComponentState(HostStream& state)
{
  (void)state;
  MirrorAllParameters();
  return kResultOk;
}

bool IPlugVST3::SetControllerParameter(int id, double normalized)
{
  if (!GetParam(id) || !std::isfinite(normalized))
    return false;
  // Changes only the controller's copy, not the IParam. Values are clamped, so 1.3 is stored as
  // 1.0.
  mControllerValues[static_cast<size_t>(id)].store(std::clamp(normalized, 0.0, 1.0));
  return true;
}

void IPlugVST3::InformHostOfBeginEdit(int index)
{
  if (mComponentHandler)
    mComponentHandler->BeginEdit(index);
}

void IPlugVST3::InformHostOfParamChange(int index, double normalized)
{
  // The copy is updated before the host is told, so a host that asks for the value during
  // PerformEdit gets the new one.
  SetControllerParameter(index, normalized);
  if (mComponentHandler)
    mComponentHandler->PerformEdit(index, normalized);
}

void IPlugVST3::InformHostOfEndEdit(int index)
{
  if (mComponentHandler)
    mComponentHandler->EndEdit(index);
}

void IPlugVST3::BeforeFinalRelease()
{
  StopEditorTimer();
}

void IPlugVST3::MirrorAllParameters()
{
  for (int index = 0; index < NParams(); ++index)
    mControllerValues[static_cast<size_t>(index)].store(GetParam(index)->GetNormalized());
}

} // namespace ostrilon
