// The format's conformance behaviours, checked on the built bundle as a host
// loads it (through ostrilon-host's loader) and drives it over the binary
// interface.
#include "host/hosting/memory_stream.h"
#include "tests/support/loaded_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <bit>
#include <random>
#include <set>
#include <thread>

namespace ostrilon {
namespace {

using namespace vst3;
using test::LoadedInstance;

// Asks for each kind of bus what a host asks when it scans a plug-in. The count of a case also
// bounds the loop over its buses, so the audio input, with none, goes straight to the queries
// outside the range.
TEST(Vst3Conformance, BusScan)
{
  LoadedInstance plugin;
  struct Case
  {
    int32_t type;
    int32_t dir;
    int32_t count;
    int32_t channels;
    const char16_t* name;
  };
  const Case cases[] = {{kAudio, kInput, 0, 0, u""},
                        {kAudio, kOutput, 1, 1, u"Output"},
                        {kEvent, kInput, 1, 16, u"MIDI Input"},
                        {kEvent, kOutput, 1, 16, u"MIDI Output"}};
  for (const Case& c : cases)
  {
    ASSERT_EQ(plugin.mComponent->getBusCount(c.type, c.dir), c.count) << c.type << c.dir;
    for (int32_t index = 0; index < c.count; ++index)
    {
      BusInfo bus{};
      ASSERT_EQ(plugin.mComponent->getBusInfo(c.type, c.dir, index, bus), kResultOk);
      EXPECT_EQ(bus.mediaType, c.type);
      EXPECT_EQ(bus.direction, c.dir);
      EXPECT_EQ(bus.channelCount, c.channels);
      EXPECT_EQ(std::u16string(bus.name), c.name);
      EXPECT_EQ(bus.busType, kMain);
      // Only this flag is compared, so a bus may carry others beside it.
      EXPECT_EQ(bus.flags & BusInfo::kDefaultActive, BusInfo::kDefaultActive);
    }
    BusInfo outside{};
    // The count is the first index past the end; for the audio input that is index 0 itself.
    EXPECT_EQ(plugin.mComponent->getBusInfo(c.type, c.dir, c.count, outside), kInvalidArgument);
    EXPECT_EQ(plugin.mComponent->getBusInfo(c.type, c.dir, -1, outside), kInvalidArgument);
  }
  EXPECT_EQ(plugin.mComponent->getBusCount(kNumMediaTypes, kInput), 0);
  EXPECT_EQ(plugin.mComponent->getBusCount(kAudio, 7), 0);
}

// Walks the whole parameter list as a host does when it loads a plug-in, checking each entry and
// the text of its default value, and then converts two texts back to values.
TEST(Vst3Conformance, ParameterScan)
{
  LoadedInstance plugin;
  const int32_t count = plugin.mController->getParameterCount();
  ASSERT_EQ(count, 355);
  std::set<ParamID> ids;
  int bypassParameters = 0;
  for (int32_t index = 0; index < count; ++index)
  {
    ParameterInfo info{};
    ASSERT_EQ(plugin.mController->getParameterInfo(index, info), kResultOk) << index;
    EXPECT_TRUE(ids.insert(info.id).second) << "unique id " << info.id;
    // Ids with the top bit set are reserved for the host by the format.
    EXPECT_LT(info.id, 0x80000000u);
    EXPECT_GE(info.stepCount, 0);
    EXPECT_NE(info.title[0], 0) << index;
    EXPECT_GE(info.defaultNormalizedValue, 0.0);
    EXPECT_LE(info.defaultNormalizedValue, 1.0);
    EXPECT_EQ(info.unitId, kRootUnitId);
    const int32_t flags = info.flags;
    // A read-only parameter cannot be written by the host, so it may be neither automated nor used
    // to change programs.
    EXPECT_FALSE((flags & ParameterInfo::kCanAutomate) && (flags & ParameterInfo::kIsReadOnly));
    EXPECT_FALSE((flags & ParameterInfo::kIsProgramChange) && (flags & ParameterInfo::kIsReadOnly));
    if (flags & ParameterInfo::kIsBypass)
    {
      ++bypassParameters;
      // Apart from being automatable, the bypass parameter may carry no other flag.
      EXPECT_EQ(flags & ~(ParameterInfo::kIsBypass | ParameterInfo::kCanAutomate), 0);
    }
    String128 text = {};
    EXPECT_EQ(plugin.mController->getParamStringByValue(info.id, info.defaultNormalizedValue, text), kResultOk);
    EXPECT_NE(text[0], 0) << index;
  }
  EXPECT_EQ(bypassParameters, 1);
  ParameterInfo outside{};
  EXPECT_EQ(plugin.mController->getParameterInfo(count, outside), kInvalidArgument);
  EXPECT_EQ(plugin.mController->getParameterInfo(-1, outside), kInvalidArgument);

  // Texts lead back to their values.
  const ParamID steps = plugin.ParamByTitle(u"Steps 3");
  // The text is an array and not a literal because the interface takes a pointer to characters
  // that are not const.
  char16_t twelve[] = u"12";
  // It starts outside the range 0 to 1, so a call that reported success without writing would not
  // give 12 below.
  ParamValue value = -1.0;
  ASSERT_EQ(plugin.mController->getParamValueByString(steps, twelve, value), kResultOk);
  EXPECT_DOUBLE_EQ(plugin.mController->normalizedParamToPlain(steps, value), 12.0);
  const ParamID mode = plugin.ParamByTitle(u"Mode 3");
  char16_t chord[] = u"Chord";
  ASSERT_EQ(plugin.mController->getParamValueByString(mode, chord, value), kResultOk);
  EXPECT_DOUBLE_EQ(plugin.mController->normalizedParamToPlain(mode, value), 3.0);
}

// The controller keeps a stepped or list parameter's value on its steps, so
// the host reads back a value the parameter can hold.
TEST(Vst3Conformance, TheControllerSnapsSteppedValuesToTheirSteps)
{
  LoadedInstance plugin;
  struct Case
  {
    const char16_t* title;
    double sent;
    double plain;
  };
  // Steps 3 has 31 values from 2 to 32: 0.51 * 30 is 15.3, which rounds to 15 and gives 17. Mode 2
  // has five values from 0: 0.3 * 4 is 1.2, which gives 1. A plain value of -1 marks the
  // continuous parameter, which has no steps to snap to.
  for (const Case c : {Case{u"Steps 3", 0.51, 17.0}, Case{u"Mode 2", 0.3, 1.0}, Case{u"Seq. On 4", 0.7, 1.0},
                       Case{u"LFO  Speed 5", 0.37, -1.0}})
  {
    const ParamID id = plugin.ParamByTitle(c.title);
    ASSERT_EQ(plugin.mController->setParamNormalized(id, c.sent), kResultOk);
    const double kept = plugin.mController->getParamNormalized(id);
    if (c.plain < 0)
      EXPECT_DOUBLE_EQ(kept, c.sent) << "a continuous value is kept as sent";
    else
      EXPECT_DOUBLE_EQ(kept, plugin.mController->plainParamToNormalized(id, c.plain));
  }
}

// Asks about each channel of the event bus and each controller number, as a host does to build its
// table of assignments. The answer must be a plain no for each one, with the host's variable left
// untouched.
TEST(Vst3Conformance, MidiMappingAndLearnQueries)
{
  LoadedInstance plugin;
  Owned<IMidiMapping> mapping = QueryInterface<IMidiMapping>(plugin.mComponent.Get());
  ASSERT_TRUE(mapping);
  BusInfo bus{};
  ASSERT_EQ(plugin.mComponent->getBusInfo(kEvent, kInput, 0, bus), kResultOk);
  for (int16_t channel = 0; channel < bus.channelCount; ++channel)
  {
    // The format numbers aftertouch 128 and pitch bend 129, after the 128 MIDI controllers, so the
    // loop runs past 127.
    for (int16_t controller = 0; controller <= 130; ++controller)
    {
      ParamID id = kNoParamId;
      const tresult mapped = mapping->getMidiControllerAssignment(0, channel, controller, id);
      EXPECT_EQ(mapped, kResultFalse) << "no controller drives a parameter";
      EXPECT_EQ(id, kNoParamId) << "a refused query leaves the host's id alone";
    }
  }
  // MIDI learn happens in the editor, not through the host: the query is answered cleanly.
  void* learn = reinterpret_cast<void*>(1);
  // The pointer goes in non-null so that the next check sees the refusal clear it; a host that
  // looks only at the pointer must not find a stale one.
  EXPECT_EQ(plugin.mComponent->queryInterface(IMidiLearn::iid.bytes, &learn), kNoInterface);
  EXPECT_EQ(learn, nullptr);
}

// The plug-in has one unit, the root, and no program lists. Index 0 is therefore valid for units
// but already out of range for program lists.
TEST(Vst3Conformance, UnitQueries)
{
  LoadedInstance plugin;
  Owned<IUnitInfo> units = QueryInterface<IUnitInfo>(plugin.mComponent.Get());
  ASSERT_TRUE(units);
  ASSERT_EQ(units->getUnitCount(), 1);
  UnitInfo root{};
  ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
  EXPECT_EQ(root.id, kRootUnitId);
  EXPECT_EQ(root.parentUnitId, kNoParentUnitId);
  EXPECT_EQ(root.programListId, kNoProgramListId);
  EXPECT_NE(root.name[0], 0);
  EXPECT_EQ(units->getUnitInfo(1, root), kInvalidArgument);
  EXPECT_EQ(units->getProgramListCount(), 0);
  ProgramListInfo list{};
  EXPECT_EQ(units->getProgramListInfo(0, list), kInvalidArgument);
  EXPECT_EQ(units->getSelectedUnit(), kRootUnitId);
  EXPECT_EQ(units->selectUnit(kRootUnitId), kResultOk);
  EXPECT_EQ(units->selectUnit(5), kInvalidArgument);
  // The value is no valid answer, so the check below proves that the call wrote the root unit's
  // id.
  UnitID unit = -7;
  EXPECT_EQ(units->getUnitByBus(kEvent, kInput, 0, 0, unit), kResultOk);
  EXPECT_EQ(unit, kRootUnitId);
  // There is no audio input bus, so no unit can belong to it.
  EXPECT_EQ(units->getUnitByBus(kAudio, kInput, 0, 0, unit), kInvalidArgument);
}

TEST(Vst3Conformance, ProcessContextRequirementsNameWhatTheSequencerReads)
{
  LoadedInstance plugin;
  Owned<IProcessContextRequirements> requirements = QueryInterface<IProcessContextRequirements>(plugin.mProcessor.Get());
  ASSERT_TRUE(requirements) << "asked of every plug-in of this format version";
  // The flags are compared for equality, so one too many fails here just as a missing one does.
  EXPECT_EQ(requirements->getProcessContextRequirements(),
            IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedProjectTimeMusic |
              IProcessContextRequirements::kNeedTransportState);
  EXPECT_EQ(plugin.mProcessor->getLatencySamples(), 0u);
}

// Takes one instance through set-up, activation, deactivation, termination and initialisation four
// times, then plays it. Anything a round leaves behind, such as a second timer, shows in the
// checks after the loop.
TEST(Vst3Conformance, TerminateInitializeCyclesAndStateTransitions)
{
  LoadedInstance plugin;
  for (int round = 0; round < 4; ++round)
  {
    ProcessSetup setup = LoadedInstance::Setup();
    ASSERT_EQ(plugin.mProcessor->setupProcessing(setup), kResultOk) << round;
    ASSERT_EQ(plugin.mComponent->setActive(1), kResultOk) << round;
    ASSERT_EQ(plugin.mComponent->setActive(0), kResultOk) << round;
    ASSERT_EQ(plugin.mComponent->activateBus(kAudio, kOutput, 0, 0), kResultOk) << round;
    // The instance is inactive here: setActive(0) has to come before terminate.
    ASSERT_EQ(plugin.mComponent->terminate(), kResultOk) << round;
    ASSERT_EQ(plugin.mComponent->initialize(plugin.Context()), kResultOk) << round;
  }
  EXPECT_EQ(plugin.mContext->TimerCount(), 1) << "one editor timer, however often the instance was re-initialised";
  plugin.Start();
  // 24000 samples are one beat at 120 BPM and 48 kHz, so the four sixteenths fall 6000 samples
  // apart.
  EXPECT_EQ(plugin.Play(24000, 512), (std::vector<int64_t>{0, 6000, 12000, 18000}));
}

// Two kinds of refusal are kept apart. An arrangement that is well formed but not the plug-in's
// own gives kResultFalse, while a null array with a count, or a negative count, gives
// kInvalidArgument.
TEST(Vst3Conformance, BusArrangementsAndActivation)
{
  LoadedInstance plugin;
  SpeakerArrangement mono = SpeakerArr::kMono;
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  EXPECT_EQ(plugin.mProcessor->setBusArrangements(nullptr, 0, &mono, 1), kResultTrue);
  EXPECT_EQ(plugin.mProcessor->setBusArrangements(nullptr, 0, &stereo, 1), kResultFalse);
  SpeakerArrangement none[1] = {};
  EXPECT_EQ(plugin.mProcessor->setBusArrangements(none, 0, none, 0), kResultFalse) << "the output bus stays";
  EXPECT_EQ(plugin.mProcessor->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
  EXPECT_EQ(plugin.mProcessor->setBusArrangements(&mono, 1, &mono, 1), kResultFalse)
    << "an audio input offered beside the declared output: the instrument has none";
  EXPECT_EQ(plugin.mProcessor->setBusArrangements(nullptr, 0, nullptr, 1), kInvalidArgument);
  EXPECT_EQ(plugin.mProcessor->setBusArrangements(nullptr, -1, &mono, 1), kInvalidArgument);

  // Whatever was asked, the declared arrangement stays current and agrees with the bus.
  SpeakerArrangement current = 0;
  ASSERT_EQ(plugin.mProcessor->getBusArrangement(kOutput, 0, current), kResultTrue);
  EXPECT_EQ(current, SpeakerArr::kMono);
  BusInfo bus{};
  ASSERT_EQ(plugin.mComponent->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
  // A speaker arrangement is a bit mask with one bit for each speaker, so the number of set bits
  // is the number of channels.
  EXPECT_EQ(bus.channelCount, std::popcount(current));
  EXPECT_EQ(plugin.mProcessor->getBusArrangement(kInput, 0, current), kInvalidArgument);
  EXPECT_EQ(plugin.mProcessor->getBusArrangement(kOutput, 1, current), kInvalidArgument);

  // Every bus can be switched off and on again, in either order.
  for (int32_t type : {kAudio, kEvent})
    for (int32_t dir : {kInput, kOutput})
      for (int32_t index = 0; index < plugin.mComponent->getBusCount(type, dir); ++index)
        for (TBool state : {TBool{1}, TBool{0}, TBool{1}})
          EXPECT_EQ(plugin.mComponent->activateBus(type, dir, index, state), kResultOk);
  // The loops above skip the audio input because its bus count is 0, so it is asked for here by
  // hand.
  EXPECT_EQ(plugin.mComponent->activateBus(kAudio, kInput, 0, 1), kInvalidArgument);
}

// Sets up and activates again and again without processing in between, then plays a block with the
// last set-up.
TEST(Vst3Conformance, SuspendAndResume)
{
  LoadedInstance plugin;
  for (int round = 0; round < 3; ++round)
  {
    // The shift gives block sizes of 256, 512 and 1024, so each round changes the size set up by
    // the one before.
    ProcessSetup setup = LoadedInstance::Setup(44100.0, 256 << round);
    ASSERT_EQ(plugin.mProcessor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(plugin.mComponent->setActive(1), kResultOk);
    ASSERT_EQ(plugin.mComponent->setActive(0), kResultOk);
  }
  plugin.Start(44100.0, 1024);
  EXPECT_EQ(plugin.Block(1024, 0.0, nullptr, nullptr, 44100.0), kResultOk);
}

// Note-ons at their samples since the project start, for blocks of the given
// size from sample from to sample to.
std::vector<int64_t> NoteOnsBetween(LoadedInstance& plugin, int64_t from, int64_t to, int32_t block = 512)
{
  std::vector<int64_t> noteOns;
  // Blocks keep their full size, so when the stretch is no multiple of the block the last one runs
  // past its end, and notes found there are returned too.
  for (int64_t sample = from; sample < to; sample += block)
  {
    // The position is in beats, and 24000 samples to a beat holds only for 48 kHz at 120 BPM. An
    // instance set up at another rate would need another divisor.
    EXPECT_EQ(plugin.Block(block, static_cast<double>(sample) / 24000.0), kResultOk);
    for (int32_t offset : plugin.NoteOnOffsets())
      noteOns.push_back(sample + offset);
  }
  return noteOns;
}

// Every output event from sample from to sample to, in blocks of 512, as
// (sample, status, data1, data2).
std::vector<std::array<int64_t, 4>> EventsBetween(LoadedInstance& plugin, int64_t from, int64_t to)
{
  std::vector<std::array<int64_t, 4>> events;
  for (int64_t sample = from; sample < to; sample += 512)
  {
    EXPECT_EQ(plugin.Block(512, static_cast<double>(sample) / 24000.0), kResultOk);
    for (int32_t i = 0; i < plugin.mOutput->getEventCount(); ++i)
    {
      const Event& event = plugin.mOutput->At(i);
      // What is not a note-on is read as a note-off, so this suits output made of notes alone.
      const bool on = event.type == Event::kNoteOnEvent;
      // The velocity is scaled to 0 to 127 as in MIDI, and a note-off is entered with 0, so
      // release velocities play no part in a comparison.
      events.push_back({sample + event.sampleOffset, event.type, on ? event.noteOn.pitch : event.noteOff.pitch,
                        on ? std::lround(event.noteOn.velocity * 127.0f) : 0});
    }
  }
  return events;
}

TEST(Vst3Conformance, ReactivationWithoutANewSetUpRestartsTheLanesAsANewSetUpDoes)
{
  // Deactivated in the middle of a pattern whose velocity an LFO moves, and
  // activated again: the lanes and their LFOs start afresh from the set-up
  // they had, as they do when the host sets the same processing up again.
  std::vector<std::array<int64_t, 4>> played[2];
  // The two runs differ only in the setupProcessing call. Each uses an instance of its own, so
  // nothing carries over from the first to the second.
  for (const bool newSetUp : {false, true})
  {
    LoadedInstance plugin;
    plugin.Start();
    Owned<ParameterChanges> lfo(new ParameterChanges);
    lfo->AddChange(plugin.ParamByTitle(u"LFO  Amount 0"), 0, 1.0);
    // A short block at beat -1 brings the LFO amount in before the stretch that starts at beat 0.
    ASSERT_EQ(plugin.Block(64, -1.0, lfo.Get()), kResultOk);
    // 9216 samples are 18 blocks and end between the steps at 6000 and 12000, so the lanes are
    // stopped in the middle of a step. The events are dropped, as only what follows the restart is
    // compared.
    EventsBetween(plugin, 0, 9216);
    // A set-up is refused while the plug-in is active, so deactivation must come first.
    ASSERT_EQ(plugin.mComponent->setActive(0), kResultOk);
    if (newSetUp)
    {
      ProcessSetup same = LoadedInstance::Setup();
      ASSERT_EQ(plugin.mProcessor->setupProcessing(same), kResultOk);
    }
    ASSERT_EQ(plugin.mComponent->setActive(1), kResultOk);
    played[newSetUp ? 1 : 0] = EventsBetween(plugin, 9216, 30720);
  }
  // Without this check two silent runs would count as equal.
  ASSERT_FALSE(played[1].empty());
  EXPECT_EQ(played[0], played[1]);
}

// Sends a set-up with another rate and block size to an active plug-in, then shows through its
// behaviour that the old one still holds: a block of 1024 is too long for the 256 set up at the
// start.
TEST(Vst3Conformance, SetupWhileActiveIsRefusedAndChangesNothing)
{
  LoadedInstance plugin;
  plugin.Start(48000.0, 256);
  ProcessSetup larger = LoadedInstance::Setup(96000.0, 1024);
  EXPECT_EQ(plugin.mProcessor->setupProcessing(larger), kResultFalse);
  EXPECT_EQ(plugin.Block(1024, 0.0), kInvalidArgument) << "the block size set up before stays";
  // So does the sample rate: a step every 6000 samples at 48 kHz.
  EXPECT_EQ(NoteOnsBetween(plugin, 0, 12288, 256), (std::vector<int64_t>{0, 6000, 12000}));
}

TEST(Vst3Conformance, OutputEventsCarryTheirMusicalPosition)
{
  LoadedInstance plugin;
  plugin.Start(48000.0, 2048);
  // The block starts 1200 samples before a step.
  ASSERT_EQ(plugin.Block(2048, 2.2), kResultOk);
  // A step is a quarter of a beat. Position 2.2 lies in the step begun at 2.0, which sounds at
  // once at offset 0. The next step, at 2.25, is 0.05 beats away, which is 0.05 * 24000 = 1200
  // samples.
  ASSERT_EQ(plugin.NoteOnOffsets(), (std::vector<int32_t>{0, 1200})) << "the step under the clock, then the next";
  for (int32_t i = 0; i < plugin.mOutput->getEventCount(); ++i)
  {
    const Event& event = plugin.mOutput->At(i);
    // The note at offset 1200 must report 2.2 + 0.05 = 2.25, the exact place of its step.
    // Note-offs in the block are held to the same rule.
    EXPECT_DOUBLE_EQ(event.ppqPosition, 2.2 + event.sampleOffset / 24000.0) << i;
  }
}

TEST(Vst3Conformance, ANoteOnTooSoftForSevenBitsStaysANoteOn)
{
  // Below 1/254 a velocity rounds to 0, which MIDI reads as a note-off; the
  // note is held all the same, and an arpeggio plays it.
  LoadedInstance plugin;
  plugin.Start();
  ASSERT_EQ(plugin.SetFirstLaneMode(1.0 / 4.0), kResultOk); // Arp. Up
  Owned<EventList> input(new EventList(4));
  // 0.003 * 127 is about 0.38, which rounds to 0.
  Event soft = test::NoteOnEvent(62, 0.003f);
  input->addEvent(soft);
  ASSERT_EQ(plugin.Block(512, 0.0, nullptr, input.Get()), kResultOk);
  ASSERT_EQ(plugin.mOutput->getEventCount(), 1);
  EXPECT_EQ(plugin.mOutput->At(0).type, Event::kNoteOnEvent);
  EXPECT_EQ(plugin.mOutput->At(0).noteOn.pitch, 62);
}

// Checks that 64-bit processing is refused at each point where a host could ask for it: the query,
// the set-up and the block itself. The refused block must not disturb the 32-bit processing that
// was set up.
TEST(Vst3Conformance, ProcessingIn32BitOnly)
{
  LoadedInstance plugin;
  EXPECT_EQ(plugin.mProcessor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(plugin.mProcessor->canProcessSampleSize(kSample64), kResultFalse);
  ProcessSetup sixtyFour = LoadedInstance::Setup();
  sixtyFour.symbolicSampleSize = kSample64;
  EXPECT_NE(plugin.mProcessor->setupProcessing(sixtyFour), kResultOk);

  plugin.Start();
  // A 64-bit block against the set-up is refused, its buffers silenced.
  std::vector<double> wide(64, 1.0);
  double* channels[] = {wide.data()};
  AudioBusBuffers bus{};
  bus.numChannels = 1;
  bus.channelBuffers64 = channels;
  ProcessData data{};
  data.symbolicSampleSize = kSample64;
  data.numSamples = 64;
  data.numOutputs = 1;
  data.outputs = &bus;
  EXPECT_NE(plugin.mProcessor->process(data), kResultOk);
  // The buffer was filled with 1.0, so zeros here can only come from the refused call.
  EXPECT_TRUE(std::all_of(wide.begin(), wide.end(), [](double s) { return s == 0.0; }));
  EXPECT_EQ(plugin.Block(64, 0.0), kResultOk);
}

TEST(Vst3Conformance, ProcessingOnAnotherThread)
{
  LoadedInstance plugin;
  plugin.Start();
  std::vector<int32_t> offsets;
  // Only processing moves to the other thread; creation, set-up and activation stay on this one,
  // as in a host with an audio thread.
  std::thread audio([&] {
    plugin.mProcessor->setProcessing(1);
    // 46 blocks of 512 are 23552 samples, which takes in the step at 18000 and ends before the one
    // at 24000.
    for (int block = 0; block < 46; ++block)
    {
      // A failed ASSERT returns from the lambda only, so the thread still ends and can be joined.
      ASSERT_EQ(plugin.Block(512, block * 512 / 24000.0), kResultOk);
      for (int32_t offset : plugin.NoteOnOffsets())
        offsets.push_back(block * 512 + offset);
    }
    plugin.mProcessor->setProcessing(0);
  });
  // The offsets are written by the audio thread without a lock and may be read only after this
  // join.
  audio.join();
  EXPECT_EQ(offsets, (std::vector<int32_t>{0, 6000, 12000, 18000}));
}

TEST(Vst3Conformance, SilenceFlagsMarkTheSilentOutput)
{
  LoadedInstance plugin;
  plugin.Start();
  ASSERT_EQ(plugin.Block(256, 0.0), kResultOk);
  // Each channel has one bit in the flags, and the single output channel is bit 0.
  EXPECT_EQ(plugin.mBus.silenceFlags, 1u);
  // A host may skip a buffer flagged as silent or read it all the same, so the samples must agree
  // with the flag. Only the first 256 belong to this block.
  EXPECT_TRUE(std::all_of(plugin.mBuffer.begin(), plugin.mBuffer.begin() + 256, [](float s) { return s == 0.0f; }));
}

// A host may send parameter changes while no audio runs, by calling process with 0 samples. The
// change must arrive whichever way the host describes its missing output buffers.
TEST(Vst3Conformance, ParameterFlushesWithNoAudio)
{
  LoadedInstance plugin;
  plugin.Start();
  const ParamID steps = plugin.ParamByTitle(u"Steps 0");
  Owned<ParameterChanges> changes(new ParameterChanges);
  // The normalized 0.5 stands for 2 + 0.5 * 30 = 17 steps, the value checked at the end.
  changes->AddChange(steps, 0, 0.5);
  int32_t index = 0;
  changes->addParameterData(kNoParamId, index);       // a queue without points
  changes->addParameterData(plugin.ParamByTitle(u"Beats 0"), index);

  AudioBusBuffers empty{};
  empty.numChannels = 0;
  struct Case
  {
    const char* what;
    AudioBusBuffers* outputs;
    int32_t numOutputs;
  };
  for (const Case& c : {Case{"no buffers", nullptr, 0}, Case{"a bus of no channels", &empty, 0},
                        Case{"a bus of no channels, counted", &empty, 1}})
  {
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.numOutputs = c.numOutputs;
    data.outputs = c.outputs;
    data.inputParameterChanges = changes.Get();
    EXPECT_EQ(plugin.mProcessor->process(data), kResultOk) << c.what;
  }
  // The change went in through the processor alone, and it must be readable from the controller.
  EXPECT_DOUBLE_EQ(plugin.mController->normalizedParamToPlain(steps, plugin.mController->getParamNormalized(steps)),
                   17.0);
}

TEST(Vst3Conformance, VariableBlockSizes)
{
  LoadedInstance plugin;
  plugin.Start(48000.0, 1024);
  // The fixed seed gives the same block lengths on each run, so a failure can be repeated.
  std::mt19937 random(7);
  int64_t sample = 0;
  std::vector<int64_t> noteOns;
  ASSERT_EQ(plugin.Block(0, 0.0), kResultOk);
  while (sample < 48000)
  {
    // Both ends of the range are included, so blocks without samples turn up among the others.
    const int32_t frames = std::uniform_int_distribution<int32_t>(0, 1023)(random);
    ASSERT_EQ(plugin.Block(frames, static_cast<double>(sample) / 24000.0), kResultOk) << frames;
    for (int32_t offset : plugin.NoteOnOffsets())
      noteOns.push_back(sample + offset);
    sample += frames;
  }
  // The last block may begin before sample 48000 and end after it, and would then hold the step at
  // 48000 as well. Whether it does depends on the random lengths, so it is left out.
  std::erase_if(noteOns, [](int64_t at) { return at >= 48000; });
  EXPECT_EQ(noteOns, (std::vector<int64_t>{0, 6000, 12000, 18000, 24000, 30000, 36000, 42000}))
    << "the steps fall where they fall with a fixed block size";
}

TEST(Vst3Conformance, SampleRatesFrom22050To384000)
{
  for (const double rate : {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0,
                            384000.0})
  {
    LoadedInstance plugin;
    plugin.Start(rate, 4096);
    // Half a second is one beat, so the number of samples grows with the rate: 11025 at 22050 Hz
    // and 192000 at 384000 Hz.
    const std::vector<int64_t> noteOns = plugin.Play(static_cast<int64_t>(rate / 2.0), 4096, rate); // a beat at 120 BPM
    ASSERT_EQ(noteOns.size(), 4u) << rate << ": four sixteenths in a beat";
    // A step lasts an eighth of a second, which need not be a whole number of samples: at 22050 Hz
    // it is 2756.25. Hence the tolerance of one sample.
    for (size_t i = 0; i < noteOns.size(); ++i)
      EXPECT_NEAR(static_cast<double>(noteOns[i]), static_cast<double>(i) * rate / 8.0, 1.0) << rate;
  }
}

// Switches bypass on in one instance, saves its state and loads it into a second one in the order
// a host uses: first the component, then the controller.
TEST(Vst3Conformance, BypassPersists)
{
  LoadedInstance first;
  first.Start();
  const ParamID bypass = first.ParamByTitle(u"Bypass");
  ASSERT_NE(bypass, kNoParamId);
  Owned<ParameterChanges> changes(new ParameterChanges);
  changes->AddChange(bypass, 0, 1.0);
  // With no samples and no buffers this block only delivers the parameter change.
  ProcessData flush{};
  flush.symbolicSampleSize = kSample32;
  flush.inputParameterChanges = changes.Get();
  ASSERT_EQ(first.mProcessor->process(flush), kResultOk);
  EXPECT_EQ(first.mController->getParamNormalized(bypass), 1.0);
  // Bypassed, the sequencer plays nothing.
  EXPECT_TRUE(first.Play(24000, 512).empty());

  Owned<MemoryStream> saved = MakeMemoryStream();
  ASSERT_EQ(first.mComponent->getState(saved.Get()), kResultOk);
  LoadedInstance second;
  // The new instance must start with bypass off, or the check at the end would prove nothing about
  // the loaded state.
  EXPECT_EQ(second.mController->getParamNormalized(bypass), 0.0);
  Owned<MemoryStream> component = MakeMemoryStream(saved->Bytes());
  ASSERT_EQ(second.mComponent->setState(component.Get()), kResultOk);
  // The controller gets a stream of its own over the same bytes, because reading the component's
  // stream moves its position.
  Owned<MemoryStream> controller = MakeMemoryStream(saved->Bytes());
  ASSERT_EQ(second.mController->setComponentState(controller.Get()), kResultOk);
  EXPECT_EQ(second.mController->getParamNormalized(bypass), 1.0);
}

TEST(Vst3Conformance, TheLastPointOfEachQueueIsTheBlocksValue)
{
  LoadedInstance plugin;
  plugin.Start();
  const ParamID steps = plugin.ParamByTitle(u"Steps 0");
  const ParamID speed = plugin.ParamByTitle(u"LFO  Speed 0");
  auto plain = [&](ParamID id) {
    return plugin.mController->normalizedParamToPlain(id, plugin.mController->getParamNormalized(id));
  };
  // One beat, so that every Steps value below is kept as sent.
  Owned<ParameterChanges> beats(new ParameterChanges);
  beats->AddChange(plugin.ParamByTitle(u"Beats 0"), 0, 0.0);
  ASSERT_EQ(plugin.Block(16, 0.0, beats.Get()), kResultOk);
  // Block automation: one point per block, each block a new value.
  for (int block = 0; block < 8; ++block)
  {
    Owned<ParameterChanges> changes(new ParameterChanges);
    // At block 3 the value is 0.3, and 2 + 0.3 * 30 gives 11 steps.
    changes->AddChange(steps, 0, block / 10.0);
    ASSERT_EQ(plugin.Block(128, block * 128 / 24000.0, changes.Get()), kResultOk);
    EXPECT_DOUBLE_EQ(plain(steps), 2.0 + std::round(block / 10.0 * 30.0)) << block;
  }
  // Sample-accurate automation: a ramp of points through the block; the block
  // renders with the last.
  Owned<ParameterChanges> ramp(new ParameterChanges);
  // The points lie at 0, 16 and so on up to 496, so the last value is 496 / 1024 = 0.484375 and
  // not 0.5.
  for (int32_t offset = 0; offset < 512; offset += 16)
  {
    ramp->AddChange(speed, offset, offset / 1024.0);
    ramp->AddChange(steps, offset, 1.0 - offset / 1024.0);
  }
  ASSERT_EQ(plugin.Block(512, 2.0, ramp.Get()), kResultOk);
  // The speed runs from 0.5 to 20, so 0.484375 gives about 9.95.
  EXPECT_DOUBLE_EQ(plain(speed), 0.5 + 496.0 / 1024.0 * 19.5);
  // The ramp for the steps falls: its last point is 0.515625, and 0.515625 * 30 is 15.47, which
  // rounds to 15 and gives 17.
  EXPECT_DOUBLE_EQ(plain(steps), 2.0 + std::round((1.0 - 496.0 / 1024.0) * 30.0));
}

} // namespace
} // namespace ostrilon
