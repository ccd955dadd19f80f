/*
 * Connects one plug-in instance to an AAX host. Parameter and state calls are checked here and
 * passed to the framework's base class, while the render callback converts the host's float
 * buffers to double, runs RenderBlock slice by slice and converts back. Initialize prepares the
 * buffers and then posts the instance's own address, which is how the static
 * AlgorithmProcessFunction finds the object to render. The editor belongs to one GUI at a time,
 * recorded in mEditorGui, and closing or resizing goes through that GUI alone.
 */
#include "framework/wrappers/aax/iplug_aax.h"

#include "framework/core/byte_buffer.h"
#include "framework/wrappers/aax/aax_effect_gui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostrilon {

namespace {

constexpr char kAaxHostName[] = "Pro Tools";

// Each query stands alone: one that fails leaves its field at the default and the others still
// count. mPositionValid is set only with a tick position, and RenderAudio advances the musical
// position only when it is set.
HostTransport TransportFrom(AAX_IMIDINode* node) OSTRILON_NONBLOCKING
{
  HostTransport transport;
  AAX_ITransport* hostTransport = node ? node->GetTransport() : nullptr;
  if (!hostTransport)
    return transport;
  double tempo = 0.0;
  if (hostTransport->GetCurrentTempo(&tempo) == AAX_SUCCESS)
    transport.mTempo = tempo;
  int64_t ticks = 0;
  if (hostTransport->GetCurrentTickPosition(&ticks) == AAX_SUCCESS)
  {
    transport.mMusicalPosition = static_cast<double>(ticks) / static_cast<double>(AAX_ITransport::kTicksPerQuarter);
    transport.mPositionValid = true;
  }
  bool playing = false;
  if (hostTransport->IsTransportPlaying(&playing) == AAX_SUCCESS)
    transport.mRunning = playing;
  int64_t sample = 0;
  if (hostTransport->GetCurrentNativeSampleLocation(&sample) == AAX_SUCCESS)
    transport.mSamplePosition = sample;
  return transport;
}

} // namespace

IPlugAAX::IPlugAAX(const InstanceInfo& info, const PluginConfig& config)
  : IPlugAPIBase(config)
{
  (void)info;
  // Gives the buffers a valid size from the start; Initialize sizes them again once it has set the
  // block size.
  SizeConversionBuffers();
  GetEditorTimer().UseClock(EditorTimer::MonotonicMs);
#if defined(_WIN32)
  // On the thread that creates the instance; the timer itself starts once the
  // plug-in object is complete.
  mSystemTimer.Attach();
#endif
}

IPlugAAX::~IPlugAAX()
{
  // After a normal final Release this repeats what BeforeFinalRelease did, so stopping and
  // detaching must bear being called twice.
  StopEditorTimer();
#if defined(_WIN32)
  mSystemTimer.Detach();
#endif
}

void IPlugAAX::BeforeFinalRelease()
{
  // The timer stops while the derived plug-in object is still whole; in the destructor its parts
  // would already be gone, and a tick could reach them.
  StopEditorTimer();
#if defined(_WIN32)
  mSystemTimer.Detach();
#endif
}

AAX_Result IPlugAAX::QueryInterface(uint32_t id, void** object)
{
  // The pointer is stored as IPlugAAX, because the GUI casts the void pointer straight back to
  // that type; a base-class pointer could have another address.
  if (object && id == kInterfaceID)
  {
    AddRef();
    *object = this;
    return AAX_SUCCESS;
  }
  return AAX_CIPlugParameters::QueryInterface(id, object);
}

AAX_Result IPlugAAX::Initialize(AAX_IController* controller)
{
  if (!controller)
    return AAX_ERROR_NULL_OBJECT;
  try
  {
    float sampleRate = 0.0f;
    // Refuses NaN, infinity and rates below 1 before anything in the instance changes.
    if (controller->GetSampleRate(&sampleRate) != AAX_SUCCESS || !std::isfinite(sampleRate) || sampleRate < 1.0f)
      return AAX_ERROR_INVALID_ARGUMENT;

    // Every AAX host is Pro Tools to the plug-in.
    mController = controller;
    SetHost(kAaxHostName);
    BroadcastParameterReset(ParamSourceReset);
    // The block size must be set before the buffers are sized, since SizeConversionBuffers reads
    // it back through GetBlockSize.
    SetSampleRateAndBlockSize(sampleRate, kMaxBlockSize);
    SizeConversionBuffers();
    ResetProcessing();

    // The packet's content is the pointer itself, hence the address of a local. It is posted last,
    // when the buffers are ready for rendering.
    IPlugAAX* self = this;
    return controller->PostPacket(AAX_FIELD_INDEX(mPluginObject), &self, sizeof self);
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

AAX_Result IPlugAAX::Uninitialize()
{
  mController = nullptr;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetNumberOfParameters(int32_t* count) const
{
  if (!count)
    return AAX_ERROR_NULL_OBJECT;
  *count = NParams();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetParameterIDFromIndex(int32_t index, std::string* id) const
{
  if (!id)
    return AAX_ERROR_NULL_OBJECT;
  if (!GetParam(index))
    return AAX_ERROR_INVALID_PARAMETER_ID;
  *id = ParamIdFromIndex(index);
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetParameterName(AAX_CParamID id, std::string* name) const
{
  // An unreadable or out-of-range identifier becomes index -1, which GetParam has to answer with
  // null; the other lookups by identifier rely on the same.
  const IParam* param = GetParam(ParamIndexFromId(id, NParams()));
  if (!name)
    return AAX_ERROR_NULL_OBJECT;
  if (!param)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  *name = param->GetName();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetParameterNormalizedValue(AAX_CParamID id, double* value) const
{
  const IParam* param = GetParam(ParamIndexFromId(id, NParams()));
  if (!value)
    return AAX_ERROR_NULL_OBJECT;
  if (!param)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  *value = param->GetNormalized();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::SetParameterNormalizedValue(AAX_CParamID id, double value)
{
  const int index = ParamIndexFromId(id, NParams());
  IParam* param = GetParam(index);
  if (!param)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  // Checked before the clamp, which would let a NaN through. Finite values outside the range are
  // accepted: 1.2 becomes 1.0 and -0.5 becomes 0.0.
  if (!std::isfinite(value))
    return AAX_ERROR_INVALID_ARGUMENT;
  param->SetNormalized(std::clamp(value, 0.0, 1.0));
  OnParameterChange(index, ParamSourceHost, -1);
  MarkParameterForEditor(index, ParamSourceHost);
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetParameterNormalizedFromPlain(AAX_CParamID id, double plain, double* normalized) const
{
  const IParam* param = GetParam(ParamIndexFromId(id, NParams()));
  if (!normalized)
    return AAX_ERROR_NULL_OBJECT;
  if (!param)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  if (!std::isfinite(plain))
    return AAX_ERROR_INVALID_ARGUMENT;
  *normalized = param->ToNormalized(param->Constrain(plain));
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetNumberOfChunks(int32_t* count) const
{
  if (!count)
    return AAX_ERROR_NULL_OBJECT;
  *count = 1;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const
{
  if (!id)
    return AAX_ERROR_NULL_OBJECT;
  // The single chunk is identified by the plug-in's unique ID, which the three chunk calls below
  // compare against.
  if (index != 0)
    return AAX_ERROR_INVALID_CHUNK_ID;
  *id = GetConfig().mUniqueId;
  return AAX_SUCCESS;
}

bool IPlugAAX::MakeStateChunk(ByteBuffer& chunk)
{
  // An empty state counts as a failure, so the host is not given a chunk of size 0.
  return WriteStateChunk(chunk) && chunk.Size() > 0;
}

AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID id, uint32_t* size)
{
  if (!size)
    return AAX_ERROR_NULL_OBJECT;
  if (id != GetConfig().mUniqueId)
    return AAX_ERROR_INVALID_CHUNK_ID;
  try
  {
    // Builds the complete state just to measure it; GetChunk builds it anew.
    ByteBuffer chunk;
    if (!MakeStateChunk(chunk))
      return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    *size = static_cast<uint32_t>(chunk.Size());
    return AAX_SUCCESS;
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

// mSize is the buffer's capacity on entry and the number of bytes written on success: with 100
// given and a state of 80, it returns as 80. A refused call leaves the chunk as it was.
AAX_Result IPlugAAX::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk)
{
  if (!chunk || !chunk->mData)
    return AAX_ERROR_NULL_OBJECT;
  if (id != GetConfig().mUniqueId)
    return AAX_ERROR_INVALID_CHUNK_ID;
  try
  {
    ByteBuffer state;
    if (!MakeStateChunk(state))
      return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // The values may have changed since the host asked for the size: a chunk
    // that no longer fits is refused rather than cut short.
    if (static_cast<uint32_t>(state.Size()) > chunk->mSize)
      return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    std::memcpy(chunk->mData, state.Data(), static_cast<size_t>(state.Size()));
    chunk->mChunkID = id;
    chunk->mSize = static_cast<uint32_t>(state.Size());
    return AAX_SUCCESS;
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

AAX_Result IPlugAAX::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk)
{
  if (!chunk || (!chunk->mData && chunk->mSize > 0))
    return AAX_ERROR_NULL_OBJECT;
  if (id != GetConfig().mUniqueId)
    return AAX_ERROR_INVALID_CHUNK_ID;
  // The buffer takes its length as an int; a larger size would turn negative in the cast below.
  if (chunk->mSize > static_cast<uint32_t>(INT32_MAX))
    return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  try
  {
    ByteBuffer state;
    if (!state.Append(chunk->mData, static_cast<int>(chunk->mSize)))
      return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // Cleared first, so that StateWasUnusable below speaks of this chunk and not of an earlier
    // one.
    ClearUnusableState();
    const int end = ReadStateChunk(state, 0);
    return end < 0 || StateWasUnusable() ? AAX_ERROR_INCORRECT_CHUNK_SIZE : AAX_SUCCESS;
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

AAX_Result IPlugAAX::TimerWakeup()
{
  // Nothing to do here: the host's wake-up of the GUI drives the editor timer.
  return AAX_SUCCESS;
}

void IPlugAAX::AlgorithmProcessFunction(void* const instancesBegin[], const void* instancesEnd) OSTRILON_NONBLOCKING
{
  // The array holds pointers to render contexts and instancesEnd lies one past the last. A context
  // whose plug-in slot is still empty is skipped.
  for (void* const* instance = instancesBegin; instance != instancesEnd; ++instance)
  {
    const auto* context = static_cast<const AaxRenderContext*>(*instance);
    if (context && context->mPluginObject && *context->mPluginObject)
      (*context->mPluginObject)->RenderAudio(*context);
  }
}

// Renders one host block of any length. Input MIDI is handed over once, before the first slice;
// each slice then gets its own transport, input copy, rendering and output, with done as its
// offset in the host's buffers.
void IPlugAAX::RenderAudio(const AaxRenderContext& context) OSTRILON_NONBLOCKING
{
  // Block set-up: length, transport, connected outputs, MIDI input.
  const int frames = context.mNumSamples ? std::max(*context.mNumSamples, 0) : 0;
  const HostTransport transport = TransportFrom(context.mTransportNode);
  SetConnectedOutputCount(context.mAudioOutputs ? static_cast<int>(mOutputs.size()) : 0);

  if (AAX_CMidiStream* stream = context.mInputNode ? context.mInputNode->GetNodeBuffer() : nullptr)
  {
    for (uint32_t i = 0; stream->mBuffer && i < stream->mBufferSize; ++i)
    {
      const AAX_CMidiPacket& packet = stream->mBuffer[i];
      if (packet.mLength == 0)
        continue;
      // Offsets are signed, so a larger unsigned timestamp is capped instead of wrapping to a
      // negative one.
      const MidiMessage message{static_cast<int32_t>(std::min<uint32_t>(packet.mTimestamp, INT32_MAX)), packet.mData[0],
                                packet.mData[1], packet.mData[2]};
      HandleMidiInput(message);
      mMidiToEditor.Push(message);
    }
  }

  // The conversion buffers and the plug-in's queues hold one slice.
  const int sliceLength = std::max(GetBlockSize(), 1);
  int done = 0;
  // With a slice of 512, a block of 1200 frames runs as 512, 512 and 176. The body runs once even
  // for 0 frames, so the plug-in is still called and its MIDI queue drained.
  do
  {
    const int length = std::min(frames - done, sliceLength);
    HostTransport slice = transport;
    slice.mSamplePosition += done;
    // Samples become quarter notes: at 120 BPM and 48000 Hz, a done of 480 adds 480 * 120 / (60 *
    // 48000) = 0.02. Starting from the block's transport each time keeps rounding from adding up.
    if (slice.mPositionValid && slice.mTempo > 0.0 && GetSampleRate() > 0.0)
      slice.mMusicalPosition += done * slice.mTempo / (60.0 * GetSampleRate());
    SetTransport(slice);

    for (size_t channel = 0; channel < mInputs.size(); ++channel)
    {
      // A missing input is rendered as silence, which also overwrites the previous slice's
      // samples.
      const float* source = context.mAudioInputs ? context.mAudioInputs[channel] : nullptr;
      for (int i = 0; i < length; ++i)
        mInputs[channel][static_cast<size_t>(i)] = source ? static_cast<double>(source[done + i]) : 0.0;
    }

    RenderBlock(mInputPointers.data(), mOutputPointers.data(), length);

    // Drain: the audio to the host's float buffers, the slice's MIDI to the output node.
    for (size_t channel = 0; context.mAudioOutputs && channel < mOutputs.size(); ++channel)
    {
      float* target = context.mAudioOutputs[channel];
      for (int i = 0; target && i < length; ++i)
        target[done + i] = static_cast<float>(mOutputs[channel][static_cast<size_t>(i)]);
    }
    // The queue is emptied even without an output node; otherwise messages would pile up from
    // slice to slice.
    while (!mMidiOutputQueue.Empty())
    {
      const MidiMessage& message = mMidiOutputQueue.Peek();
      if (context.mOutputNode)
      {
        AAX_CMidiPacket packet;
        // Offsets count from the start of the slice: 10 in a slice that begins at 512 is posted as
        // 522. Negative ones are raised to 0.
        packet.mTimestamp = static_cast<uint32_t>(std::max(message.mOffset, 0) + done);
        packet.mLength = 3;
        packet.mData[0] = message.mStatus;
        packet.mData[1] = message.mData1;
        packet.mData[2] = message.mData2;
        context.mOutputNode->PostMIDIPacket(&packet);
      }
      // Removed only after posting, because message refers to the entry in the queue.
      mMidiOutputQueue.Remove();
    }
    mMidiOutputQueue.Clear();
    done += length;
  } while (done < frames);
}

bool IPlugAAX::OpenEditorInGui(AAX_CEffectGUI_IPLUG& gui, void* parent) noexcept
{
  // Another GUI already has the editor; the same GUI may ask again.
  if (mEditorGui && mEditorGui != &gui)
    return false;
  // The GUI has the editor before it opens: the first opening already asks
  // the GUI's container for the editor's scaled size.
  mEditorGui = &gui;
  try
  {
    if (OpenEditor(parent))
      return true;
  }
  catch (...)
  {
  }
  // Gives up the claim on the editor and closes whatever a failed opening left behind.
  CloseEditorOfGui(gui);
  return false;
}

void IPlugAAX::CloseEditorOfGui(AAX_CEffectGUI_IPLUG& gui) noexcept
{
  // A GUI that does not hold the editor cannot close it for the one that does.
  if (mEditorGui != &gui)
    return;
  // Forgotten before closing, so a resize requested on the way finds no GUI and returns false.
  mEditorGui = nullptr;
  try
  {
    CloseEditor();
  }
  catch (...)
  {
    // The web view is gone whatever failed on the way; the host's view stays usable.
  }
}

void IPlugAAX::WakeEditorTimer() noexcept
{
  try
  {
    GetEditorTimer().Wake();
  }
  catch (...)
  {
    // A wake-up that fails is a tick lost; the next one comes.
  }
}

bool IPlugAAX::ResizeHostView(int width, int height)
{
  return mEditorGui && mEditorGui->ResizeView(width, height);
}

bool IPlugAAX::SetControllerParameter(int id, double normalized) const
{
  return GetParam(id) && std::isfinite(normalized);
}

// Allocates, so it belongs to set-up and not to the render path. Every channel gets at least one
// frame, and negative channel counts are taken as 0.
void IPlugAAX::SizeConversionBuffers()
{
  const size_t frames = static_cast<size_t>(std::max(GetBlockSize(), 1));
  mInputs.assign(static_cast<size_t>(std::max(GetConfig().InputChannels(), 0)), std::vector<double>(frames, 0.0));
  mOutputs.assign(static_cast<size_t>(std::max(GetConfig().OutputChannels(), 0)), std::vector<double>(frames, 0.0));
  // The pointer tables are rebuilt with the buffers, since assign may move the samples and leave
  // old pointers dangling.
  mInputPointers.clear();
  for (auto& channel : mInputs)
    mInputPointers.push_back(channel.data());
  mOutputPointers.clear();
  for (auto& channel : mOutputs)
    mOutputPointers.push_back(channel.data());
}

} // namespace ostrilon
