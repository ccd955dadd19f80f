#include "host/headless_host.h"

#include "framework/editor_timer.h"

#include <algorithm>
#include <cstring>

namespace ostrilon {

std::unique_ptr<HeadlessHost> HeadlessHost::Create(IPluginFactory& factory, const Options& options,
                                                   std::string* error)
{
  auto fail = [error](const std::string& reason) {
    if (error)
      *error = reason;
    return std::unique_ptr<HeadlessHost>();
  };

  const int32_t classes = factory.CountClasses();
  for (int32_t index = 0; index < classes; ++index)
  {
    PClassInfo2 info;
    if (factory.GetClassInfo2(index, &info) != kResultOk || std::strcmp(info.mCategory, "Audio Module Class") != 0)
      continue;
    void* object = nullptr;
    const tresult created = factory.CreateInstance(info.mCid, kIAudioProcessorIid, &object);
    if (created != kResultOk || !object)
      return fail("the plug-in could not be created (result " + std::to_string(created) + ")");
    auto* processor = static_cast<IAudioProcessor*>(object);
    void* component = nullptr;
    void* controller = nullptr;
    processor->QueryInterface(kIComponentIid, &component);
    processor->QueryInterface(kIEditControllerIid, &controller);
    std::unique_ptr<HeadlessHost> host(new HeadlessHost(options, static_cast<IComponent*>(component), processor,
                                                        static_cast<IEditController*>(controller)));
    if (!component || !controller)
      return fail("the plug-in lacks its component or controller interface");
    std::string reason;
    if (!host->SetUp(&reason))
      return fail(reason);
    return host;
  }
  return fail("the factory has no audio module class");
}

HeadlessHost::HeadlessHost(const Options& options, IComponent* component, IAudioProcessor* processor,
                           IEditController* controller)
  : mOptions(options)
  , mComponent(component)
  , mProcessor(processor)
  , mController(controller)
  , mLedger(options.mVoicesPerNote)
{
}

HeadlessHost::~HeadlessHost()
{
  if (mProcessor)
    mProcessor->SetProcessing(false);
  if (mComponent)
  {
    mComponent->SetActive(false);
    mComponent->Terminate();
  }
  if (mController)
  {
    mController->SetComponentHandler(nullptr);
    mController->Release();
  }
  if (mComponent)
    mComponent->Release();
  if (mProcessor)
    mProcessor->Release();
}

bool HeadlessHost::SetUp(std::string* error)
{
  if (mOptions.mBeforeInitialize)
    mOptions.mBeforeInitialize(*mProcessor);
  if (mComponent->Initialize(mOptions.mHostName.c_str()) != kResultOk)
  {
    *error = "the plug-in refused initialisation";
    return false;
  }
  mController->SetComponentHandler(this);
  if (mProcessor->SetupProcessing({mOptions.mSampleRate, mOptions.mBlockSize}) != kResultOk)
  {
    *error = "the plug-in refused sample rate " + std::to_string(mOptions.mSampleRate) + " and block size " +
             std::to_string(mOptions.mBlockSize);
    return false;
  }
  mComponent->SetActive(true);
  mProcessor->SetProcessing(true);

  SizeBuffers();
  return true;
}

void HeadlessHost::SizeBuffers()
{
  int channels = 0;
  BusInfo bus;
  if (mComponent->GetBusCount(kAudio, kOutput) > 0 && mComponent->GetBusInfo(kAudio, kOutput, 0, bus) == kResultOk)
    channels = bus.mChannelCount;
  const size_t frames = static_cast<size_t>(std::max(mOptions.mBlockSize, 0));
  mAudio.assign(static_cast<size_t>(channels), std::vector<double>(frames, 0.0));
  mAudioPointers.clear();
  for (auto& channel : mAudio)
    mAudioPointers.push_back(channel.data());
  mEventStorage.resize(frames * 64 + 4096);
}

bool HeadlessHost::Reconfigure(double sampleRate, int blockSize)
{
  mProcessor->SetProcessing(false);
  mComponent->SetActive(false);
  const bool accepted = mProcessor->SetupProcessing({sampleRate, blockSize}) == kResultOk;
  if (accepted)
  {
    // The position goes on from where the old sample rate left it.
    Reanchor();
    mOptions.mSampleRate = sampleRate;
    mOptions.mBlockSize = blockSize;
    SizeBuffers();
  }
  mComponent->SetActive(true);
  mProcessor->SetProcessing(true);
  return accepted;
}

void HeadlessHost::Reanchor()
{
  mAnchorPosition = Position();
  mAnchorSample = mSampleTime;
}

void HeadlessHost::SetTempo(double bpm)
{
  Reanchor();
  mTempo = bpm;
}

void HeadlessHost::SetPlaying(bool playing)
{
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
  return mAnchorPosition +
         static_cast<double>(mSampleTime - mAnchorSample) * mTempo / (60.0 * mOptions.mSampleRate);
}

int HeadlessHost::FindParameter(std::string_view name)
{
  const int32_t count = mController->GetParameterCount();
  for (int32_t index = 0; index < count; ++index)
  {
    ParameterInfo info;
    if (mController->GetParameterInfo(index, info) == kResultOk && name == info.mTitle)
      return info.mId;
  }
  return -1;
}

void HeadlessHost::SetParameterNormalized(int id, double normalized, int offset)
{
  mPendingIds.push_back(id);
  mPendingPoints.push_back({offset, normalized});
}

void HeadlessHost::SetParameterPlain(int id, double plain, int offset)
{
  SetParameterNormalized(id, mController->PlainParamToNormalized(id, plain), offset);
}

double HeadlessHost::ParameterNormalized(int id)
{
  return mController->GetParamNormalized(id);
}

void HeadlessHost::SendMidi(int offset, uint8_t status, uint8_t data1, uint8_t data2)
{
  mPendingMidi.push_back({offset, status, data1, data2});
}

void HeadlessHost::ProcessBlock(int frames)
{
  // A host never hands over more samples than the block size it set up.
  if (frames < 0 || frames > mOptions.mBlockSize)
    frames = mOptions.mBlockSize;

  ProcessContext context;
  context.mState = mPlaying ? ProcessContext::kPlaying : 0u;
  if (mReportTempo)
    context.mState |= ProcessContext::kTempoValid;
  if (mReportPosition)
    context.mState |= ProcessContext::kProjectTimeMusicValid;
  context.mTempo = mTempo;
  context.mProjectTimeMusic = Position();
  context.mProjectTimeSamples = mSampleTime;

  // One queue of one point per change, in the order the changes were made.
  mQueues.clear();
  for (size_t i = 0; i < mPendingIds.size(); ++i)
    mQueues.push_back({mPendingIds[i], &mPendingPoints[i], 1});

  for (auto& channel : mAudio)
    std::fill(channel.begin(), channel.end(), 1.0);
  MidiEventList outputEvents(mEventStorage.data(), static_cast<int32_t>(mEventStorage.size()));

  ProcessData data;
  data.mNumSamples = frames;
  data.mNumOutputChannels = static_cast<int32_t>(mAudio.size());
  data.mOutputs = mAudioPointers.empty() ? nullptr : mAudioPointers.data();
  data.mContext = &context;
  data.mParamChanges = mQueues.empty() ? nullptr : mQueues.data();
  data.mParamChangeCount = static_cast<int32_t>(mQueues.size());
  data.mInputEvents = mPendingMidi.empty() ? nullptr : mPendingMidi.data();
  data.mInputEventCount = static_cast<int32_t>(mPendingMidi.size());
  data.mOutputEvents = &outputEvents;
  mProcessor->Process(data);

  mPendingIds.clear();
  mPendingPoints.clear();
  mPendingMidi.clear();

  const size_t checked = static_cast<size_t>(std::clamp(frames, 0, mOptions.mBlockSize));
  mLastBlockSilent = std::all_of(mAudio.begin(), mAudio.end(), [checked](const std::vector<double>& channel) {
    return std::all_of(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(checked),
                       [](double sample) { return sample == 0.0; });
  });

  mRefusedEvents += outputEvents.RefusedCount();
  for (int32_t i = 0; i < outputEvents.GetEventCount(); ++i)
  {
    const MidiMessage& event = outputEvents.GetEvent(i);
    const TimedMidi timed{mSampleTime + event.mOffset, event.mStatus, event.mData1, event.mData2};
    mOutput.push_back(timed);
    mLedger.Feed(timed);
  }
  if (!mPlaying && frames > 0)
    mLedger.ExpectNothingSounding(mSampleTime);
  mSampleTime += frames;
}

void HeadlessHost::Run(int64_t samples)
{
  while (samples > 0)
  {
    const int frames = static_cast<int>(std::min<int64_t>(samples, mOptions.mBlockSize));
    ProcessBlock(frames);
    samples -= frames;
  }
}

int HeadlessHost::AdvanceUiTime(int elapsedMs)
{
  return EditorTimer::RunDueTimers(elapsedMs);
}

std::vector<uint8_t> HeadlessHost::SaveState()
{
  HostStream stream;
  if (mComponent->GetState(stream) != kResultOk)
    return {};
  return stream.Bytes();
}

bool HeadlessHost::RestoreState(const std::vector<uint8_t>& state)
{
  HostStream componentStream(state);
  if (mComponent->SetState(componentStream) != kResultOk)
    return false;
  HostStream controllerStream(state);
  return mController->SetComponentState(controllerStream) == kResultOk;
}

tresult HeadlessHost::BeginEdit(int32_t id)
{
  mEdits.push_back({Edit::kBegin, id, 0.0});
  return kResultOk;
}

tresult HeadlessHost::PerformEdit(int32_t id, double normalizedValue)
{
  mEdits.push_back({Edit::kPerform, id, normalizedValue});
  return kResultOk;
}

tresult HeadlessHost::EndEdit(int32_t id)
{
  mEdits.push_back({Edit::kEnd, id, 0.0});
  return kResultOk;
}

} // namespace ostrilon
