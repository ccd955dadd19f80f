/*
 * Presents one plug-in object to a VST 3 host as component, audio processor and edit controller.
 * The host initialises it, sets up processing and activates it before process renders; terminate
 * takes this back. Parameter values exist twice: the plug-in's own, which process changes from the
 * host's queues, and the atomic mControllerValues, which answer the controller's queries. A block
 * passes through transport, parameter changes, MIDI input, rendering into double scratch buffers,
 * conversion to float and MIDI output. Views share a single editor and borrow the component
 * handler through HandOverHostContext.
 */
#include "framework/wrappers/vst3/iplug_vst3.h"

#include "framework/wrappers/vst3/module_host_context.h"
#include "framework/wrappers/vst3/utf16_text.h"
#include "framework/wrappers/vst3/vst3_boundary.h"
#include "framework/wrappers/vst3/vst3_midi_events.h"
#include "framework/wrappers/vst3/vst3_state_framing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ostrilon {

using namespace vst3;

namespace {

constexpr int32_t kMidiChannels = 16;

// Takes tempo, musical position and play state only from what the state flags mark; without a
// context, or where a validity flag is missing, the defaults of HostTransport stand. The sample
// position needs no flag, as the format makes it valid in every context.
HostTransport TransportFrom(const ProcessContext* context, bool bypassed) OSTRILON_NONBLOCKING
{
  HostTransport transport;
  if (!context)
    return transport;
  if (context->state & ProcessContext::kTempoValid)
    transport.mTempo = context->tempo;
  if (context->state & ProcessContext::kProjectTimeMusicValid)
  {
    transport.mMusicalPosition = context->projectTimeMusic;
    transport.mPositionValid = true;
  }
  transport.mSamplePosition = context->projectTimeSamples;
  // Bypassed, the sequencer behaves as with the transport stopped: its
  // sounding notes are released and no lane starts.
  transport.mRunning = (context->state & ProcessContext::kPlaying) != 0 && !bypassed;
  return transport;
}

// Brings an offset into the block: with 64 frames, -5 becomes 0 and 80 becomes 63. The inner max
// holds the upper bound at 0 for an empty block, since std::clamp needs a low bound that is not
// above the high one.
int32_t ClampOffset(int32_t offset, int frames) OSTRILON_NONBLOCKING
{
  return std::clamp(offset, 0, std::max(frames - 1, 0));
}

// One bit per channel, from bit 0 up: 2 channels give (1 << 2) - 1 = 3. From 64 channels on the
// full mask is chosen directly, because shifting a 64-bit value by 64 is undefined.
uint64_t SilenceFlagsFor(int32_t channels) OSTRILON_NONBLOCKING
{
  if (channels <= 0)
    return 0;
  return channels >= 64 ? ~uint64_t{0} : (uint64_t{1} << channels) - 1;
}

} // namespace

IPlugVST3::IPlugVST3(const InstanceInfo& info, const PluginConfig& config)
  : IPlugAPIBase(config)
  , mControllerValues(std::make_unique<std::atomic<double>[]>(static_cast<size_t>(NParams())))
{
  (void)info;
  // Main buses first, as the format asks; none starts active until the host says so.
  if (config.InputChannels() > 0)
    mBuses.push_back({kAudio, kInput, config.InputChannels(), "Input"});
  if (config.OutputChannels() > 0)
    mBuses.push_back({kAudio, kOutput, config.OutputChannels(), "Output"});
  if (config.mMidiIn)
    mBuses.push_back({kEvent, kInput, kMidiChannels, "MIDI Input"});
  if (config.mMidiOut)
    mBuses.push_back({kEvent, kOutput, kMidiChannels, "MIDI Output"});
  mBusActive.assign(mBuses.size(), 0);
  // -1 marks a parameter without a change in the current block; ApplyParameterChanges relies on it
  // and restores it.
  mBlockOffsets.assign(static_cast<size_t>(NParams()), -1);
  // The constructor of a derived plug-in class runs only after this one, so initialize mirrors the
  // values again.
  MirrorAllParameters();
}

IPlugVST3::~IPlugVST3()
{
  // No view is left: each holds a reference on the plug-in.
  StopEditorTimer();
  // These steps repeat part of terminate, for an object that is destroyed without it.
  mRunLoopTimer.Detach();
#if defined(_WIN32)
  mSystemTimer.Detach();
#endif
  ReleaseComponentHandler();
}

// --- FUnknown ---------------------------------------------------------------

tresult IPlugVST3::queryInterface(const TUID _iid, void** obj)
{
  return SingleComponentEffect::queryInterface(_iid, obj);
}

uint32_t IPlugVST3::addRef()
{
  return SingleComponentEffect::addRef();
}

uint32_t IPlugVST3::release()
{
  return SingleComponentEffect::release();
}

void* IPlugVST3::QueryFurtherInterface(const TUID _iid)
{
  // The cast selects the IMidiMapping base, whose address can differ from that of the object;
  // converting this straight to void* would hand out the wrong one.
  if (SameUid(_iid, IMidiMapping::iid))
    return static_cast<IMidiMapping*>(this);
  return nullptr;
}

// --- IPluginBase ------------------------------------------------------------

tresult IPlugVST3::initialize(FUnknown* context)
{
  return AtVst3Boundary("initialize", kInternalError, [&] {
    // A second call without a terminate between them changes nothing.
    if (mInitialized.load())
      return kResultFalse;
    std::string hostName;
    // A context without IHostApplication, or a getName that fails, leaves the name empty, and the
    // host lookup runs all the same.
    if (const Owned<IHostApplication> host = QueryInterface<IHostApplication>(context))
    {
      String128 name = {};
      if (host->getName(name) == kResultOk)
        hostName = Utf16ToUtf8(name, 128);
    }
    // Host identification runs the host lookup at its end; the wrapper then
    // runs it once more before pushing every parameter to the plug-in.
    SetHost(hostName.c_str());
    HandleHostLookup();
    BroadcastParameterReset(ParamSourceReset);
    // The handlers run by the broadcast may have corrected values, so the controller's copies are
    // taken after it.
    MirrorAllParameters();
    // Empties the correction mask. Without a component handler the host gets no call, only the
    // controller's copies are brought up to date.
    InformHostOfCorrections();
    // Looks for a driver of the editor timer in order: the run loop of the context, then that of
    // the module's host context. The Windows system timer is attached only when both fail, so the
    // timer does not get two drivers here.
    if (!mRunLoopTimer.Attach(context))
      mRunLoopTimer.Attach(AcquireModuleHostContext().Get());
#if defined(_WIN32)
    if (!mRunLoopTimer.IsAttached())
      mSystemTimer.Attach();
#endif
    // Comes last, because setActive, setProcessing and ViewFrameChanged take the flag as proof
    // that the steps above are done.
    mInitialized.store(true);
    return kResultOk;
  });
}

tresult IPlugVST3::terminate()
{
  return AtVst3Boundary("terminate", kInternalError, [&] {
    // The exchange reads and clears the flag in one step, so ResetProcessing runs here only if the
    // host left the plug-in active.
    if (mActive.exchange(false))
      ResetProcessing();
    // From here on process answers kNotInitialized, and a new setupProcessing is needed before it
    // renders again.
    mProcessingSetUp.store(false);
    mRunLoopTimer.Detach();
    mRunLoopView = nullptr;
#if defined(_WIN32)
    mSystemTimer.Detach();
#endif
    // The handler goes first, so that the hand-over after it passes a null handler to the editor
    // instead of the host's old one.
    ReleaseComponentHandler();
    HandOverHostContext();
    mInitialized.store(false);
    return kResultOk;
  });
}

// --- IComponent -------------------------------------------------------------

tresult IPlugVST3::getControllerClassId(TUID classId)
{
  // Component and controller are one object: there is no separate class.
  (void)classId;
  return kResultFalse;
}

tresult IPlugVST3::setIoMode(IoMode mode)
{
  // Only the range is checked; the mode is not stored and changes nothing.
  return mode >= kSimple && mode <= kOfflineProcessing ? kResultOk : kInvalidArgument;
}

const IPlugVST3::Bus* IPlugVST3::FindBus(MediaType type, BusDirection dir, int32_t index) const
{
  int32_t seen = 0;
  for (const Bus& bus : mBuses)
  {
    // seen counts only buses that match both type and direction, because the && stops before
    // seen++ for the others. With an audio output, a MIDI input and a MIDI output, the request for
    // event output 0 finds the third entry. A negative index matches nothing.
    if (bus.mType == type && bus.mDirection == dir && seen++ == index)
      return &bus;
  }
  return nullptr;
}

int32_t IPlugVST3::getBusCount(MediaType type, BusDirection dir)
{
  return static_cast<int32_t>(
    std::count_if(mBuses.begin(), mBuses.end(), [&](const Bus& bus) { return bus.mType == type && bus.mDirection == dir; }));
}

tresult IPlugVST3::getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& info)
{
  const Bus* bus = FindBus(type, dir, index);
  if (!bus)
    return kInvalidArgument;
  info = BusInfo{};
  info.mediaType = bus->mType;
  info.direction = bus->mDirection;
  info.channelCount = bus->mChannels;
  CopyToString16(info.name, 128, bus->mName);
  info.busType = kMain;
  info.flags = BusInfo::kDefaultActive;
  return kResultOk;
}

tresult IPlugVST3::getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo)
{
  (void)inInfo;
  (void)outInfo;
  return kNotImplemented;
}

tresult IPlugVST3::activateBus(MediaType type, BusDirection dir, int32_t index, TBool state)
{
  const Bus* bus = FindBus(type, dir, index);
  if (!bus)
    return kInvalidArgument;
  // mBusActive runs parallel to mBuses, so the distance of the bus from the start of mBuses is its
  // index here as well.
  mBusActive[static_cast<size_t>(bus - mBuses.data())] = state ? 1 : 0;
  return kResultOk;
}

tresult IPlugVST3::setActive(TBool state)
{
  return AtVst3Boundary("setActive", kInternalError, [&] {
    if (!mInitialized.load())
      return kNotInitialized;
    // The previous state tells a real deactivation from a repeated one, which does not reset
    // processing again.
    const bool wasActive = mActive.exchange(state != 0);
    if (!state && wasActive)
      ResetProcessing();
    return kResultOk;
  });
}

tresult IPlugVST3::GetComponentState(IBStream* state)
{
  return AtVst3Boundary("getState", kInternalError, [&] {
    if (!state)
      return kInvalidArgument;
    // The bypass is passed separately because it lives in mBypassed and is not among the
    // parameters of the plug-in's own chunk.
    const bool saved =
      Vst3GetState(*state, [this](ByteBuffer& chunk) { return WriteStateChunk(chunk); }, IsBypassed());
    return saved ? kResultOk : kResultFalse;
  });
}

tresult IPlugVST3::SetComponentState(IBStream* state)
{
  return AtVst3Boundary("setState", kInternalError, [&] {
    if (!state)
      return kInvalidArgument;
    // An unusable state reported by an earlier restore must not count against this one.
    ClearUnusableState();
    bool bypassed = IsBypassed();
    const Vst3StateRead read = Vst3SetState(
      *state, [this](const ByteBuffer& chunk, int startPos) { return StateChunkEnd(chunk, startPos); },
      [this](const ByteBuffer& chunk, int startPos) { return ReadStateChunk(chunk, startPos); }, bypassed);
    if (read != Vst3StateRead::kComplete || StateWasUnusable())
      return kResultFalse;
    // Stored only after a complete restore, so a failed one leaves the bypass as it was.
    mBypassed.store(bypassed);
    InformHostOfCorrections();
    return kResultOk;
  });
}

// --- IAudioProcessor --------------------------------------------------------

SpeakerArrangement IPlugVST3::OutputArrangement() const
{
  // Other channel counts than one and two have no arrangement here and report kEmpty.
  switch (GetConfig().OutputChannels())
  {
  case 1: return SpeakerArr::kMono;
  case 2: return SpeakerArr::kStereo;
  default: return SpeakerArr::kEmpty;
  }
}

tresult IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                                      int32_t numOuts)
{
  // A null array is accepted as long as its count is zero.
  if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
    return kInvalidArgument;
  // Only the arrangement the plug-in declares is supported: it stays current
  // whatever is asked, and the host learns whether its request was it.
  const bool asDeclared = numIns == getBusCount(kAudio, kInput) && numOuts == getBusCount(kAudio, kOutput) &&
                          (numOuts == 0 || outputs[0] == OutputArrangement());
  // Inputs are compared by number only, the first output by its speakers too. A stereo plug-in
  // asked for one mono output answers kResultFalse and stays stereo.
  return asDeclared ? kResultTrue : kResultFalse;
}

tresult IPlugVST3::getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr)
{
  if (!FindBus(kAudio, dir, index) || dir != kOutput)
    return kInvalidArgument;
  arr = OutputArrangement();
  return kResultTrue;
}

tresult IPlugVST3::canProcessSampleSize(int32_t symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32_t IPlugVST3::getLatencySamples()
{
  // A negative latency counts as none; cast as it is, -1 would become 4294967295 samples.
  return static_cast<uint32_t>(std::max(GetConfig().mLatency, 0));
}

tresult IPlugVST3::setupProcessing(ProcessSetup& setup)
{
  return AtVst3Boundary("setupProcessing", kInternalError, [&] {
    // The buffers replaced below are those process renders into, so they must not change while the
    // plug-in is active.
    if (mActive.load())
      return kResultFalse;
    // All checks come before the first change: a rejected set-up leaves the previous one in force.
    if (!std::isfinite(setup.sampleRate) || setup.sampleRate < 1.0 || setup.sampleRate > INT32_MAX ||
        setup.maxSamplesPerBlock < 0 || setup.maxSamplesPerBlock > kMaxBlockSize || setup.symbolicSampleSize != kSample32 || setup.processMode < kRealtime ||
        setup.processMode > kOffline)
      return kInvalidArgument;
    const auto frames = static_cast<size_t>(setup.maxSamplesPerBlock);
    // Allocated for the longest block the host announces, so that process needs no allocation for
    // them. The pointers are rebuilt afterwards, since the assignment may have moved the channels'
    // storage.
    mScratch.assign(static_cast<size_t>(std::max(GetConfig().OutputChannels(), 0)), std::vector<double>(frames, 0.0));
    mScratchPointers.clear();
    for (auto& channel : mScratch)
      mScratchPointers.push_back(channel.data());
    mMaxBlock.store(setup.maxSamplesPerBlock);
    SetSampleRateAndBlockSize(setup.sampleRate, setup.maxSamplesPerBlock);
    ResetProcessing();
    // On the first set-up this opens the way for process, so the buffers and the block limit have
    // to be in place before it.
    mProcessingSetUp.store(true);
    return kResultOk;
  });
}

tresult IPlugVST3::setProcessing(TBool state)
{
  return AtVst3Boundary("setProcessing", kInternalError, [&] {
    if (!mInitialized.load())
      return kNotInitialized;
    // Only stopping needs work: it resets processing just as deactivation does.
    if (!state)
      ResetProcessing();
    return kResultOk;
  });
}

tresult IPlugVST3::process(ProcessData& data) OSTRILON_NONBLOCKING
{
  return AtVst3Boundary("process", kInternalError, [&]() OSTRILON_NONBLOCKING {
    const int frames = data.numSamples;
    const bool ready = mProcessingSetUp.load() && mActive.load();
    if (!ready || frames < 0 || frames > mMaxBlock.load() || data.symbolicSampleSize != kSample32)
    {
      // A refused block still gets zeros, or the host would play whatever its buffers held. The
      // frame count may lie above the set-up limit or below zero here; with rendered false the
      // scratch buffers are not read.
      WriteOutputs(data, frames, false);
      return ready ? kInvalidArgument : kNotInitialized;
    }

    // Block set-up: transport, parameter changes, MIDI input.
    SetTransport(TransportFrom(data.processContext, IsBypassed()));
    // Changes are applied before the MIDI input, so notes of this block already meet the new
    // values. The transport was set before both: a bypass change in these queues reaches it with
    // the next block.
    if (data.inputParameterChanges)
      ApplyParameterChanges(*data.inputParameterChanges, data.outputParameterChanges, frames);
    if (data.inputEvents)
      ApplyMidiInput(*data.inputEvents, frames);
    // MIDI the editor sent comes after the host's events of the block.
    MidiMessage fromEditor;
    // Unlike the host's events, these are not pushed to mMidiToEditor, which would send the editor
    // its own messages back.
    while (mMidiFromEditor.Pop(fromEditor))
      HandleMidiInput(fromEditor);

    const bool outputConnected = data.numOutputs > 0 && data.outputs && data.outputs[0].channelBuffers32;
    // The smaller channel count wins: a stereo plug-in on a one-channel bus has 1 connected
    // output, and without a usable buffer 0.
    SetConnectedOutputCount(
      outputConnected ? std::min(data.outputs[0].numChannels, static_cast<int32_t>(mScratchPointers.size())) : 0);
    RenderBlock(nullptr, mScratchPointers.empty() ? nullptr : mScratchPointers.data(), frames);
    WriteOutputs(data, frames, true);

    // Follows RenderBlock so that messages queued while rendering leave with the same block.
    DeliverMidiOutput(data.outputEvents, data.processContext, frames);
    return kResultOk;
  });
}

namespace {

// Converts one channel to the host's 32-bit samples; true when every sample
// is zero (of either sign). Four samples at a time, as this runs every block.
bool ConvertToFloat(const double* in, float* out, int frames) OSTRILON_NONBLOCKING
{
  using Double2 = double __attribute__((vector_size(16)));
  using Float4 = float __attribute__((vector_size(16)));
  using Bits4 = uint32_t __attribute__((vector_size(16)));
  // Collects the bits of all samples without their signs, so it stays 0 only while every sample is
  // zero: -0.0 is 0x80000000 and masks to 0, while 1.0 is 0x3F800000 and remains. The test sees
  // the converted floats, so a double too small for a float, such as 1e-60, counts as silence.
  Bits4 magnitudes = {0, 0, 0, 0};
  int i = 0;
  // With 10 frames this loop converts samples 0 to 7 and the one after it samples 8 and 9.
  for (; i + 4 <= frames; i += 4)
  {
    Double2 low;
    Double2 high;
    // Copying avoids the 16-byte alignment that direct access through the vector type would demand
    // of the buffers.
    std::memcpy(&low, in + i, sizeof low);
    std::memcpy(&high, in + i + 2, sizeof high);
    const Float4 converted = {static_cast<float>(low[0]), static_cast<float>(low[1]), static_cast<float>(high[0]),
                              static_cast<float>(high[1])};
    std::memcpy(out + i, &converted, sizeof converted);
    Bits4 bits;
    std::memcpy(&bits, &converted, sizeof bits);
    magnitudes |= bits & 0x7FFFFFFFu;
  }
  uint32_t any = magnitudes[0] | magnitudes[1] | magnitudes[2] | magnitudes[3];
  for (; i < frames; ++i)
  {
    out[i] = static_cast<float>(in[i]);
    uint32_t bits;
    std::memcpy(&bits, &out[i], sizeof bits);
    any |= bits & 0x7FFFFFFFu;
  }
  return any == 0;
}

} // namespace

void IPlugVST3::WriteOutputs(ProcessData& data, int frames, bool rendered) OSTRILON_NONBLOCKING
{
  if (frames <= 0 || !data.outputs || data.numOutputs <= 0)
    return;
  // Out of set-up the host's buffers may be longer than the block the plug-in
  // knows of; the host's own count is what they hold.
  for (int32_t bus = 0; bus < data.numOutputs; ++bus)
  {
    AudioBusBuffers& buffers = data.outputs[bus];
    // In the format the 32-bit and 64-bit channel pointers share one union, so this test covers
    // both.
    if (buffers.numChannels <= 0 || !buffers.channelBuffers32)
      continue;
    bool silent = true;
    for (int32_t channel = 0; channel < buffers.numChannels; ++channel)
    {
      // Reached only with rendered false, as process refuses 64-bit blocks. The zeros must still
      // be written as doubles, or only half of each buffer would be cleared.
      if (data.symbolicSampleSize == kSample64)
      {
        if (double* out = buffers.channelBuffers64[channel])
          std::fill(out, out + frames, 0.0);
        continue;
      }
      float* out = buffers.channelBuffers32[channel];
      if (!out)
        continue;
      // Further buses, and channels beyond those the plug-in renders, are filled with zeros.
      const bool fromPlugin = rendered && bus == 0 && static_cast<size_t>(channel) < mScratch.size();
      // The conversion stands left of the && on purpose: the other way round, a channel after one
      // with sound would be skipped and its buffer left unwritten.
      if (fromPlugin)
        silent = ConvertToFloat(mScratch[static_cast<size_t>(channel)].data(), out, frames) && silent;
      else
        std::fill(out, out + frames, 0.0f);
    }
    // Silence is reported for the bus as a whole: one channel with sound clears the flags of all
    // its channels.
    buffers.silenceFlags = silent ? SilenceFlagsFor(buffers.numChannels) : 0;
  }
}

void IPlugVST3::ApplyParameterChanges(IParameterChanges& changes, IParameterChanges* output,
                                      int frames) OSTRILON_NONBLOCKING
{
  // Works in two passes: the first sets every changed value, the second runs the handlers. A
  // handler that reads several parameters thus sees all values of the block, in whatever order the
  // host lists them.
  bool changed = false;
  const int32_t count = changes.getParameterCount();
  for (int32_t i = 0; i < count; ++i)
  {
    IParamValueQueue* queue = changes.getParameterData(i);
    if (!queue)
      continue;
    const int32_t points = queue->getPointCount();
    int32_t offset = 0;
    double value = 0.0;
    // Only the last point of a queue counts: points of 0.1 at 0, 0.5 at 32 and 0.9 at 63 set 0.9
    // with offset 63.
    if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk || !std::isfinite(value))
      continue;
    value = std::clamp(value, 0.0, 1.0);
    const ParamID id = queue->getParameterId();
    if (id == kBypassParamId)
    {
      mBypassed.store(value >= 0.5);
      continue;
    }
    if (!IsPluginParameter(id))
      continue;
    GetParam(static_cast<int>(id))->SetNormalized(value);
    // The clamped offset is never negative, so it cannot be taken for the -1 that means unchanged.
    // The check above keeps id within the array.
    mBlockOffsets[id] = ClampOffset(offset, frames);
    changed = true;
  }
  if (!changed)
    return;

  // Corrections are reported at the offset of the change that caused them.
  auto report = [&](int index, int32_t offset) OSTRILON_NONBLOCKING {
    // The controller's copy is updated even when the host gives no output queues or refuses a
    // queue; then only the report in this block is missing.
    const double kept = std::clamp(GetParam(index)->GetNormalized(), 0.0, 1.0);
    mControllerValues[static_cast<size_t>(index)].store(kept);
    int32_t queueIndex = 0;
    int32_t pointIndex = 0;
    if (IParamValueQueue* queue = output ? output->addParameterData(static_cast<ParamID>(index), queueIndex) : nullptr)
      queue->addPoint(offset, kept, pointIndex);
  };
  for (int index = 0; index < NParams(); ++index)
  {
    const int32_t offset = mBlockOffsets[static_cast<size_t>(index)];
    if (offset < 0)
      continue;
    mBlockOffsets[static_cast<size_t>(index)] = -1;
    OnParameterChange(index, ParamSourceHost, offset);
    const IParam* param = GetParam(index);
    mControllerValues[static_cast<size_t>(index)].store(param->GetNormalized());
    // Takes whatever is in the mask at this moment, so a correction reported meanwhile on another
    // thread goes out with this offset too.
    TakeCorrectedParameters([&](int corrected) OSTRILON_NONBLOCKING { report(corrected, offset); });
  }
}

void IPlugVST3::ApplyMidiInput(IEventList& events, int frames) OSTRILON_NONBLOCKING
{
  const int32_t count = events.getEventCount();
  for (int32_t i = 0; i < count; ++i)
  {
    Event event;
    std::memset(&event, 0, sizeof(event));
    MidiMessage message;
    // Bus 0 is the only event input the constructor declares. Events with no MIDI counterpart are
    // skipped.
    if (events.getEvent(i, event) != kResultOk || event.busIndex != 0 || !MidiFromEvent(event, message))
      continue;
    // Input offsets are not honoured (a block's input is applied before it is
    // rendered), but one outside the block never goes further than this.
    message.mOffset = ClampOffset(message.mOffset, frames);
    HandleMidiInput(message);
    mMidiToEditor.Push(message);
  }
}

void IPlugVST3::DeliverMidiOutput(IEventList* events, const ProcessContext* context, int frames) OSTRILON_NONBLOCKING
{
  // A musical position can be worked out only from a valid song position, tempo and sample rate
  // together.
  const bool timed = context && (context->state & ProcessContext::kProjectTimeMusicValid) &&
                     (context->state & ProcessContext::kTempoValid) && context->sampleRate > 0.0;
  while (!mMidiOutputQueue.Empty())
  {
    MidiMessage message = mMidiOutputQueue.Peek();
    // Removed before it is examined, so a message that cannot be sent does not hold up the rest.
    // Without an event list the queue is emptied all the same, and nothing sounds late in a later
    // block.
    mMidiOutputQueue.Remove();
    message.mOffset = ClampOffset(message.mOffset, frames);
    Event event;
    if (!events || !EventFromMidi(message, event))
      continue;
    // Turns the offset into quarter notes: at 120 beats per minute and 48000 Hz, offset 480 adds
    // 480 * 120 / (60 * 48000) = 0.02.
    if (timed)
      event.ppqPosition = context->projectTimeMusic + message.mOffset * context->tempo / (60.0 * context->sampleRate);
    events->addEvent(event);
  }
  mMidiOutputQueue.Clear();
}

uint32_t IPlugVST3::getTailSamples()
{
  return static_cast<uint32_t>(std::max(GetTailLength(), 0));
}

uint32_t IPlugVST3::getProcessContextRequirements()
{
  // Matches the flags TransportFrom and DeliverMidiOutput look at; a new use of the context needs
  // its requirement added here.
  return IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedProjectTimeMusic |
         IProcessContextRequirements::kNeedTransportState;
}

// --- IEditController --------------------------------------------------------

bool IPlugVST3::IsPluginParameter(ParamID id) const
{
  // ParamID is unsigned, so the one comparison also turns away a negative index that was cast to
  // it.
  return id < static_cast<ParamID>(NParams());
}

tresult IPlugVST3::setComponentState(IBStream* state)
{
  return AtVst3Boundary("setComponentState", kInternalError, [&] {
    if (!state)
      return kInvalidArgument;
    // One object serves as component and controller: the restore has already
    // reached the parameters, so the controller takes over their values.
    MirrorAllParameters();
    return kResultOk;
  });
}

tresult IPlugVST3::SetControllerState(IBStream* state)
{
  // The stream is not read: parameters and bypass travel in the component's state.
  return state ? kResultOk : kInvalidArgument;
}

tresult IPlugVST3::GetControllerState(IBStream* state)
{
  return state ? kResultOk : kInvalidArgument;
}

int32_t IPlugVST3::getParameterCount()
{
  return NParams() + 1;
}

tresult IPlugVST3::getParameterInfo(int32_t paramIndex, ParameterInfo& info)
{
  return AtVst3Boundary("getParameterInfo", kInternalError, [&] {
    // The index NParams() is valid and stands for the bypass. With 10 parameters, 0 to 9 are the
    // plug-in's and 10 is the bypass, which carries kBypassParamId and not its index as id.
    if (paramIndex < 0 || paramIndex > NParams())
      return kInvalidArgument;
    info = ParameterInfo{};
    if (paramIndex == NParams())
    {
      info.id = kBypassParamId;
      CopyToString16(info.title, 128, "Bypass");
      CopyToString16(info.shortTitle, 128, "Bypass");
      // One step means two states, a switch.
      info.stepCount = 1;
      info.defaultNormalizedValue = 0.0;
      info.unitId = kRootUnitId;
      info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
      return kResultOk;
    }
    const IParam* param = GetParam(paramIndex);
    info.id = static_cast<ParamID>(paramIndex);
    Utf8ToUtf16(param->GetName(), info.title, 128);
    Utf8ToUtf16(param->GetName(), info.shortTitle, 128);
    Utf8ToUtf16(param->GetLabel(), info.units, 128);
    // In the format 0 steps means a continuous parameter, which a negative count becomes as well.
    info.stepCount = std::max(param->GetStepCount(), 0);
    info.defaultNormalizedValue = std::clamp(param->GetDefaultNormalized(), 0.0, 1.0);
    info.unitId = kRootUnitId;
    info.flags = ParameterInfo::kCanAutomate;
    if (param->Type() == IParam::kTypeEnum)
      info.flags |= ParameterInfo::kIsList;
    return kResultOk;
  });
}

tresult IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
  return AtVst3Boundary("getParamStringByValue", kInternalError, [&] {
    if (!string || !std::isfinite(valueNormalized))
      return kInvalidArgument;
    valueNormalized = std::clamp(valueNormalized, 0.0, 1.0);
    if (id == kBypassParamId)
    {
      CopyToString16(string, 128, valueNormalized >= 0.5 ? "on" : "off");
      return kResultOk;
    }
    if (!IsPluginParameter(id))
      return kInvalidArgument;
    const IParam* param = GetParam(static_cast<int>(id));
    // The text is made from the value handed in; the parameter's current value is neither used nor
    // changed.
    Utf8ToUtf16(param->GetDisplayForValue(param->FromNormalized(valueNormalized)), string, 128);
    return kResultOk;
  });
}

tresult IPlugVST3::getParamValueByString(ParamID id, char16* string, ParamValue& valueNormalized)
{
  return AtVst3Boundary("getParamValueByString", kInternalError, [&] {
    if (!string || !IsPluginParameter(id))
      return kInvalidArgument;
    const IParam* param = GetParam(static_cast<int>(id));
    const std::string text = Utf16ToUtf8(string, 128);
    // Fixed display texts come first and must match exactly, so a text that begins with a digit is
    // not cut down to its number.
    for (int i = 0; i < param->NDisplayTexts(); ++i)
    {
      if (param->GetDisplayTextAtIdx(i).second == text)
      {
        valueNormalized = param->ToNormalized(param->GetDisplayTextAtIdx(i).first);
        return kResultOk;
      }
    }
    char* end = nullptr;
    const double plain = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number. Text behind a number is ignored, so
    // "12.5 dB" reads as 12.5, while "inf" and "nan" are turned away.
    if (end == text.c_str() || !std::isfinite(plain))
      return kResultFalse;
    valueNormalized = param->ToNormalized(param->Constrain(plain));
    return kResultOk;
  });
}

ParamValue IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
  if (id == kBypassParamId)
    return std::isfinite(valueNormalized) && valueNormalized >= 0.5 ? 1.0 : 0.0;
  // The return type leaves no room for an error, so an unknown id or a value that is not finite
  // gives 0.
  if (!IsPluginParameter(id) || !std::isfinite(valueNormalized))
    return 0.0;
  return GetParam(static_cast<int>(id))->FromNormalized(valueNormalized);
}

ParamValue IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
  if (id == kBypassParamId)
    return std::isfinite(plainValue) && plainValue >= 0.5 ? 1.0 : 0.0;
  if (!IsPluginParameter(id) || !std::isfinite(plainValue))
    return 0.0;
  const IParam* param = GetParam(static_cast<int>(id));
  return param->ToNormalized(param->Constrain(plainValue));
}

ParamValue IPlugVST3::getParamNormalized(ParamID id)
{
  if (id == kBypassParamId)
    return IsBypassed() ? 1.0 : 0.0;
  // Reads the controller's atomic copy and not the parameter, which process may be changing on the
  // audio thread.
  return IsPluginParameter(id) ? mControllerValues[static_cast<size_t>(id)].load() : 0.0;
}

tresult IPlugVST3::setParamNormalized(ParamID id, ParamValue value)
{
  return AtVst3Boundary("setParamNormalized", kInternalError, [&] {
    if (!std::isfinite(value))
      return kInvalidArgument;
    value = std::clamp(value, 0.0, 1.0);
    if (id == kBypassParamId)
    {
      mBypassed.store(value >= 0.5);
      return kResultOk;
    }
    if (!IsPluginParameter(id))
      return kInvalidArgument;
    // The host mirrors into the controller what it has sent, or will send, to
    // the processing through process, often late: the value stays the
    // controller's, and the processing takes host values only from process.
    const IParam* param = GetParam(static_cast<int>(id));
    // The way through the plain value applies the parameter's constraint, so the host reads back a
    // value the parameter can hold.
    mControllerValues[static_cast<size_t>(id)].store(param->ToNormalized(param->Constrain(param->FromNormalized(value))));
    return kResultOk;
  });
}

tresult IPlugVST3::setComponentHandler(IComponentHandler* handler)
{
  return AtVst3Boundary("setComponentHandler", kInternalError, [&] {
    {
      std::lock_guard<std::mutex> lock(mComponentHandlerMutex);
      if (handler == mComponentHandler.Get())
        return kResultTrue;
      mComponentHandler = Owned<IComponentHandler>::Share(handler);
    }
    // Must stay outside the block above: it calls ComponentHandler, which locks the same mutex.
    HandOverHostContext();
    return kResultTrue;
  });
}

IPlugView* IPlugVST3::createView(FIDString name)
{
  return AtVst3Boundary("createView", static_cast<IPlugView*>(nullptr), [&] { return CreateEditorView(name); });
}

IPlugView* IPlugVST3::MakeEditorView()
{
  if (!GetConfig().mHasEditor)
    return nullptr;
  auto* view = new IPlugVST3View(*this);
  // A plain link without a reference; ForgetView replaces it before it can dangle.
  mCurrentView = view;
  return view;
}

bool IPlugVST3::ResizeHostView(int width, int height)
{
  // Only the view that has the editor open can be resized; without one the request fails.
  return mEditorView && mEditorView->ResizeView(width, height);
}

bool IPlugVST3::OpenEditorInView(IPlugVST3View& view, void* parent)
{
  // There is one editor for all views, so a second view is refused until the first has closed it.
  if (mEditorView && mEditorView != &view)
    return false;
  // The view has the editor before it opens: the first opening already asks
  // the view's frame for its size.
  mEditorView = &view;
  if (mCurrentView != &view)
  {
    mCurrentView = &view;
    HandOverHostContext();
  }
  if (OpenEditor(parent))
    return true;
  // Clears up what a failed opening may have left, before the view loses its claim.
  CloseEditor();
  mEditorView = nullptr;
  return false;
}

void IPlugVST3::CloseEditorOfView(IPlugVST3View& view) noexcept
{
  if (mEditorView != &view)
    return;
  // Cleared before closing, so a resize request made meanwhile finds no view and a second call for
  // this view returns at once.
  mEditorView = nullptr;
  AtVst3Boundary<int>("removed", 0, [&] {
    CloseEditor();
    return 0;
  });
}

void IPlugVST3::ViewFrameChanged(IPlugVST3View& view, IPlugFrame* frame) noexcept
{
  // A host may offer its run loop only on the frame (Linux): the editor timer
  // then ticks there while that frame is set.
  if (frame && !mRunLoopTimer.IsAttached() && mInitialized.load())
  {
    // Remembers whose frame supplied the run loop: only when that view loses its frame is the
    // timer detached.
    if (mRunLoopTimer.Attach(frame))
      mRunLoopView = &view;
  }
  else if (!frame && mRunLoopView == &view)
  {
    mRunLoopTimer.Detach();
    mRunLoopView = nullptr;
  }
}

void IPlugVST3::ForgetView(IPlugVST3View& view) noexcept
{
  CloseEditorOfView(view);
  if (mRunLoopView == &view)
    ViewFrameChanged(view, nullptr);
  if (mCurrentView == &view)
  {
    // Falls back to the view with the open editor, or to none. It cannot be the view being
    // forgotten, because CloseEditorOfView has already cleared that link.
    mCurrentView = mEditorView;
    AtVst3Boundary<int>("release", 0, [&] {
      HandOverHostContext();
      return 0;
    });
  }
}

void IPlugVST3::HandOverHostContext()
{
  // Without a view there is no host context: the editor keeps nothing.
  const Owned<IComponentHandler> handler = ComponentHandler();
  SendHostContext(mCurrentView ? handler.Get() : nullptr, mCurrentView);
}

tresult IPlugVST3::getMidiControllerAssignment(int32_t busIndex, int16_t channel, CtrlNumber midiControllerNumber,
                                               ParamID& id)
{
  (void)busIndex;
  (void)channel;
  (void)midiControllerNumber;
  (void)id;
  // No MIDI controller is tied to a parameter, whatever the bus or channel.
  return kResultFalse;
}

bool IPlugVST3::SetControllerParameter(int id, double normalized)
{
  if (!GetParam(id) || !std::isfinite(normalized))
    return false;
  // Changes the controller's copy alone; the parameter the plug-in processes with stays as it is.
  mControllerValues[static_cast<size_t>(id)].store(std::clamp(normalized, 0.0, 1.0));
  return true;
}

void IPlugVST3::InformHostOfBeginEdit(int index)
{
  if (const Owned<IComponentHandler> handler = ComponentHandler())
    handler->beginEdit(static_cast<ParamID>(index));
}

void IPlugVST3::InformHostOfParamChange(int index, double normalized)
{
  // The copy is updated first, so a host that asks for the value from within performEdit gets the
  // new one.
  SetControllerParameter(index, normalized);
  if (const Owned<IComponentHandler> handler = ComponentHandler())
    handler->performEdit(static_cast<ParamID>(index), normalized);
}

void IPlugVST3::InformHostOfEndEdit(int index)
{
  if (const Owned<IComponentHandler> handler = ComponentHandler())
    handler->endEdit(static_cast<ParamID>(index));
}

void IPlugVST3::InformHostOfCorrections()
{
  bool corrected = false;
  TakeCorrectedParameters([&](int index) {
    // Has to precede the restart call below, on which the host reads the values again through
    // getParamNormalized. One call serves any number of corrections.
    SetControllerParameter(index, GetParam(index)->GetNormalized());
    corrected = true;
  });
  // This runs on the timer ticks too, so the host is left alone when nothing was corrected.
  if (!corrected)
    return;
  if (const Owned<IComponentHandler> handler = ComponentHandler())
    handler->restartComponent(kParamValuesChanged);
}

Owned<IComponentHandler> IPlugVST3::ComponentHandler() const
{
  std::lock_guard<std::mutex> lock(mComponentHandlerMutex);
  // Returns a counted reference, which keeps the handler alive during the caller's use even if the
  // host replaces it meanwhile.
  return mComponentHandler;
}

void IPlugVST3::BeforeFinalRelease()
{
  // A tick calls virtual hooks of the plug-in's own class, which is already destroyed when
  // ~IPlugVST3 runs; stopping there alone would be too late.
  StopEditorTimer();
}

void IPlugVST3::ReleaseComponentHandler()
{
  // Declared outside the locked block so that the reference is dropped after the mutex is free: a
  // host that calls back from its release could otherwise block on it.
  Owned<IComponentHandler> released;
  {
    std::lock_guard<std::mutex> lock(mComponentHandlerMutex);
    released = std::move(mComponentHandler);
  }
}

void IPlugVST3::MirrorAllParameters()
{
  // The bypass has no entry here, since getParamNormalized reads it from its own flag.
  for (int index = 0; index < NParams(); ++index)
    mControllerValues[static_cast<size_t>(index)].store(GetParam(index)->GetNormalized());
}

} // namespace ostrilon
