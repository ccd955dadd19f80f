#pragma once

#include "interfaces/vst3/all.h"
#include "host/hosting/event_list.h"
#include "host/hosting/host_application.h"
#include "host/hosting/host_object.h"
#include "host/hosting/parameter_changes.h"
#include "tests/support/built_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ostrilon::test {

// One instance of the built bundle's plug-in, held the way a host holds it:
// created by the factory as a component, initialised with a host context,
// its processor and controller taken by their identifiers. Nothing is set up;
// the test drives every further call.
struct LoadedInstance
{
  explicit LoadedInstance(const char* hostName = "Conformance Host") : mContext(new HostApplication(hostName))
  {
    vst3::IPluginFactory& factory = BuiltModule().Factory();
    vst3::PClassInfo info{};
    EXPECT_EQ(factory.getClassInfo(0, &info), vst3::kResultOk);
    std::memcpy(mClassId, info.cid, sizeof(mClassId));
    void* object = nullptr;
    EXPECT_EQ(factory.createInstance(info.cid, vst3::IComponent::iid.bytes, &object), vst3::kResultOk);
    mComponent = Owned<vst3::IComponent>(static_cast<vst3::IComponent*>(object));
    EXPECT_EQ(mComponent->initialize(Context()), vst3::kResultOk);
    mProcessor = QueryInterface<vst3::IAudioProcessor>(mComponent.Get());
    mController = QueryInterface<vst3::IEditController>(mComponent.Get());
    EXPECT_TRUE(mProcessor && mController);
  }

  ~LoadedInstance()
  {
    if (mComponent)
    {
      mProcessor->setProcessing(0);
      mComponent->setActive(0);
      mComponent->terminate();
    }
  }

  vst3::FUnknown* Context() { return static_cast<vst3::IHostApplication*>(mContext.Get()); }

  static vst3::ProcessSetup Setup(double sampleRate = 48000.0, int32_t maxBlock = 512)
  {
    return vst3::ProcessSetup{vst3::kRealtime, vst3::kSample32, maxBlock, sampleRate};
  }

  // setupProcessing, activate every bus, setActive, setProcessing: what a host does before its first block.
  void Start(double sampleRate = 48000.0, int32_t maxBlock = 512)
  {
    vst3::ProcessSetup setup = Setup(sampleRate, maxBlock);
    ASSERT_EQ(mProcessor->setupProcessing(setup), vst3::kResultOk);
    for (int32_t type : {vst3::kAudio, vst3::kEvent})
      for (int32_t dir : {vst3::kInput, vst3::kOutput})
        for (int32_t bus = 0; bus < mComponent->getBusCount(type, dir); ++bus)
          ASSERT_EQ(mComponent->activateBus(type, dir, bus, 1), vst3::kResultOk);
    ASSERT_EQ(mComponent->setActive(1), vst3::kResultOk);
    ASSERT_EQ(mProcessor->setProcessing(1), vst3::kResultOk);
    mBuffer.assign(static_cast<size_t>(maxBlock), 1.0f);
  }

  // The id of the parameter of a title, or kNoParamId.
  vst3::ParamID ParamByTitle(const std::u16string& title)
  {
    for (int32_t i = 0; i < mController->getParameterCount(); ++i)
    {
      vst3::ParameterInfo info{};
      if (mController->getParameterInfo(i, info) == vst3::kResultOk && title == info.title)
        return info.id;
    }
    return vst3::kNoParamId;
  }

  // One block of frames samples on one mono 32-bit output, the transport
  // playing at 120 BPM from the given position. The output events stay in mOutput.
  vst3::tresult Block(int32_t frames, double position, ParameterChanges* changes = nullptr,
                      EventList* input = nullptr, double sampleRate = 48000.0)
  {
    if (frames > 0 && mBuffer.size() < static_cast<size_t>(frames))
      mBuffer.resize(static_cast<size_t>(frames));
    std::fill(mBuffer.begin(), mBuffer.end(), 1.0f);
    float* channels[] = {mBuffer.data()};
    mBus = vst3::AudioBusBuffers{};
    mBus.numChannels = 1;
    mBus.channelBuffers32 = channels;
    vst3::ProcessContext context{};
    context.state = vst3::ProcessContext::kPlaying | vst3::ProcessContext::kTempoValid |
                    vst3::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = sampleRate;
    context.tempo = 120.0;
    context.projectTimeMusic = position;
    mOutput->Clear();
    vst3::ProcessData data{};
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &mBus;
    data.inputParameterChanges = changes;
    data.inputEvents = input;
    data.outputEvents = mOutput.Get();
    data.processContext = &context;
    return mProcessor->process(data);
  }

  // Blocks of at most maxBlock samples from the start of the project, the
  // transport playing; the note-ons at their samples since the start.
  std::vector<int64_t> Play(int64_t samples, int32_t maxBlock, double sampleRate = 48000.0)
  {
    std::vector<int64_t> noteOns;
    const double samplesPerBeat = sampleRate / 2.0;
    for (int64_t sample = 0; sample < samples; sample += maxBlock)
    {
      const auto frames = static_cast<int32_t>(std::min<int64_t>(maxBlock, samples - sample));
      EXPECT_EQ(Block(frames, static_cast<double>(sample) / samplesPerBeat, nullptr, nullptr, sampleRate),
                vst3::kResultOk);
      for (int32_t offset : NoteOnOffsets())
        noteOns.push_back(sample + offset);
    }
    return noteOns;
  }

  // Lane 1's Mode, set by a short block before the music starts (1/4 Arp. Up,
  // 3/4 Chord: modes that play the notes held).
  vst3::tresult SetFirstLaneMode(double normalized)
  {
    Owned<ParameterChanges> mode(new ParameterChanges);
    mode->AddChange(ParamByTitle(u"Mode 0"), 0, normalized);
    return Block(64, -1.0, mode.Get());
  }

  // Note-on offsets of the last block.
  std::vector<int32_t> NoteOnOffsets() const
  {
    std::vector<int32_t> offsets;
    for (int32_t i = 0; i < mOutput->getEventCount(); ++i)
    {
      if (mOutput->At(i).type == vst3::Event::kNoteOnEvent)
        offsets.push_back(mOutput->At(i).sampleOffset);
    }
    return offsets;
  }

  Owned<HostApplication> mContext;
  vst3::TUID mClassId = {};
  Owned<vst3::IComponent> mComponent;
  Owned<vst3::IAudioProcessor> mProcessor;
  Owned<vst3::IEditController> mController;
  Owned<EventList> mOutput{new EventList(65536)};
  std::vector<float> mBuffer;
  vst3::AudioBusBuffers mBus{};
};

// A note-on of the input, offset samples into its block.
inline vst3::Event NoteOnEvent(int16_t pitch, float velocity, int32_t offset = 0, int16_t channel = 0, int32_t bus = 0)
{
  vst3::Event event{};
  event.busIndex = bus;
  event.sampleOffset = offset;
  event.type = vst3::Event::kNoteOnEvent;
  event.noteOn.channel = channel;
  event.noteOn.pitch = pitch;
  event.noteOn.velocity = velocity;
  return event;
}

} // namespace ostrilon::test
