/*
 * Drives the VST3 plug-in through the calls a host makes, with in-memory host objects, and checks
 * results, parameter values and the order in which hooks run. RecordingPlugin notes its hook calls
 * in mCalls as short strings, and tests clear that list before the step they care about, then
 * compare it whole. Session takes a plug-in through initialize, setupProcessing and setActive and
 * undoes this at the end; tests of the life cycle itself build their own plug-in. The last test
 * makes hooks throw and reads the record kept at the binary boundary.
 */
#include "test_plugin.h"

#include "framework/wrappers/vst3/vst3_boundary.h"
#include "framework/wrappers/vst3/vst3_midi_events.h"
#include "host/hosting/event_list.h"
#include "host/hosting/host_application.h"
#include "host/hosting/memory_stream.h"
#include "host/hosting/parameter_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace ostrilon {
namespace {

using namespace vst3;

// Stands for the host's side of parameter editing. Edits are kept as text in the order they
// arrive, with values in std::to_string's six decimals, so 0.25 reads "perform 1 0.250000".
// Restart requests are accepted but leave no entry.
class RecordingHandler final : public HostObject<IComponentHandler>
{
public:
  tresult OSTRILON_VST3_CALL beginEdit(ParamID id) override { return Note("begin " + std::to_string(id)); }
  tresult OSTRILON_VST3_CALL performEdit(ParamID id, ParamValue value) override
  {
    return Note("perform " + std::to_string(id) + " " + std::to_string(value));
  }
  tresult OSTRILON_VST3_CALL endEdit(ParamID id) override { return Note("end " + std::to_string(id)); }
  tresult OSTRILON_VST3_CALL restartComponent(int32_t) override { return kResultOk; }
  std::vector<std::string> mEdits;

private:
  tresult Note(const std::string& edit)
  {
    mEdits.push_back(edit);
    return kResultOk;
  }
};

// Builds real strings from the literals, so a comparison with a recorded list is by content and
// order.
std::vector<std::string> Calls(std::initializer_list<const char*> calls)
{
  return std::vector<std::string>(calls.begin(), calls.end());
}

ProcessSetup ProcessingSetup(double sampleRate, int32_t maxBlock)
{
  ProcessSetup setup{};
  setup.processMode = kRealtime;
  setup.symbolicSampleSize = kSample32;
  setup.maxSamplesPerBlock = maxBlock;
  setup.sampleRate = sampleRate;
  return setup;
}

// A plug-in as a host holds it: initialised with a host context, set up and active.
struct Session
{
  explicit Session(const char* hostName = "Test Host", double sampleRate = 48000.0, int32_t maxBlock = 64)
    : mContext(new HostApplication(hostName))
  {
    // The ASSERT macros return from the function and cannot be used in a constructor, so a failed
    // step is reported here and the rest still runs.
    EXPECT_EQ(mPlugin->initialize(static_cast<IHostApplication*>(mContext.Get())), kResultOk);
    ProcessSetup setup = ProcessingSetup(sampleRate, maxBlock);
    EXPECT_EQ(mPlugin->setupProcessing(setup), kResultOk);
    EXPECT_EQ(mPlugin->setActive(1), kResultOk);
    // Initialisation and setup call hooks too; dropping them leaves a test with only the calls it
    // causes.
    mPlugin->mCalls.clear();
  }
  ~Session()
  {
    // The reverse of the constructor. This body runs before mContext is destroyed, so the host
    // context is still there while the plug-in terminates and lets go of it.
    mPlugin->setActive(0);
    mPlugin->terminate();
    static_cast<IComponent*>(mPlugin)->release();
  }

  // A bare pointer, because the object is reference-counted and the destructor's release ends it.
  RecordingPlugin* mPlugin = new RecordingPlugin;
  Owned<HostApplication> mContext;
};

TEST(IPlugVST3, InitialisationIdentifiesTheHostThenResetsEveryParameter)
{
  auto* plugin = new RecordingPlugin;
  Owned<HostApplication> context(new HostApplication("REAPER"));
  ASSERT_EQ(plugin->initialize(static_cast<IHostApplication*>(context.Get())), kResultOk);
  EXPECT_EQ(plugin->GetHost(), kHostReaper);
  // The host lookups come first, then each of the three parameters is changed and marked in index
  // order.
  EXPECT_EQ(plugin->mCalls, Calls({"lookup 1", "lookup 1", "change 0", "mark 0 0", "change 1", "mark 1 0", "change 2",
                                   "mark 2 0"}));
  // Parameter 0 runs from 0 to 10, so it starts at 4.
  EXPECT_DOUBLE_EQ(plugin->getParamNormalized(0), 0.4);
  EXPECT_EQ(plugin->initialize(nullptr), kResultFalse) << "initialised once until terminated";
  EXPECT_EQ(context->TimerCount(), 1) << "the editor timer runs on the host's run loop";
  ASSERT_EQ(plugin->terminate(), kResultOk);
  EXPECT_EQ(context->TimerCount(), 0);
  EXPECT_EQ(context->RefCount(), 1u) << "the plug-in keeps nothing of the host's context";
  EXPECT_EQ(static_cast<IComponent*>(plugin)->release(), 0u);
}

TEST(IPlugVST3, HostTableMatchesByName)
{
  // Letter case does not matter and more text may follow the name, as in "reaper64". A name the
  // table lacks, or an empty one, gives kHostUnknown.
  EXPECT_EQ(IdentifyHost("REAPER"), kHostReaper);
  EXPECT_EQ(IdentifyHost("reaper64"), kHostReaper);
  EXPECT_EQ(IdentifyHost("Live"), kHostAbletonLive);
  EXPECT_EQ(IdentifyHost("Ableton Live 11 Suite"), kHostAbletonLive);
  EXPECT_EQ(IdentifyHost("Bitwig Studio"), kHostUnknown);
  EXPECT_EQ(IdentifyHost(""), kHostUnknown);
}

TEST(IPlugVST3, ABlockAppliesTheLastPointOfEachChangeThenMidiThenRendersThenDelivers)
{
  Session session;
  RecordingPlugin& plugin = *session.mPlugin;

  // Parameter 0 has two points and only the last counts: 0.75 of 10 is 7.5, rounded to 8, which
  // reads back as 0.8. The value for parameter 1 is not a number and parameter 9 does not exist,
  // so neither causes a change.
  Owned<ParameterChanges> changes(new ParameterChanges);
  changes->AddChange(0, 0, 0.1);
  changes->AddChange(0, 20, 0.75);
  changes->AddChange(1, 0, std::numeric_limits<double>::quiet_NaN());
  changes->AddChange(9, 0, 0.1);
  Owned<EventList> input(new EventList(8));
  Owned<EventList> output(new EventList(8));
  // The first field is the sample offset. The note at offset 5 is added before the one at 0, and
  // the plug-in sees them in that order, as added.
  for (const MidiMessage& message : {MidiMessage{5, 0x90, 60, 100}, MidiMessage{0, 0x80, 61, 0}})
  {
    Event event{};
    ASSERT_TRUE(EventFromMidi(message, event));
    input->addEvent(event);
  }
  ProcessContext context{};
  // Only the playing and tempo flags are set, so the musical position counts as unknown and render
  // reports it as -1.
  context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
  context.tempo = 90.0;
  float left[64];
  float right[64];
  // The buffers start at 1 so that the zeros found afterwards must have been written by process.
  std::fill(std::begin(left), std::end(left), 1.0f);
  std::fill(std::begin(right), std::end(right), 1.0f);
  float* channels[] = {left, right};
  AudioBusBuffers bus{};
  bus.numChannels = 2;
  bus.channelBuffers32 = channels;

  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.numSamples = 64;
  data.numOutputs = 1;
  data.outputs = &bus;
  data.processContext = &context;
  data.inputParameterChanges = changes.Get();
  data.inputEvents = input.Get();
  data.outputEvents = output.Get();
  ASSERT_EQ(plugin.process(data), kResultOk);

  // One "change 0" for two points shows that earlier points are skipped rather than applied in
  // turn.
  EXPECT_EQ(plugin.mCalls, Calls({"change 0", "midi 60", "midi 61", "render 64 tempo 90.000000 position -1.000000"}));
  EXPECT_EQ(plugin.GetParam(0)->Value(), 8.0);   // 0.75 of 0..10, rounded
  EXPECT_EQ(plugin.GetParam(1)->Value(), 0.5);   // not finite: unchanged
  EXPECT_DOUBLE_EQ(plugin.getParamNormalized(0), 0.8);
  ASSERT_EQ(output->getEventCount(), 2);
  EXPECT_EQ(output->At(0).noteOn.pitch, 60) << "delivered in offset order";
  EXPECT_EQ(output->At(0).sampleOffset, 2);
  EXPECT_EQ(output->At(1).noteOn.pitch, 61);
  EXPECT_EQ(left[0], 0.0f);
  EXPECT_EQ(right[63], 0.0f);
  // One bit per channel: 1 for the left and 2 for the right, so both are flagged silent.
  EXPECT_EQ(bus.silenceFlags, 3u);

  // The editor timer passes the audio thread's MIDI, then pumps; the changed
  // value is the pump's to send, not the timer's.
  plugin.mCalls.clear();
  // Moving the host's clock by one period fires the editor timer once. The two messages were
  // queued by the process call above.
  EXPECT_EQ(session.mContext->AdvanceTime(IPlugAPIBase::kEditorTimerPeriodMs), 1);
  EXPECT_EQ(plugin.mCalls, Calls({"post midi 60", "post midi 61", "pump"}));
}

TEST(IPlugVST3, EditsFromTheEditorReachTheHostAndThePlugin)
{
  Session session;
  RecordingPlugin& plugin = *session.mPlugin;
  Owned<RecordingHandler> handler(new RecordingHandler);
  ASSERT_EQ(plugin.setComponentHandler(handler.Get()), kResultOk);
  // One reference is the test's and the other the plug-in's.
  EXPECT_EQ(handler->RefCount(), 2u);

  plugin.BeginParameterEdit(1);
  plugin.SetParameterFromEditor(1, 0.25);
  // Infinity and the unknown parameter 7 must be dropped before they reach either side, which is
  // why the host sees one perform and the plug-in one change.
  plugin.SetParameterFromEditor(1, std::numeric_limits<double>::infinity());
  plugin.SetParameterFromEditor(7, 0.5);
  plugin.EndParameterEdit(1);

  EXPECT_EQ(handler->mEdits, Calls({"begin 1", "perform 1 0.250000", "end 1"}));
  EXPECT_EQ(plugin.mCalls, Calls({"change 1", "mark 1 3"}));
  EXPECT_EQ(plugin.GetParam(1)->Value(), 0.25);
  EXPECT_EQ(plugin.getParamNormalized(1), 0.25);
  // Passing null is how a host takes its handler back.
  ASSERT_EQ(plugin.setComponentHandler(nullptr), kResultOk);
  EXPECT_EQ(handler->RefCount(), 1u) << "the replaced handler is released";
}

TEST(IPlugVST3, SetupRejectsUnusableRatesAndResetsProcessing)
{
  auto* plugin = new RecordingPlugin;
  struct Case
  {
    const char* what;
    ProcessSetup setup;
  };
  ProcessSetup sixtyFour = ProcessingSetup(44100.0, 512);
  sixtyFour.symbolicSampleSize = kSample64;
  // The case is copied because setupProcessing wants a setup it may modify, and the elements of
  // the list are const.
  for (Case c : {Case{"zero rate", ProcessingSetup(0.0, 512)},
                 Case{"rate not a number", ProcessingSetup(std::numeric_limits<double>::quiet_NaN(), 512)},
                 Case{"negative block", ProcessingSetup(44100.0, -1)}, Case{"64-bit samples", sixtyFour},
                 Case{"a block beyond the longest", ProcessingSetup(44100.0, IPlugVST3::kMaxBlockSize + 1)}})
    EXPECT_EQ(plugin->setupProcessing(c.setup), kInvalidArgument) << c.what;
  // A refused setup must leave processing alone, so not even a reset has run.
  EXPECT_TRUE(plugin->mCalls.empty());
  ProcessSetup longest = ProcessingSetup(44100.0, IPlugVST3::kMaxBlockSize);
  EXPECT_EQ(plugin->setupProcessing(longest), kResultOk) << "the longest block is still one";
  // Accepting the longest block ran a reset of its own; clearing it leaves the single "reset"
  // expected below to the zero-length setup, which is valid.
  plugin->mCalls.clear();
  ProcessSetup zeroBlock = ProcessingSetup(44100.0, 0);
  EXPECT_EQ(plugin->setupProcessing(zeroBlock), kResultOk);
  EXPECT_EQ(plugin->GetSampleRate(), 44100.0);
  EXPECT_EQ(plugin->setProcessing(0), kNotInitialized) << "processing is switched only once initialised";
  EXPECT_EQ(plugin->mCalls, Calls({"reset"}));
  // The plug-in has one audio output bus and no audio input, and takes 32-bit samples only.
  EXPECT_EQ(plugin->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(plugin->getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(plugin->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(plugin->canProcessSampleSize(kSample64), kResultFalse);
  // This plug-in was never initialised, so it is released without terminate.
  static_cast<IComponent*>(plugin)->release();
}

// Terminated while active, a component starts its next life inactive: the new
// initialisation may set processing up again.
TEST(IPlugVST3, TerminateWhileActiveLeavesTheComponentInactive)
{
  auto* plugin = new RecordingPlugin;
  ProcessSetup setup = ProcessingSetup(48000.0, 256);
  ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
  ASSERT_EQ(plugin->setupProcessing(setup), kResultOk);
  ASSERT_EQ(plugin->setActive(1), kResultOk);
  EXPECT_EQ(plugin->setupProcessing(setup), kResultFalse) << "not while active";
  // There is deliberately no setActive(0) before this.
  ASSERT_EQ(plugin->terminate(), kResultOk);
  ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
  // An active state left over from the first life would make this return kResultFalse, as it did
  // above.
  EXPECT_EQ(plugin->setupProcessing(setup), kResultOk);
  plugin->terminate();
  static_cast<IComponent*>(plugin)->release();
}

TEST(IPlugProcessor, SamplesPerBeatNeedsATempoAboveZero)
{
  Session session("Test Host", 48000.0, 16);
  RecordingPlugin& plugin = *session.mPlugin;
  ProcessContext context{};
  // No samples and no buses are given: process must take over the tempo even from an empty block.
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.processContext = &context;
  // At 120 beats a minute a beat lasts half a second, 24000 samples at 48 kHz. A tempo of zero or
  // below gives 0 instead of a division by zero or a negative length.
  for (const auto& [tempo, expected] : std::vector<std::pair<double, double>>{{120.0, 24000.0}, {0.0, 0.0}, {-5.0, 0.0}})
  {
    context.state = ProcessContext::kTempoValid;
    context.tempo = tempo;
    ASSERT_EQ(plugin.process(data), kResultOk);
    EXPECT_EQ(plugin.HostSamplesPerBeat(), expected) << tempo;
  }
  // The tempo field holds a usable 120 again, but without its flag it must be ignored, and the
  // result must not be left from an earlier block.
  context.state = 0; // tempo not reported
  context.tempo = 120.0;
  plugin.process(data);
  EXPECT_EQ(plugin.HostSamplesPerBeat(), 0.0);
}

// A plug-in whose hooks fail with an exception: the host gets the format's
// failure result and the boundary records which entry point caught it.
TEST(IPlugVST3, NoExceptionCrossesTheBinaryInterface)
{
  struct Case
  {
    const char* hook;
    const char* entry;
    std::function<tresult(RecordingPlugin&)> call;
  };
  // Processing set up and active, then the given hook fails.
  const auto ActivateThenThrowIn = [](RecordingPlugin& p, const char* hook) {
    ProcessSetup setup = ProcessingSetup(48000.0, 64);
    // The loop below has already armed the hook, and initialize calls some of the same hooks, such
    // as "change". Disarming it until the plug-in is active makes sure the failure happens inside
    // process.
    p.mThrowIn.clear();
    p.initialize(nullptr);
    p.setupProcessing(setup);
    p.setActive(1);
    p.mThrowIn = hook;
  };
  const auto SixteenSamples = [] {
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 16;
    return data;
  };
  const std::vector<Case> cases = {
    {"lookup", "initialize", [](RecordingPlugin& p) { return p.initialize(nullptr); }},
    {"change", "process",
     [&](RecordingPlugin& p) {
       ActivateThenThrowIn(p, "change");
       // ProcessData holds a plain pointer to the changes, so their owner has to live until
       // process returns.
       Owned<ParameterChanges> changes(new ParameterChanges);
       changes->AddChange(0, 0, 0.5);
       ProcessData data = SixteenSamples();
       data.inputParameterChanges = changes.Get();
       return p.process(data);
     }},
    {"reset", "setupProcessing",
     [](RecordingPlugin& p) {
       ProcessSetup setup = ProcessingSetup(48000.0, 64);
       return p.setupProcessing(setup);
     }},
    {"write", "getState",
     [](RecordingPlugin& p) {
       Owned<MemoryStream> stream = MakeMemoryStream();
       // The component and the edit controller interfaces both declare getState, so the cast picks
       // the component's.
       return static_cast<IComponent&>(p).getState(stream.Get());
     }},
    {"read", "setState",
     [](RecordingPlugin& p) {
       // Eight zero bytes have the shape of a saved empty state: a 32-bit chunk length of 0, then
       // a bypass word of 0.
       Owned<MemoryStream> stream = MakeMemoryStream({0, 0, 0, 0, 0, 0, 0, 0});
       return static_cast<IComponent&>(p).setState(stream.Get());
     }},
    {"render", "process",
     [&](RecordingPlugin& p) {
       ActivateThenThrowIn(p, "render");
       ProcessData data = SixteenSamples();
       return p.process(data);
     }},
  };
  for (const Case& c : cases)
  {
    auto* plugin = new RecordingPlugin;
    plugin->mThrowIn = c.hook;
    // The counter is shared by all plug-ins and keeps rising, so each case compares with the value
    // just before it. A rise of exactly one also shows that a failure is not counted twice on its
    // way out.
    const uint64_t before = Vst3BoundaryFailureCount();
    EXPECT_EQ(c.call(*plugin), kInternalError) << c.hook;
    EXPECT_EQ(Vst3BoundaryFailureCount(), before + 1) << c.hook;
    EXPECT_STREQ(LastVst3BoundaryFailure(), c.entry) << c.hook;
    // The hook is disarmed first so that it cannot throw again during terminate. Some cases never
    // initialised the plug-in, so the result of terminate is not checked.
    plugin->mThrowIn.clear();
    plugin->terminate();
    // Reaching zero shows that the failed call left no extra reference behind.
    EXPECT_EQ(static_cast<IComponent*>(plugin)->release(), 0u) << c.hook;
  }
}

} // namespace
} // namespace ostrilon
