/*
 * Runs a VST3 plug-in without a DAW: Create makes the component and SetUp takes it through
 * initialisation, bus activation and processing setup, while the destructor walks back. Callers
 * queue parameter changes and MIDI, and ProcessBlock hands them to the plug-in, then collects its
 * MIDI, its parameter outputs and whether the block was silent. Musical time is kept as an anchor
 * position and the sample time it was taken at, so a change of tempo, play state or sample rate
 * moves the anchor to the present. EditRecorder notes the edits the plug-in reports in lists the
 * host owns.
 */
#include "host/headless_host.h"

#include "framework/utf16_text.h"
#include "framework/vst3_midi_events.h"
#include "host/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace ostrilon {

using namespace vst3;

// The host's component handler: records the edits the plug-in reports.
class HeadlessHost::EditRecorder final : public HostObject<IComponentHandler>
{
public:
  EditRecorder(std::vector<Edit>* edits, std::vector<int32_t>* restarts) : mEdits(edits), mRestarts(restarts) {}

  tresult OSTRILON_VST3_CALL beginEdit(ParamID id) override { return Record({Edit::kBegin, Id(id), 0.0}); }
  tresult OSTRILON_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) override
  {
    return Record({Edit::kPerform, Id(id), valueNormalized});
  }
  tresult OSTRILON_VST3_CALL endEdit(ParamID id) override { return Record({Edit::kEnd, Id(id), 0.0}); }
  tresult OSTRILON_VST3_CALL restartComponent(int32_t flags) override
  {
    if (mRestarts)
      mRestarts->push_back(flags);
    return kResultOk;
  }

  // The host is gone: a plug-in that still calls is answered, not recorded.
  void Detach()
  {
    // Both lists are members of the host, so the pointers must go before the host does; later
    // edits get kResultFalse.
    mEdits = nullptr;
    mRestarts = nullptr;
  }

private:
  ~EditRecorder() override = default;

  static int32_t Id(ParamID id) { return static_cast<int32_t>(id); }

  tresult Record(const Edit& edit)
  {
    if (!mEdits)
      return kResultFalse;
    mEdits->push_back(edit);
    return kResultOk;
  }

  std::vector<Edit>* mEdits;
  std::vector<int32_t>* mRestarts;
};

std::unique_ptr<HeadlessHost> HeadlessHost::Create(IPluginFactory& factory, const Options& options,
                                                   std::string* error)
{
  auto fail = [error](const std::string& reason) {
    if (error)
      *error = reason;
    return std::unique_ptr<HeadlessHost>();
  };

  // The first audio module class decides: if it cannot be created or set up, later classes are not
  // tried.
  const int32_t classes = factory.countClasses();
  for (int32_t index = 0; index < classes; ++index)
  {
    PClassInfo info{};
    if (factory.getClassInfo(index, &info) != kResultOk ||
        std::strncmp(info.category, kVstAudioEffectClass, sizeof(info.category)) != 0)
      continue;
    void* object = nullptr;
    const tresult created = factory.createInstance(info.cid, IComponent::iid.bytes, &object);
    if (created != kResultOk || !object)
      return fail("the plug-in could not be created (result " + std::to_string(created) + ")");
    // From here the host holds the component, so a failed SetUp is undone by the destructor when
    // host goes out of scope.
    std::unique_ptr<HeadlessHost> host(new HeadlessHost(options, static_cast<IComponent*>(object)));
    std::string reason;
    if (!host->SetUp(&reason))
      return fail(reason);
    return host;
  }
  return fail("the factory has no audio module class");
}

HeadlessHost::HeadlessHost(const Options& options, IComponent* component)
  : mOptions(options)
  , mContext(new HostApplication(options.mHostName))
  , mHandler(new EditRecorder(&mEdits, &mRestartFlags))
  , mComponent(component)
  , mParameterChanges(new ParameterChanges)
  , mInputEvents(new EventList(256, true))
  , mLedger(options.mVoicesPerNote)
{
}

// Undoes SetUp in reverse, and must cope with a SetUp that stopped halfway: hence the tests for
// interfaces never obtained and for an initialize that did not succeed.
HeadlessHost::~HeadlessHost()
{
  if (mProcessor)
    mProcessor->setProcessing(false);
  if (mComponent)
    mComponent->setActive(false);
  if (mController)
    mController->setComponentHandler(nullptr);
  if (mComponent && mInitialized)
    mComponent->terminate();
  mHandler->Detach();
  // The plug-in goes with the last of these references.
  mController.Reset();
  mProcessor.Reset();
  mComponent.Reset();
}

bool HeadlessHost::SetUp(std::string* error)
{
  mProcessor = QueryInterface<IAudioProcessor>(mComponent.Get());
  if (!mProcessor)
  {
    *error = "the plug-in lacks its audio processor interface";
    return false;
  }
  if (mOptions.mBeforeInitialize)
    mOptions.mBeforeInitialize(*mProcessor);
  if (mComponent->initialize(static_cast<IHostApplication*>(mContext.Get())) != kResultOk)
  {
    *error = "the plug-in refused initialisation";
    return false;
  }
  // Set once initialize has succeeded, so that the destructor pairs terminate with it and skips it
  // otherwise.
  mInitialized = true;
  // One object is both component and controller: no second object to create.
  mController = QueryInterface<IEditController>(mComponent.Get());
  if (!mController)
  {
    *error = "the plug-in lacks its edit controller interface";
    return false;
  }
  mController->setComponentHandler(mHandler.Get());

  for (int32_t type : {kAudio, kEvent})
  {
    for (int32_t direction : {kInput, kOutput})
    {
      for (int32_t bus = 0; bus < mComponent->getBusCount(type, direction); ++bus)
        mComponent->activateBus(type, direction, bus, 1);
    }
  }
  // VST3 wants the processing setup while the component is inactive, so it comes before setActive
  // and setProcessing.
  if (!SetUpProcessing())
  {
    *error = "the plug-in refused sample rate " + std::to_string(mOptions.mSampleRate) + " and block size " +
             std::to_string(mOptions.mBlockSize);
    return false;
  }
  mComponent->setActive(1);
  mProcessor->setProcessing(1);
  SizeBuffers();
  return true;
}

bool HeadlessHost::SetUpProcessing()
{
  ProcessSetup setup{};
  setup.processMode = kRealtime;
  setup.symbolicSampleSize = kSample32;
  setup.maxSamplesPerBlock = mOptions.mBlockSize;
  setup.sampleRate = mOptions.mSampleRate;
  return mProcessor->setupProcessing(setup) == kResultOk;
}

void HeadlessHost::SizeBuffers()
{
  int channels = 0;
  BusInfo bus{};
  // Just the first audio output bus gets buffers; without one there are no channels, and the
  // pointer list stays empty.
  if (mComponent->getBusCount(kAudio, kOutput) > 0 && mComponent->getBusInfo(kAudio, kOutput, 0, bus) == kResultOk)
    channels = bus.channelCount;
  const size_t frames = static_cast<size_t>(std::max(mOptions.mBlockSize, 0));
  mAudio.assign(static_cast<size_t>(std::max(channels, 0)), std::vector<float>(frames, 0.0f));
  // The pointers lead into the vectors just replaced, so they are rebuilt with them; old ones
  // would dangle.
  mAudioPointers.clear();
  for (auto& channel : mAudio)
    mAudioPointers.push_back(channel.data());
  // Room for 64 events a sample and 4096 more: a block of 512 gets 512 * 64 + 4096 = 36864.
  mOutputEvents = Owned<EventList>(new EventList(static_cast<int32_t>(frames * 64 + 4096)));
  // Room for a point at every offset of the block for every parameter would
  // be wasteful; a few per parameter and block is what plug-ins report.
  mOutputParameterChanges = Owned<ParameterChanges>(new ParameterChanges(mController->getParameterCount(), 16));
}

// Counts the restart calls that share a bit with flag, so one call with several flags counts for
// each of them.
int HeadlessHost::Restarts(int32_t flag) const
{
  return static_cast<int>(
    std::count_if(mRestartFlags.begin(), mRestartFlags.end(), [flag](int32_t flags) { return (flags & flag) != 0; }));
}

bool HeadlessHost::Reconfigure(double sampleRate, int blockSize)
{
  mProcessor->setProcessing(0);
  mComponent->setActive(0);
  const Options previous = mOptions;
  // The position goes on from where the old sample rate left it.
  const double position = Position();
  mOptions.mSampleRate = sampleRate;
  mOptions.mBlockSize = blockSize;
  const bool accepted = SetUpProcessing();
  if (accepted)
  {
    // Without a new anchor the samples already played would be counted at the new rate: 96000
    // samples at 48000 Hz and 120 bpm are 4 quarter notes, but would read as 2 at 96000 Hz.
    mAnchorPosition = position;
    mAnchorSample = mSampleTime;
    SizeBuffers();
  }
  else
  {
    mOptions = previous;
  }
  mComponent->setActive(1);
  mProcessor->setProcessing(1);
  return accepted;
}

void HeadlessHost::Reanchor()
{
  mAnchorPosition = Position();
  mAnchorSample = mSampleTime;
}

void HeadlessHost::SetTempo(double bpm)
{
  // Fixes the position reached at the old tempo, so the new one applies from here on.
  Reanchor();
  mTempo = bpm;
}

void HeadlessHost::SetPlaying(bool playing)
{
  // Must come before the flag changes: Position counts elapsed samples while playing and returns
  // the bare anchor when stopped, so a stop would otherwise jump back to the anchor.
  Reanchor();
  mPlaying = playing;
}

void HeadlessHost::SetPosition(double quarterNotes)
{
  mAnchorPosition = quarterNotes;
  mAnchorSample = mSampleTime;
}

double HeadlessHost::Position() const
{
  if (!mPlaying)
    return mAnchorPosition;
  // Samples to seconds to quarter notes: 24000 samples at 48000 Hz and 120 bpm are 24000 * 120 /
  // 2880000 = 1.
  return mAnchorPosition +
         static_cast<double>(mSampleTime - mAnchorSample) * mTempo / (60.0 * mOptions.mSampleRate);
}

// Compares the whole title, case included, and returns the id rather than the index; the first
// match wins, and -1 means there is none.
int HeadlessHost::FindParameter(std::string_view name)
{
  const int32_t count = mController->getParameterCount();
  for (int32_t index = 0; index < count; ++index)
  {
    ParameterInfo info{};
    if (mController->getParameterInfo(index, info) == kResultOk && name == Utf16ToUtf8(info.title, 128))
      return static_cast<int>(info.id);
  }
  return -1;
}

// The change waits in mParameterChanges until the next ProcessBlock, which passes it on and
// empties the list; offset counts samples from that block's start.
void HeadlessHost::SetParameterNormalized(int id, double normalized, int offset)
{
  // Each change in a queue of its own, in the order the changes were made.
  mParameterChanges->AddChange(static_cast<ParamID>(id), offset, normalized, true);
}

void HeadlessHost::SetParameterPlain(int id, double plain, int offset)
{
  SetParameterNormalized(id, mController->plainParamToNormalized(static_cast<ParamID>(id), plain), offset);
}

double HeadlessHost::ParameterNormalized(int id)
{
  return mController->getParamNormalized(static_cast<ParamID>(id));
}

void HeadlessHost::SendMidi(int offset, uint8_t status, uint8_t data1, uint8_t data2)
{
  // A message that EventFromMidi does not turn into an event is dropped; the rest wait for the
  // next ProcessBlock.
  Event event{};
  if (EventFromMidi({offset, status, data1, data2}, event))
    mInputEvents->addEvent(event);
}

void HeadlessHost::ProcessBlock(int frames)
{
  // A host never hands over more samples than the block size it set up.
  if (frames < 0 || frames > mOptions.mBlockSize)
    frames = mOptions.mBlockSize;

  ProcessContext context{};
  context.state = mPlaying ? ProcessContext::kPlaying : 0u;
  if (mReportTempo)
    context.state |= ProcessContext::kTempoValid;
  if (mReportPosition)
    context.state |= ProcessContext::kProjectTimeMusicValid;
  context.sampleRate = mOptions.mSampleRate;
  context.tempo = mTempo;
  // The position at the block's first sample, as mSampleTime moves on at the end.
  context.projectTimeMusic = Position();
  context.projectTimeSamples = mSampleTime;

  // Filled with 1, not 0, so a plug-in that leaves its buffers unwritten is not taken for silent.
  for (auto& channel : mAudio)
    std::fill(channel.begin(), channel.end(), 1.0f);
  mOutputEvents->Clear();

  AudioBusBuffers output{};
  output.numChannels = static_cast<int32_t>(mAudio.size());
  output.silenceFlags = 0;
  output.channelBuffers32 = mAudioPointers.empty() ? nullptr : mAudioPointers.data();

  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numSamples = frames;
  data.numInputs = 0;
  data.numOutputs = 1;
  data.outputs = &output;
  data.inputParameterChanges = mParameterChanges.Get();
  mOutputParameterChanges->Clear();
  data.outputParameterChanges = mOutputParameterChanges.Get();
  data.inputEvents = mInputEvents.Get();
  data.outputEvents = mOutputEvents.Get();
  data.processContext = &context;
  mLastProcessResult = mProcessor->process(data);

  mParameterChanges->Clear();
  mInputEvents->Clear();

  // What the plug-in reports back reaches the host's copy of each value (the
  // controller's), as a DAW's automation lane and display follow it.
  for (int32_t i = 0; i < mOutputParameterChanges->getParameterCount(); ++i)
  {
    IParamValueQueue* queue = mOutputParameterChanges->getParameterData(i);
    int32_t offset = 0;
    double value = 0.0;
    // Just the last point of a queue counts; earlier points are not kept.
    if (!queue || queue->getPointCount() <= 0 || queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
      continue;
    mController->setParamNormalized(queue->getParameterId(), value);
    mParameterOutputs.push_back({mSampleTime + offset, static_cast<int32_t>(queue->getParameterId()), value});
  }

  const size_t checked = static_cast<size_t>(std::clamp(frames, 0, mOptions.mBlockSize));
  const bool zeros = std::all_of(mAudio.begin(), mAudio.end(), [checked](const std::vector<float>& channel) {
    return std::all_of(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(checked),
                       [](float sample) { return sample == 0.0f; });
  });
  // One bit per channel: two channels give (1 << 2) - 1 = 3, so both must be flagged.
  const uint64_t allSilent = mAudio.empty() ? 0 : (uint64_t{1} << mAudio.size()) - 1;
  // Silence takes zeros in the samples rendered and the flags that say so; a block of 0 samples
  // needs no flags.
  mLastBlockSilent = zeros && (checked == 0 || (output.silenceFlags & allSilent) == allSilent);

  mRefusedEvents += mOutputEvents->RefusedCount();
  for (int32_t i = 0; i < mOutputEvents->getEventCount(); ++i)
  {
    MidiMessage message;
    if (!MidiFromEvent(mOutputEvents->At(i), message))
      continue;
    const TimedMidi timed{mSampleTime + message.mOffset, message.mStatus, message.mData1, message.mData2};
    mOutput.push_back(timed);
    mLedger.Feed(timed);
  }
  // Checked after this block's events have been fed, so its note-offs count; a block of 0 samples
  // is exempt.
  if (!mPlaying && frames > 0)
    mLedger.ExpectNothingSounding(mSampleTime);
  // Last, because the times recorded above are taken from the block's start.
  mSampleTime += frames;
}

void HeadlessHost::Run(int64_t samples)
{
  while (samples > 0)
  {
    // Whole blocks, then the rest: 1200 samples at block size 512 run as 512, 512 and 176.
    const int frames = static_cast<int>(std::min<int64_t>(samples, mOptions.mBlockSize));
    ProcessBlock(frames);
    samples -= frames;
  }
}

int HeadlessHost::AdvanceUiTime(int elapsedMs)
{
  return mContext->AdvanceTime(elapsedMs);
}

std::vector<uint8_t> HeadlessHost::SaveState()
{
  Owned<MemoryStream> stream = MakeMemoryStream();
  if (mComponent->getState(stream.Get()) != kResultOk)
    return {};
  return stream->Bytes();
}

bool HeadlessHost::RestoreState(const std::vector<uint8_t>& state)
{
  Owned<MemoryStream> componentStream = MakeMemoryStream(state);
  if (mComponent->setState(componentStream.Get()) != kResultOk)
    return false;
  // The controller gets a stream of its own, because the first one was already handed to setState
  // to read.
  Owned<MemoryStream> controllerStream = MakeMemoryStream(state);
  return mController->setComponentState(controllerStream.Get()) == kResultOk;
}

} // namespace ostrilon
