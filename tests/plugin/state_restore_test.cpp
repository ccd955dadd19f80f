/*
 * Drives whole plug-in instances through saving and restoring, both by calling ReadStateChunk and
 * WriteStateChunk and by handing streams to the VST 3 component. Most tests move a session off its
 * defaults, feed it a document, then compare the parameters with what the engine, the link word
 * and the controller hold. A usable document is applied and raises mStateRestored; an unusable one
 * must leave all of these as they were. ReadStateChunk returns an end position in both cases where
 * the length word allows it, because the bypass word lies directly behind the chunk.
 */
#include "framework/byte_buffer.h"
#include "host/state_stream.h"
#include "plugin/parameter_ids.h"
#include "host/memory_stream.h"
#include "plugin_session.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

using namespace vst3;

// Plain values in index order, so two snapshots can be compared with == and a difference in any
// parameter shows.
std::vector<double> AllValues(VaskorOstrilon& plugin)
{
  std::vector<double> values;
  for (int index = 0; index < kParamCount; ++index)
    values.push_back(plugin.GetParam(index)->Value());
  return values;
}

// Binary mode keeps line ends untranslated, so sizes and bytes agree on each platform. If the file
// cannot be opened, the failure is recorded and the result is an empty string.
std::string ReadGolden(const char* name)
{
  std::ifstream file(std::string(OSTRILON_GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A chunk whose length word says length, followed by whatever bytes.
ByteBuffer RawChunk(int32_t length, const std::string& bytes)
{
  ByteBuffer chunk;
  chunk.AppendInt32(length);
  chunk.Append(bytes.data(), static_cast<int>(bytes.size()));
  return chunk;
}

// The length counts the bytes of the string object, so zero bytes inside the text are included in
// the chunk.
ByteBuffer Chunk(const std::string& text)
{
  return RawChunk(static_cast<int32_t>(text.size()), text);
}

// The params text is inserted unchecked, so a test can pass an array, a bare number or broken
// nesting and still have the rest of the document well formed.
std::string Document(const std::string& params)
{
  return "{\"params\":" + params + ",\"version\":\"2.0.0\"}";
}

// Moves the instance far from its defaults in every group of parameters,
// including the per-lane blocks and the two instance-wide ones that a restore
// first returns to their defaults.
void LeaveTheDefaults(PluginSession& session)
{
  // Beats 5 and Shift 3 both fit within 8 steps, so the adjustment between the three, tested
  // further down, leaves them as set here.
  session.Set("Beats 0", 5);
  session.Set("Steps 0", 8);
  session.Set("Shift 0", 3);
  session.Set("Mode 2", 3);
  session.Set("LFO  Speed 3", 2.55);
  session.Set("Seq. On 4", 1);
  session.Set("Solo 1", 1);
  session.Set("Step mask low 2", 0x1234);
  session.Set("Custom pattern 2", 1);
  session.Set("Transpose 3", -7);
  session.Set("LFO  Max 16", 90);
  session.Set("Link group", 5);
  session.Set("Output lane", 2);
  // One block is rendered so that the audio side has run with these settings before a test takes
  // its snapshot.
  session.Host().ProcessBlock(16);
}

TEST(StateRestore, ANewInstanceSavesTheGoldenDefaultTextAfterItsLengthWord)
{
  PluginSession session;
  ByteBuffer chunk;
  ASSERT_TRUE(session.Plugin().WriteStateChunk(chunk));

  // 12728 bytes of text, written little-endian: B8 31 00 00.
  const std::string golden = ReadGolden("default_state.json");
  // Asserted first: a golden file that could not be opened has size 0 and ends the test here.
  ASSERT_EQ(golden.size(), 12728u);
  ASSERT_EQ(chunk.Size(), 4 + 12728);
  const std::vector<uint8_t> bytes(chunk.Data(), chunk.Data() + chunk.Size());
  // 0x31B8 is 49 * 256 + 184 = 12728, lowest byte first.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0xB8, 0x31, 0x00, 0x00}));
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.end()), golden);

  // The VST 3 stream is that chunk followed by the bypass word, 0.
  std::vector<uint8_t> stream = bytes;
  stream.insert(stream.end(), {0, 0, 0, 0});
  EXPECT_EQ(session.Host().SaveState(), stream);
}

TEST(StateRestore, ASavedStateComesBackThroughTheWrapperInTheSameAndInAFreshInstance)
{
  PluginSession first;
  LeaveTheDefaults(first);
  const std::vector<double> saved = AllValues(first.Plugin());
  const std::vector<uint8_t> stream = first.Host().SaveState();
  ASSERT_FALSE(stream.empty());

  // Read at position 0, the chunk ends behind its text.
  ByteBuffer chunk;
  // The buffer takes the whole stream, bypass word included. For a text of n bytes it holds n + 8,
  // but the chunk has to end at n + 4, so a reader that returned the buffer size would fail. This
  // read is also a restore, of the values the instance already has, which leaves the snapshot
  // valid.
  chunk.Append(stream.data(), static_cast<int>(stream.size()));
  const std::optional<std::string> text = DocumentInStateStream(stream);
  ASSERT_TRUE(text);
  EXPECT_EQ(first.Plugin().ReadStateChunk(chunk, 0), 4 + static_cast<int>(text->size()));

  // Three parameters are moved away from the snapshot; without this the comparison after the
  // restore would hold even if nothing had been restored.
  first.Set("Steps 0", 30);
  first.Set("Solo 1", 0);
  first.Set("Link group", 0);
  first.Host().ProcessBlock(16);
  EXPECT_TRUE(first.Host().RestoreState(stream));
  EXPECT_EQ(AllValues(first.Plugin()), saved);

  // The second instance still has its defaults, so whatever matches the snapshot can have come
  // from the stream alone.
  PluginSession second;
  EXPECT_TRUE(second.Host().RestoreState(stream));
  VaskorOstrilon& plugin = second.Plugin();
  EXPECT_EQ(AllValues(plugin), saved);
  // Saving what was just restored must give the same bytes, so repeated saving and loading does
  // not drift.
  EXPECT_EQ(second.Host().SaveState(), stream);
  // The values reached the engine, the output lane and the link word, and the
  // host's view of every parameter.
  EXPECT_EQ(plugin.mEngine.mSteps[0].load(), 8);
  EXPECT_EQ(plugin.mEngine.mBeats[0].load(), 5);
  EXPECT_EQ(plugin.mEngine.mShift[0].load(), 3);
  // The number in "Solo 1" counts from one: it is bit 0 of the mask.
  EXPECT_EQ(plugin.mEngine.mSoloMask.load(), 1u);
  // "Transpose 3" counts from one as well and lands in slot 2, whereas "Steps 0" and "LFO  Speed
  // 3" use their number directly as the slot.
  EXPECT_EQ(plugin.mEngine.mTranspose[2].load(), -7);
  EXPECT_DOUBLE_EQ(plugin.mLfo[3].mFrequency.load(), 2.55);
  EXPECT_EQ(plugin.mOutputLane.load(), 2);
  // The link word packs both instance-wide settings: output lane 2 and link group 5.
  EXPECT_EQ(plugin.mLinkNode.mLinkWord.load(), MakeLinkWord(2, 5));
  // A restore raises this flag and the next one. The test of unusable states below expects both to
  // stay down.
  EXPECT_TRUE(plugin.mStateRestored.load());
  EXPECT_TRUE(plugin.mLinkReattach.load());
  for (int index = 0; index < kParamCount; ++index)
    EXPECT_DOUBLE_EQ(second.Host().ParameterNormalized(index), plugin.GetParam(index)->GetNormalized()) << index;
}

TEST(StateRestore, TheRestoreItselfMirrorsLinkGroupAndOutputLaneIntoTheController)
{
  PluginSession session;
  Owned<MemoryStream> stream = MakeMemoryStream(StateStreamForDocument(Document(
    R"([{"name":"Steps 0","value":20.0},{"name":"Link group","value":4.0},{"name":"Output lane","value":3.0}])")));
  // The component alone gets the stream here. The controller has not been given the state yet, so
  // what it shows next was put there by the restore.
  ASSERT_EQ(session.Host().Component().setState(stream.Get()), kResultOk);
  IEditController& controller = session.Host().Controller();
  // Normalized values: link group 4 of a range up to 32, and output lane 3 of a range up to 16.
  EXPECT_DOUBLE_EQ(controller.getParamNormalized(kLinkGroup), 4.0 / 32.0);
  EXPECT_DOUBLE_EQ(controller.getParamNormalized(kOutputLane), 3.0 / 16.0);
  // The other parameters reach the controller when the host hands it the state.
  EXPECT_DOUBLE_EQ(controller.getParamNormalized(kLaneSteps), 14.0 / 30.0);
  // A new stream over the same bytes starts at position 0, wherever the component left the first
  // one.
  Owned<MemoryStream> again = MakeMemoryStream(stream->Bytes());
  ASSERT_EQ(controller.setComponentState(again.Get()), kResultOk);
  // Steps run from 2 to 32, so 20 is (20 - 2) / 30 = 18 / 30. The 14 / 30 seen before is the
  // default of 16.
  EXPECT_DOUBLE_EQ(controller.getParamNormalized(kLaneSteps), 18.0 / 30.0);
}

TEST(StateRestore, BeatsAboveStepsEndWithStepsRaisedAndShiftWithinThem)
{
  PluginSession session;
  // Lane 0 asks for 9 beats in 4 steps with a shift of 20, and lists steps last. Lane 1 asks for 5
  // beats in 8 steps, which agree and must come through untouched.
  const std::string params = R"([{"name":"Shift 0","value":20.0},{"name":"Beats 0","value":9.0},)"
                             R"({"name":"Steps 0","value":4.0},{"name":"Beats 1","value":5.0},)"
                             R"({"name":"Steps 1","value":8.0}])";
  ASSERT_TRUE(session.Host().RestoreState(StateStreamForDocument(Document(params))));
  // Steps give way to beats and go from 4 up to 9; the shift is then limited by the new step
  // count, 20 down to 9, and may equal it.
  EXPECT_EQ(session.Value("Steps 0"), 9.0);
  EXPECT_EQ(session.Value("Beats 0"), 9.0);
  EXPECT_EQ(session.Value("Shift 0"), 9.0);
  EXPECT_EQ(session.Value("Steps 1"), 8.0);
  EXPECT_EQ(session.Value("Beats 1"), 5.0);
  const EuclideanSequencer& engine = session.Plugin().mEngine;
  // The engine has its own copies, and these must hold the adjusted numbers and not those of the
  // document.
  EXPECT_EQ(engine.mSteps[0].load(), 9);
  EXPECT_EQ(engine.mBeats[0].load(), 9);
  EXPECT_EQ(engine.mShift[0].load(), 9);
  EXPECT_EQ(engine.mSteps[1].load(), 8);
  EXPECT_EQ(engine.mBeats[1].load(), 5);
}

TEST(StateRestore, UsableDocumentsOfEveryShape)
{
  struct Case
  {
    const char* mWhat;
    std::string mText;
    double mSteps0;      // "Steps 0" afterwards (8 before)
    double mSolo1;       // "Solo 1" afterwards (on before; its default is off)
    double mLfoSpeed3;   // "LFO  Speed 3" afterwards (2.55 before)
  };
  // Solo 1 is on beforehand and belongs to the parameters reset first, so a document that does not
  // name it turns it off. Steps 0 and the LFO speed keep 8 and 2.55 unless named. In the last case
  // the bytes behind the first zero would be trailing text, and make the document unusable, if
  // they were read.
  const Case cases[] = {
    {"empty params: the blocks return to their defaults, the settings stay", Document("[]"), 8.0, 0.0, 2.55},
    {"params null", Document("null"), 8.0, 0.0, 2.55},
    {"no version, another version, unknown names and extra keys",
     R"({"params":[{"name":"Nope 3","value":1.0},{"name":"Steps 0","value":12.0,"x":[1]}],"version":"9"})", 12.0,
     0.0, 2.55},
    {"a value beyond the range is clamped", Document(R"([{"name":"Steps 0","value":99}])"), 32.0, 0.0, 2.55},
    {"a value between steps is rounded, halves away from zero", Document(R"([{"name":"Steps 0","value":6.5}])"), 7.0,
     0.0, 2.55},
    {"a continuous parameter keeps its exact value", Document(R"([{"name":"LFO  Speed 3","value":3.33}])"), 8.0,
     0.0, 3.33},
    {"the last of two entries of one parameter wins",
     Document(R"([{"name":"Solo 1","value":0.0},{"name":"Solo 1","value":1.0}])"), 8.0, 1.0, 2.55},
    {"the text ends at its first zero byte", Document(R"([{"name":"Steps 0","value":10}])") + std::string("\0\0}x", 4),
     10.0, 0.0, 2.55},
  };
  for (const Case& c : cases)
  {
    // A usable restore changes the instance, so every case gets a new one and the "before" values
    // in the table hold for all.
    PluginSession session;
    LeaveTheDefaults(session);
    VaskorOstrilon& plugin = session.Plugin();
    const ByteBuffer chunk = Chunk(c.mText);
    // The end follows from the length word, not from where the text stopped, so it is the full
    // size even in the zero byte case.
    EXPECT_EQ(plugin.ReadStateChunk(chunk, 0), chunk.Size()) << c.mWhat;
    EXPECT_EQ(session.Value("Steps 0"), c.mSteps0) << c.mWhat;
    EXPECT_EQ(session.Value("Solo 1"), c.mSolo1) << c.mWhat;
    EXPECT_DOUBLE_EQ(session.Value("LFO  Speed 3"), c.mLfoSpeed3) << c.mWhat;
    // No case names Beats 0, and the step counts that result, 7 to 32, all leave room for 5 beats,
    // so it must stay.
    EXPECT_EQ(session.Value("Beats 0"), 5.0) << c.mWhat;
    // Link group was 5 and is named by no case; it goes back to 0, and the link word with it.
    EXPECT_EQ(session.Value("Link group"), 0.0) << c.mWhat;
    EXPECT_EQ(plugin.mLinkNode.mLinkWord.load(), 0) << c.mWhat;
    // Solo 1 is bit 0, so the mask equals the parameter's value, 0 or 1.
    EXPECT_EQ(plugin.mEngine.mSoloMask.load(), static_cast<uint32_t>(c.mSolo1)) << c.mWhat;
    EXPECT_TRUE(plugin.mStateRestored.load()) << c.mWhat;
  }
}

TEST(StateRestore, AnUnusableStateChangesNoParameterAndNeverReadsTheBypassWordFromInsideTheChunk)
{
  // Both entries differ from what LeaveTheDefaults sets (8 steps, Solo 2 untouched), so applying
  // either of them would show in the snapshot.
  const std::string usable = Document(R"([{"name":"Steps 0","value":4.0},{"name":"Solo 2","value":1.0}])");
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case
  {
    const char* mWhat;
    ByteBuffer mChunk;
    // -2 stands for the size of the chunk itself and is replaced in the loop; -1 is the real
    // result for a chunk whose end cannot be given.
    int mEnd;
  };
  // An unusable document still has a known end, so the reader reports it. A length of -4 would
  // give 0 + 4 - 4 = 0, the chunk's own start, and INT32_MAX - 2 would end two past the largest
  // 32-bit value; both give -1. The chunk cut short keeps the end it claims although just 40 bytes
  // of text follow.
  const Case cases[] = {
    {"not JSON", Chunk(R"({"params":[)"), -2},
    {"text after the value", Chunk(usable + " x"), -2},
    {"a comment", Chunk("/**/" + usable), -2},
    {"an array", Chunk(R"([{"name":"Steps 0","value":4.0}])"), -2},
    {"a number", Chunk("7"), -2},
    {"a string", Chunk(R"("params")"), -2},
    {"an object without params", Chunk(R"({"version":"2.0.0"})"), -2},
    {"params a number", Chunk(Document("3")), -2},
    {"params a string", Chunk(Document(R"("Steps 0")")), -2},
    {"params an object of plain numbers", Chunk(Document(R"({"Steps 0":4.0})")), -2},
    {"a number after usable elements",
     Chunk(Document(R"([{"name":"Steps 0","value":4.0},{"name":"Solo 2","value":1},7])")), -2},
    {"an element that is an array", Chunk(Document(R"([["Steps 0",4.0]])")), -2},
    {"a value that is a string", Chunk(Document(R"([{"name":"Steps 0","value":"4"}])")), -2},
    {"a value that is missing", Chunk(Document(R"([{"name":"Solo 2","value":1},{"name":"Steps 0"}])")), -2},
    {"a value too large for a double", Chunk(Document(R"([{"name":"Steps 0","value":1e400}])")), -2},
    {"nesting too deep", Chunk(Document(deep)), -2},
    {"a length of zero", RawChunk(0, usable), 4},
    {"a chunk cut short", RawChunk(static_cast<int32_t>(usable.size()), usable.substr(0, 40)),
     4 + static_cast<int>(usable.size())},
    {"a negative length pointing back at the length word", RawChunk(-4, usable), -1},
    {"a negative length", RawChunk(-100, usable), -1},
    {"an end beyond 32 bits", RawChunk(INT32_MAX - 2, usable), -1},
    {"the largest length", RawChunk(INT32_MAX, usable), -1},
    {"no room for the length word", ByteBuffer(), -1},
  };
  ByteBuffer threeBytes;
  threeBytes.Append("abc", 3);

  // One instance serves all cases, so a change that slipped through would also show in the cases
  // after it.
  PluginSession session;
  LeaveTheDefaults(session);
  VaskorOstrilon& plugin = session.Plugin();
  const std::vector<double> before = AllValues(plugin);
  const int32_t linkWord = plugin.mLinkNode.mLinkWord.load();
  for (const Case& c : cases)
  {
    const int end = c.mEnd == -2 ? c.mChunk.Size() : c.mEnd;
    EXPECT_EQ(plugin.ReadStateChunk(c.mChunk, 0), end) << c.mWhat;
    EXPECT_EQ(AllValues(plugin), before) << c.mWhat;

    // Through the wrapper, with a bypass word of 1 behind the chunk: the host
    // learns that the restore failed, and the bypass word of a failed restore
    // is not taken either.
    std::vector<uint8_t> stream(c.mChunk.Data(), c.mChunk.Data() + c.mChunk.Size());
    // The value 1, lowest byte first, would switch the bypass on if it were taken.
    stream.insert(stream.end(), {1, 0, 0, 0});
    Owned<MemoryStream> hostStream = MakeMemoryStream(stream);
    EXPECT_NE(session.Host().Component().setState(hostStream.Get()), kResultOk) << c.mWhat;
    EXPECT_EQ(AllValues(plugin), before) << c.mWhat;
    EXPECT_FALSE(plugin.IsBypassed()) << c.mWhat;
  }
  // Three bytes cannot hold the four-byte length word, and a start of -1 is refused even though
  // the chunk itself is usable.
  EXPECT_EQ(plugin.ReadStateChunk(threeBytes, 0), -1);
  EXPECT_EQ(plugin.ReadStateChunk(Chunk(usable), -1), -1);
  EXPECT_EQ(AllValues(plugin), before);

  // After more than twenty failed restores neither flag may be up, and the link word must be the
  // one from before.
  EXPECT_FALSE(plugin.mStateRestored.load());
  EXPECT_FALSE(plugin.mLinkReattach.load());
  EXPECT_EQ(plugin.mLinkNode.mLinkWord.load(), linkWord);
  // The engine still plays what it played before.
  EXPECT_EQ(plugin.mEngine.mSteps[0].load(), 8);
  EXPECT_EQ(plugin.mEngine.mSoloMask.load(), 1u);
  // Rendering goes on after all the failures, and the host's ledger must have no violations to
  // list.
  session.Play(48000);
  EXPECT_TRUE(session.Host().Ledger().Violations().empty());
}

TEST(StateRestore, TheFirstUnusableStateFillsTheFrameworksFreePresetWithTheCurrentState)
{
  PluginSession session;
  LeaveTheDefaults(session);
  VaskorOstrilon& plugin = session.Plugin();
  ASSERT_EQ(plugin.NPresets(), 1);
  // The slot has to be empty at first, since its being filled is what the failure below is
  // recognized by.
  EXPECT_FALSE(plugin.GetPreset(0).mInitialized);

  ByteBuffer current;
  // Written before the failing restore, this is the state the preset must then hold byte for byte.
  ASSERT_TRUE(plugin.WriteStateChunk(current));
  // An empty array is valid JSON but no object, so it counts as unusable.
  plugin.ReadStateChunk(Chunk("[]"), 0);
  IPreset preset = plugin.GetPreset(0);
  EXPECT_TRUE(preset.mInitialized);
  EXPECT_EQ(preset.mName, "Empty");
  EXPECT_EQ(std::vector<uint8_t>(preset.mChunk.Data(), preset.mChunk.Data() + preset.mChunk.Size()),
            std::vector<uint8_t>(current.Data(), current.Data() + current.Size()));

  // The one slot is taken; later failures leave it as it is.
  session.Set("Steps 0", 20);
  // Steps 0 is now 20 where the slot holds 8, so filling the slot a second time would change its
  // bytes.
  session.Host().ProcessBlock(16);
  plugin.ReadStateChunk(Chunk("7"), 0);
  EXPECT_EQ(plugin.GetPreset(0).mChunk.Size(), current.Size());
  EXPECT_EQ(std::memcmp(plugin.GetPreset(0).mChunk.Data(), current.Data(), static_cast<size_t>(current.Size())), 0);
}

TEST(StateRestore, OnlyAUsableStateRestoredBeforeTheHostIsKnownKeepsAnAbletonInstanceOutOfTheAutomaticGroups)
{
  // Builds host options whose callback restores a document before the plug-in is initialized, the
  // moment at which the host's name is not known to it yet.
  auto restoredFirst = [](const std::string& document) {
    HeadlessHost::Options options;
    options.mHostName = "Ableton Live";
    // The document is copied into the callback, which runs later, while the session is being
    // constructed.
    options.mBeforeInitialize = [document](IAudioProcessor& processor) {
      Owned<IComponent> component = QueryInterface<IComponent>(&processor);
      // ASSERT leaves just the callback here; the session goes on being built.
      ASSERT_TRUE(component);
      Owned<MemoryStream> stream = MakeMemoryStream(StateStreamForDocument(document));
      component->setState(stream.Get());
    };
    return options;
  };
  auto groupAndLane = [](PluginSession& session) {
    return std::make_pair(session.Value("Link group"), session.Value("Output lane"));
  };

  // The document names neither link group nor output lane. Both stay at 0 because a restore took
  // place, not because the document says so.
  PluginSession kept(restoredFirst(Document(R"([{"name":"Steps 0","value":20.0}])")));
  EXPECT_TRUE(kept.Plugin().mStateRestored.load());
  EXPECT_EQ(groupAndLane(kept), std::make_pair(0.0, 0.0));
  EXPECT_EQ(kept.Value("Steps 0"), 20.0);

  // With params a plain number the document is unusable, so the instance counts as new and is
  // given group 1 and lane 1.
  PluginSession assigned(restoredFirst(Document("7")));
  EXPECT_FALSE(assigned.Plugin().mStateRestored.load());
  EXPECT_EQ(groupAndLane(assigned), std::make_pair(1.0, 1.0));
}

TEST(StateRestore, AUsableRestoreEndsAMidiLearnForgetsTheSelectedPresetAndRefreshesThePresetList)
{
  // An unusable one restores nothing, so the learn in progress and the
  // selected preset, still true of the values, stay as they were.
  for (const bool usable : {true, false})
  {
    const std::string text = usable ? Document("[]") : std::string("not json");
    PluginSession session;
    VaskorOstrilon& plugin = session.Plugin();
    plugin.mLearnGeneration.store(3);
    // The upper 32 bits hold the generation, the lower 32 the lane plus one, so that 0 there can
    // mean that no lane is learning.
    const uint64_t armed = (uint64_t{3} << 32) | 4; // armed for lane 3
    plugin.mMidiLearn.store(armed);
    {
      // The mutex guards the name. The block ends the lock before the restore, which has to be
      // able to clear the same string.
      const std::lock_guard lock(plugin.mInstanceMutex);
      plugin.mSelectedPreset = "Groove";
    }
    // Lowered by hand, so that if the flag is up afterwards the restore raised it.
    plugin.mPresetsDirty.store(false);

    plugin.ReadStateChunk(Chunk(text), 0);
    // The usable restore moves to generation 4 with an empty lower half: no lane is armed, and a
    // word from generation 3 no longer matches.
    EXPECT_EQ(plugin.mMidiLearn.load(), usable ? uint64_t{4} << 32 : armed) << text;
    EXPECT_EQ(plugin.mLearnGeneration.load(), usable ? 4u : 3u) << text;
    EXPECT_EQ(plugin.mSelectedPreset.empty(), usable) << text;
    EXPECT_EQ(plugin.mPresetsDirty.load(), usable) << text;
  }
}

// A host stream that reads as a memory stream but cannot be repositioned.
class UnseekableStream final : public HostObject<IBStream>
{
public:
  explicit UnseekableStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}

  // Gives out at most what is left. At the end of the data it reports success with a count of 0,
  // so a reader must go by the count and not by the result to notice a short stream.
  tresult OSTRILON_VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override
  {
    // The cursor moves by this count and so cannot pass the end, which keeps the subtraction from
    // wrapping around.
    const auto count = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(numBytes), mBytes.size() - mCursor));
    std::memcpy(buffer, mBytes.data() + mCursor, static_cast<size_t>(count));
    mCursor += static_cast<size_t>(count);
    *numBytesRead = count;
    return kResultOk;
  }
  tresult OSTRILON_VST3_CALL write(void*, int32_t, int32_t*) override { return kResultFalse; }
  // The refusal is the point of the class: every byte can be read, but the stream cannot be put at
  // a chosen position.
  tresult OSTRILON_VST3_CALL seek(int64_t, int32_t, int64_t*) override { return kResultFalse; }
  tresult OSTRILON_VST3_CALL tell(int64_t* pos) override
  {
    *pos = static_cast<int64_t>(mCursor);
    return kResultOk;
  }

private:
  std::vector<uint8_t> mBytes;
  size_t mCursor = 0;
};

// A valid state cut short anywhere (the bypass word included), or in a stream
// that cannot be left behind it, is a failed restore: the parameters, the
// controller, the bypass, the MIDI learn and the next saved state are exactly
// as before it.
TEST(StateRestore, ARestoreThatFailsItsFrameChangesNothing)
{
  // This instance supplies the state. It differs from the other one in steps, a mode, a solo, the
  // output lane and the bypass, so that a partly applied restore would be visible.
  PluginSession other;
  other.Set("Steps 0", 30);
  other.Set("Mode 1", 2);
  other.Set("Solo 3", 1);
  other.Set("Output lane", 4);
  other.Host().ProcessBlock(16);
  other.Host().Controller().setParamNormalized(IPlugVST3::kBypassParamId, 1.0);
  const std::vector<uint8_t> saved = other.Host().SaveState();
  // More than the length word and the bypass word together, so there is text between them to cut.
  ASSERT_GT(saved.size(), 8u);

  PluginSession session;
  LeaveTheDefaults(session);
  VaskorOstrilon& plugin = session.Plugin();
  HeadlessHost& host = session.Host();
  // Generation 2, armed for lane 0.
  plugin.mMidiLearn.store((uint64_t{2} << 32) | 1);
  const std::vector<double> before = AllValues(plugin);
  auto controllerValues = [&] {
    std::vector<double> values;
    // Runs one past the last parameter; the extra turn reads the bypass, which has an id of its
    // own outside the index range.
    for (int index = 0; index <= kParamCount; ++index)
      values.push_back(host.ParameterNormalized(index == kParamCount ? static_cast<int>(IPlugVST3::kBypassParamId) : index));
    return values;
  };
  const std::vector<double> controllerBefore = controllerValues();
  // Taken before the first failure, for comparison with what the instance saves after one.
  const std::vector<uint8_t> stateBefore = host.SaveState();

  // Saving is the costly part of this check, so the caller chooses when the saved state is
  // compared as well.
  auto unchanged = [&](const std::string& what, bool compareSavedState) {
    EXPECT_EQ(AllValues(plugin), before) << what;
    EXPECT_EQ(controllerValues(), controllerBefore) << what;
    EXPECT_FALSE(plugin.IsBypassed()) << what;
    EXPECT_EQ(plugin.mMidiLearn.load(), (uint64_t{2} << 32) | 1) << what;
    if (compareSavedState)
    {
      EXPECT_EQ(host.SaveState(), stateBefore) << what;
    }
  };
  // Each prefix is tried, from no bytes to all but one. With 1 to 4 bytes missing the chunk is
  // whole and just the bypass word is incomplete: the document could be applied, yet must not be.
  // These are the prefixes for which the saved state is compared too.
  for (size_t length = 0; length < saved.size(); ++length)
  {
    Owned<MemoryStream> stream = MakeMemoryStream(std::vector<uint8_t>(saved.begin(), saved.begin() + length));
    EXPECT_EQ(host.Component().setState(stream.Get()), kResultFalse) << length << " bytes";
    unchanged(std::to_string(saved.size() - length) + " bytes missing", saved.size() - length <= 4);
  }
  // Nothing is missing this time. The restore fails because the stream cannot be moved to the end
  // of the state.
  Owned<UnseekableStream> unseekable(new UnseekableStream(saved));
  EXPECT_EQ(host.Component().setState(unseekable.Get()), kResultFalse);
  unchanged("a stream that cannot seek", true);
  EXPECT_FALSE(plugin.mStateRestored.load());

  // The same bytes whole are taken, bypass word and all.
  Owned<MemoryStream> whole = MakeMemoryStream(saved);
  ASSERT_EQ(host.Component().setState(whole.Get()), kResultOk);
  EXPECT_EQ(session.Value("Steps 0"), 30.0);
  // Shows that the saved bypass word was on, without which the earlier checks for an unchanged
  // bypass would prove nothing.
  EXPECT_TRUE(plugin.IsBypassed());
}

} // namespace
} // namespace ostrilon
