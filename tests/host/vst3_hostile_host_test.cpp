// What a careless or hostile host may hand the plug-in: every call is
// refused or clamped cleanly, nothing reaches outside its range, and the
// plug-in's values stay as they were when the input could not be used.
#include "host/memory_stream.h"
#include "host/state_stream.h"
#include "tests/support/loaded_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace ostrilon {
namespace {

using namespace vst3;
using test::LoadedInstance;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Every controller value of the plug-in's own parameters.
std::vector<double> ControllerValues(LoadedInstance& plugin)
{
  std::vector<double> values;
  // Ids run from 0 to 353; 354 is the first one the controller refuses, as a test below checks. A
  // change in the parameter count has to be made in both places.
  for (ParamID id = 0; id < 354; ++id)
    values.push_back(plugin.mController->getParamNormalized(id));
  return values;
}

// A stream that gives some bytes and then reports an error.
class FailingStream final : public HostObject<IBStream>
{
public:
  FailingStream(std::vector<uint8_t> bytes, size_t failAt) : mBytes(std::move(bytes)), mFailAt(failAt) {}

  tresult OSTRILON_VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override
  {
    // The error comes on the read after the limit, not on the one that reaches it: a read across
    // the limit returns fewer bytes with kResultOk. A caller that checks just the result and not
    // the count would miss the shortfall.
    if (mCursor >= mFailAt)
      return kInternalError;
    // The count is held to the request, to the bytes before the failure point and to the bytes
    // left, so the copy stays inside mBytes.
    const size_t count = std::min({static_cast<size_t>(numBytes), mFailAt - mCursor, mBytes.size() - mCursor});
    std::memcpy(buffer, mBytes.data() + mCursor, count);
    mCursor += count;
    // The count pointer is optional for the caller.
    if (numBytesRead)
      *numBytesRead = static_cast<int32_t>(count);
    return kResultOk;
  }
  tresult OSTRILON_VST3_CALL write(void*, int32_t, int32_t* numBytesWritten) override
  {
    // Reports zero bytes as well as an error, so a caller that looks at either one notices.
    if (numBytesWritten)
      *numBytesWritten = 0;
    return kInternalError;
  }
  tresult OSTRILON_VST3_CALL seek(int64_t, int32_t, int64_t*) override { return kInternalError; }
  tresult OSTRILON_VST3_CALL tell(int64_t*) override { return kInternalError; }

private:
  std::vector<uint8_t> mBytes;
  size_t mFailAt;
  size_t mCursor = 0;
};

TEST(Vst3HostileHost, UnusableStreamsChangeNothing)
{
  LoadedInstance plugin;
  plugin.Start();
  const ParamID steps = plugin.ParamByTitle(u"Steps 0");
  Owned<ParameterChanges> changes(new ParameterChanges);
  // Steps 0 is moved first, so that a failed restore which fell back to some other set of values
  // would show in the comparison.
  changes->AddChange(steps, 0, 0.8);
  ASSERT_EQ(plugin.Block(64, 0.0, changes.Get()), kResultOk);
  const std::vector<double> before = ControllerValues(plugin);

  Owned<MemoryStream> good = MakeMemoryStream();
  ASSERT_EQ(plugin.mComponent->getState(good.Get()), kResultOk);
  // A copy of a valid state, from which the damaged streams below are cut.
  const std::vector<uint8_t> saved = good->Bytes();

  // A null stream is an invalid argument, while a stream with unusable content gives kResultFalse
  // further down.
  EXPECT_EQ(plugin.mComponent->setState(nullptr), kInvalidArgument);
  EXPECT_EQ(plugin.mComponent->getState(nullptr), kInvalidArgument);
  EXPECT_EQ(plugin.mController->setComponentState(nullptr), kInvalidArgument);
  EXPECT_EQ(plugin.mController->setState(nullptr), kInvalidArgument);
  EXPECT_EQ(plugin.mController->getState(nullptr), kInvalidArgument);

  struct Case
  {
    const char* what;
    // Makes a new stream on each call, because reading moves the cursor and the component and the
    // controller both need one from the start.
    std::function<IBStream*()> make;
  };
  // A state starts with the length of its document in four bytes. Read little-endian, FF FF 00 00
  // is 65535 with two bytes behind it, and four FF bytes are -1 as a signed number.
  const std::vector<Case> cases = {
    {"empty", [] { return new MemoryStream(); }},
    {"three bytes", [] { return new MemoryStream({1, 2, 3}); }},
    {"a length beyond the stream", [] { return new MemoryStream({0xFF, 0xFF, 0, 0, '{', '}'}); }},
    {"a negative length", [] { return new MemoryStream({0xFF, 0xFF, 0xFF, 0xFF, '{', '}', 0, 0, 0, 0}); }},
    {"cut inside the document", [&] { return new MemoryStream({saved.begin(), saved.begin() + 100}); }},
    {"failing at once", [&] { return new FailingStream(saved, 0); }},
    {"failing half-way", [&] { return new FailingStream(saved, saved.size() / 2); }},
    {"failing before the bypass word", [&] { return new FailingStream(saved, saved.size() - 2); }},
    {"a usable state with more than 16 MiB behind it",
     [&] {
       std::vector<uint8_t> padded = saved;
       // The total, state included, is 16777217 bytes, one more than 16 MiB, so it is the size
       // that gets the otherwise usable state refused.
       padded.resize(16 * 1024 * 1024 + 1);
       return new MemoryStream(std::move(padded));
     }},
  };
  for (const Case& c : cases)
  {
    // Built afresh and owned by this iteration, so no case sees a cursor left by another.
    Owned<IBStream> stream(c.make());
    EXPECT_EQ(plugin.mComponent->setState(stream.Get()), kResultFalse) << c.what;
    Owned<IBStream> again(c.make());
    // The controller's result is not compared; what counts is that its values stay put.
    plugin.mController->setComponentState(again.Get());
    // The plug-in's own parameters keep their values: a state that does not
    // parse applies nothing, and a stream that fails is never applied.
    EXPECT_EQ(ControllerValues(plugin), before) << c.what;
  }
  Owned<FailingStream> full(new FailingStream({}, 0));
  EXPECT_EQ(plugin.mComponent->getState(full.Get()), kResultFalse) << "a stream that takes nothing";
  // A normal block afterwards shows that the refused streams did not stop processing.
  EXPECT_EQ(plugin.Block(512, 0.0), kResultOk) << "the plug-in plays on";
}

TEST(Vst3HostileHost, EventsOutsideTheBlockOrMidiAreRefusedOrKeptInside)
{
  LoadedInstance plugin;
  plugin.Start();
  // The mode is sent as a normalized value: 1.0 / 4.0 selects value 1 on a scale from 0 to 4.
  ASSERT_EQ(plugin.SetFirstLaneMode(1.0 / 4.0), kResultOk); // Arp. Up follows held notes
  Owned<EventList> input(new EventList(64));
  auto noteOn = [&](int32_t offset, int16_t pitch, int16_t channel = 0, int32_t bus = 0) {
    Event event = test::NoteOnEvent(pitch, 0.8f, offset, channel, bus);
    input->addEvent(event);
  };
  // A bad offset does not cost the note: these four pitches are the ones accepted below, so their
  // offsets must be brought into the block. 512 is the first position past the end of a 512-sample
  // block.
  noteOn(-5, 60);
  noteOn(512, 62);
  noteOn(std::numeric_limits<int32_t>::max(), 64);
  noteOn(std::numeric_limits<int32_t>::min(), 65);
  // A bad pitch, channel or bus does drop the note. 67 and 69 are ordinary pitches, so hearing one
  // of them would mean that its channel or bus had been ignored.
  noteOn(3, 300);         // no MIDI note
  noteOn(3, -1);
  noteOn(3, 67, 99);      // no MIDI channel
  noteOn(3, 69, 0, 4);    // a bus the plug-in does not have
  Event sysex{};
  sysex.type = Event::kDataEvent;
  sysex.data.size = 1000;  // the bytes pointer is null: never read
  input->addEvent(sysex);
  // A type that the plug-in does not know has to be skipped without failing the block.
  Event unknown{};
  unknown.type = 4242;
  input->addEvent(unknown);
  ASSERT_EQ(plugin.Block(512, 0.0, nullptr, input.Get()), kResultOk);
  // The loop bounds what may come out, but does not demand that all four held notes play.
  for (int32_t i = 0; i < plugin.mOutput->getEventCount(); ++i)
  {
    const Event& out = plugin.mOutput->At(i);
    EXPECT_GE(out.sampleOffset, 0);
    EXPECT_LT(out.sampleOffset, 512);
    if (out.type == Event::kNoteOnEvent)
    {
      EXPECT_TRUE(out.noteOn.pitch == 60 || out.noteOn.pitch == 62 || out.noteOn.pitch == 64 ||
                  out.noteOn.pitch == 65) << out.noteOn.pitch << ": only the held notes in MIDI's range play";
    }
  }
  // Without this, a block with no output at all would pass the loop above.
  EXPECT_FALSE(plugin.NoteOnOffsets().empty());
}

TEST(Vst3HostileHost, NotesOnAnEventBusThePluginDoesNotHaveAreIgnored)
{
  // A chord lane plays whatever notes are held; a note held only on bus 1
  // must leave it silent.
  for (const int32_t bus : {0, 1})
  {
    // A new instance for each bus, so that the note held in the first round cannot sound in the
    // second.
    LoadedInstance plugin;
    plugin.Start();
    // 3.0 / 4.0 selects value 3 on the scale from 0 to 4.
    ASSERT_EQ(plugin.SetFirstLaneMode(3.0 / 4.0), kResultOk); // Chord
    Owned<EventList> input(new EventList(4));
    Event note = test::NoteOnEvent(69, 0.8f, 0, 0, bus);
    input->addEvent(note);
    ASSERT_EQ(plugin.Block(512, 0.0, nullptr, input.Get()), kResultOk);
    // Bus 0 is the control: it proves that the set-up does play, so the silence on bus 1 comes
    // from the bus number.
    EXPECT_EQ(plugin.NoteOnOffsets().size(), bus == 0 ? 1u : 0u) << "bus " << bus;
  }
}

// A stream that reads but cannot be moved: the host could not read on behind the state.
class UnseekableStream final : public HostObject<IBStream>
{
public:
  explicit UnseekableStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}

  tresult OSTRILON_VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override
  {
    // At the end of the bytes the count becomes 0 and the read still succeeds, so reading itself
    // never reports an error here.
    const size_t count = std::min(static_cast<size_t>(numBytes), mBytes.size() - mCursor);
    std::memcpy(buffer, mBytes.data() + mCursor, count);
    mCursor += count;
    if (numBytesRead)
      *numBytesRead = static_cast<int32_t>(count);
    return kResultOk;
  }
  tresult OSTRILON_VST3_CALL write(void*, int32_t, int32_t*) override { return kInternalError; }
  // This is the one way in which the stream fails a reader: the position can be asked for but not
  // set.
  tresult OSTRILON_VST3_CALL seek(int64_t, int32_t, int64_t*) override { return kInternalError; }
  tresult OSTRILON_VST3_CALL tell(int64_t* pos) override
  {
    *pos = static_cast<int64_t>(mCursor);
    return kResultOk;
  }

private:
  std::vector<uint8_t> mBytes;
  size_t mCursor = 0;
};

TEST(Vst3HostileHost, ARestoreThatCannotLeaveTheStreamBehindTheStateIsReportedAsFailed)
{
  LoadedInstance plugin;
  plugin.Start();
  Owned<MemoryStream> good = MakeMemoryStream();
  ASSERT_EQ(plugin.mComponent->getState(good.Get()), kResultOk);
  // The bytes are a state the plug-in has just written, so the failure below cannot come from the
  // content.
  Owned<UnseekableStream> stream(new UnseekableStream(good->Bytes()));
  EXPECT_EQ(plugin.mComponent->setState(stream.Get()), kResultFalse);
}

TEST(Vst3HostileHost, ParameterIdsAndValuesFromOutsideTheTable)
{
  LoadedInstance plugin;
  plugin.Start();
  const ParamID steps = plugin.ParamByTitle(u"Steps 0");
  const std::vector<double> before = ControllerValues(plugin);
  // 354 is the first id past the table, and the larger ones would turn negative or wrap if they
  // were used as a signed index.
  for (const ParamID id : {ParamID{354}, ParamID{0x7FFFFFFF}, kNoParamId, ParamID{0x80000000}})
  {
    EXPECT_EQ(plugin.mController->setParamNormalized(id, 0.5), kInvalidArgument) << id;
    // The getters have no error result to return, so an unknown id reads as 0.
    EXPECT_EQ(plugin.mController->getParamNormalized(id), 0.0) << id;
    EXPECT_EQ(plugin.mController->normalizedParamToPlain(id, 0.5), 0.0) << id;
    String128 text = {};
    EXPECT_EQ(plugin.mController->getParamStringByValue(id, 0.5, text), kInvalidArgument) << id;
  }
  // Infinity is refused like NaN and not clamped to an end of the range.
  for (const double bad : {kNaN, kInfinity, -kInfinity})
  {
    EXPECT_EQ(plugin.mController->setParamNormalized(steps, bad), kInvalidArgument);
    EXPECT_EQ(plugin.mController->normalizedParamToPlain(steps, bad), 0.0);
    EXPECT_EQ(plugin.mController->plainParamToNormalized(steps, bad), 0.0);
  }
  // The same through the block: unknown ids and values that are no numbers change nothing.
  Owned<ParameterChanges> changes(new ParameterChanges);
  for (const ParamID id : {ParamID{354}, ParamID{0x7FFFFFFF}, kNoParamId})
    changes->AddChange(id, 0, 0.5);
  changes->AddChange(steps, 0, kNaN);
  changes->AddChange(plugin.ParamByTitle(u"Beats 0"), 0, kInfinity, true);
  ASSERT_EQ(plugin.Block(64, 0.0, changes.Get()), kResultOk);
  // Values are compared exactly, so neither the unknown ids nor the non-finite values may have
  // touched a single parameter.
  EXPECT_EQ(ControllerValues(plugin), before);

  // Values outside 0..1 are held to the range, at its ends (with one beat,
  // so that the lowest Steps is kept as sent).
  Owned<ParameterChanges> oneBeat(new ParameterChanges);
  oneBeat->AddChange(plugin.ParamByTitle(u"Beats 0"), 0, 0.0);
  ASSERT_EQ(plugin.Block(64, 0.0, oneBeat.Get()), kResultOk);
  struct Case
  {
    double sent;
    double plain;
  };
  // Steps 0 runs from 2 to 32 in plain values, so anything below 0 lands on 2 and anything above 1
  // on 32. 1.0000001 covers a value that is only just outside, and -0.0 counts as 0.
  for (const Case c : {Case{-3.0, 2.0}, Case{1e300, 32.0}, Case{1.0000001, 32.0}, Case{-0.0, 2.0}})
  {
    Owned<ParameterChanges> out(new ParameterChanges);
    out->AddChange(steps, 0, c.sent);
    ASSERT_EQ(plugin.Block(64, 0.0, out.Get()), kResultOk);
    EXPECT_EQ(plugin.mController->normalizedParamToPlain(steps, plugin.mController->getParamNormalized(steps)),
              c.plain) << c.sent;
    // Set directly, a finite value outside the range is accepted, whereas NaN and infinity gave
    // kInvalidArgument above.
    EXPECT_EQ(plugin.mController->setParamNormalized(steps, c.sent), kResultOk);
  }
  // A queue whose points lie outside the block is applied inside it.
  Owned<ParameterChanges> late(new ParameterChanges);
  // Offset 100000 is far past the 64-sample block and -100 lies before it; the block still has to
  // succeed.
  late->AddChange(steps, 100000, 0.5);
  late->AddChange(plugin.ParamByTitle(u"Shift 0"), -100, 0.5, true);
  EXPECT_EQ(plugin.Block(64, 0.0, late.Get()), kResultOk);
}

TEST(Vst3HostileHost, ProcessOutOfOrderOrWithBadBlocks)
{
  struct Case
  {
    const char* what;
    // Brings a new instance into the state under test before its block is processed.
    std::function<void(LoadedInstance&)> prepare;
    int32_t frames;
    tresult expected;
  };
  // The first four cases differ in the stage that is missing or already over, and give
  // kNotInitialized. The last two are active and fail on the length alone, with kInvalidArgument:
  // 4096 frames exceed the 128 agreed in set-up.
  const std::vector<Case> cases = {
    {"before setupProcessing", [](LoadedInstance&) {}, 64, kNotInitialized},
    {"set up but never active",
     [](LoadedInstance& p) {
       ProcessSetup setup = LoadedInstance::Setup();
       p.mProcessor->setupProcessing(setup);
     },
     64, kNotInitialized},
    {"after setActive(false)",
     [](LoadedInstance& p) {
       p.Start();
       p.mComponent->setActive(0);
     },
     64, kNotInitialized},
    {"after terminate",
     [](LoadedInstance& p) {
       p.Start();
       // The component is deactivated before it is terminated, as the VST3 life cycle requires.
       p.mComponent->setActive(0);
       p.mComponent->terminate();
     },
     64, kNotInitialized},
    {"longer than the set-up block", [](LoadedInstance& p) { p.Start(48000.0, 128); }, 4096, kInvalidArgument},
    {"a negative length", [](LoadedInstance& p) { p.Start(); }, -1, kInvalidArgument},
  };
  for (const Case& c : cases)
  {
    LoadedInstance plugin;
    c.prepare(plugin);
    Owned<ParameterChanges> changes(new ParameterChanges);
    // A refused block must not apply its parameter changes either, which the last check of the
    // loop verifies.
    changes->AddChange(0, 0, 0.9);
    const double before = plugin.mController->getParamNormalized(0);
    EXPECT_EQ(plugin.Block(c.frames, 0.0, changes.Get()), c.expected) << c.what;
    // A negative length gives no range of samples to look at, and begin() + frames would lie
    // before the buffer.
    if (c.frames > 0)
    {
      EXPECT_TRUE(std::all_of(plugin.mBuffer.begin(), plugin.mBuffer.begin() + c.frames,
                              [](float s) { return s == 0.0f; })) << c.what << ": the output is silenced";
    }
    EXPECT_EQ(plugin.mOutput->getEventCount(), 0) << c.what;
    // The controller is still asked for its value after terminate, so this call has to work in
    // that state too.
    EXPECT_EQ(plugin.mController->getParamNormalized(0), before) << c.what;
  }
}

TEST(Vst3HostileHost, NullPointersWhereTheFormatAllowsThem)
{
  LoadedInstance plugin;
  plugin.Start();
  // Value-initialised, so the pointers and bus counts start as null and 0.
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.numSamples = 64;
  EXPECT_EQ(plugin.mProcessor->process(data), kResultOk) << "no buffers, no events, no context";
  AudioBusBuffers bus{};
  bus.numChannels = 1;
  bus.channelBuffers32 = nullptr;
  // The same data is reused and filled in step by step: no bus at first, then a bus without a
  // channel array, then an array whose single entry is null.
  data.numOutputs = 1;
  data.outputs = &bus;
  EXPECT_EQ(plugin.mProcessor->process(data), kResultOk) << "a bus without its channel array";
  float* nullChannel[] = {nullptr};
  bus.channelBuffers32 = nullChannel;
  EXPECT_EQ(plugin.mProcessor->process(data), kResultOk) << "an inactive channel";

  // Id 0 is valid here, so the refusal is due to the null text and not to the parameter.
  EXPECT_EQ(plugin.mController->getParamStringByValue(0, 0.5, nullptr), kInvalidArgument);
  ParamValue value = 0;
  EXPECT_EQ(plugin.mController->getParamValueByString(0, nullptr, value), kInvalidArgument);
  IPlugView* view = plugin.mController->createView("editor");
  ASSERT_NE(view, nullptr) << "the editor's view";
  // The platform type is a real one, so it is the null parent that makes this fail.
  EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
  EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
  EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);
  EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kInvalidArgument);
  // createView returns a reference that the caller owns, and the raw pointer does not release it.
  view->release();
  EXPECT_EQ(plugin.mController->createView(nullptr), nullptr);
  // Starts as a non-null value, so that finding null afterwards proves the failed query cleared
  // it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(plugin.mComponent->queryInterface(nullptr, &object), kNoInterface);
  EXPECT_EQ(object, nullptr);
  // The interface asked for does exist, which leaves the null result pointer as the reason for the
  // refusal.
  EXPECT_EQ(plugin.mComponent->queryInterface(IComponent::iid.bytes, nullptr), kInvalidArgument);
  EXPECT_EQ(plugin.mComponent->initialize(nullptr), kResultFalse) << "already initialised";
  // The same object also offers the connection interface; the ASSERT keeps the calls below off a
  // null pointer.
  Owned<IConnectionPoint> connection = QueryInterface<IConnectionPoint>(plugin.mComponent.Get());
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->connect(nullptr), kInvalidArgument);
  EXPECT_EQ(connection->notify(nullptr), kInvalidArgument);
}

} // namespace
} // namespace ostrilon
