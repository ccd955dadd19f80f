/*
 * Follows parameter changes from the host, the controller and the editor to the engine, and checks
 * the rules that couple parameters, such as Beats and Shift not exceeding Steps. A table of cases
 * applies changes one block at a time and reads the results through probes. Further tests follow a
 * corrected value back: within the audio block it returns as an output change, while on the UI
 * thread it goes to the controller, with a request to reread the values where another parameter
 * was corrected. The rest cover values that are not finite, stale values from the host, pending
 * MIDI learns and indices out of range.
 */
#include "plugin/parameter_ids.h"
#include "plugin_session.h"

#include "framework/core/byte_buffer.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ostrilon {
namespace {

using namespace vst3;

// What a case reads back from the engine and the plug-in after its changes.
enum class Probe
{
  kSteps,
  kBeats,
  kShift,
  kChannel,
  kMode,
  kLength,
  kLfoAmount,
  kLfoFrequency,
  kStepsPerBeat,
  kLfoRange,
  kTranspose,
  kCustomLow,
  kCustomHigh,
  kCustomPattern,
  kAccentLow,
  kSoloMask,
  kNoteModeMask,
  kLinkWord,
  kOutputLane,
};

// Turns every reading into a double so that one table can hold them all. The solo mask, Note-mode
// mask, link word and output lane belong to the whole plug-in, so the lane is ignored for them.
double Read(VaskorOstrilon& plugin, Probe probe, int lane)
{
  EuclideanSequencer& engine = plugin.mEngine;
  switch (probe)
  {
  case Probe::kSteps: return engine.mSteps[lane].load();
  case Probe::kBeats: return engine.mBeats[lane].load();
  case Probe::kShift: return engine.mShift[lane].load();
  case Probe::kChannel: return engine.mChannel[lane].load();
  case Probe::kMode: return engine.mMode[lane].load();
  case Probe::kLength: return engine.mMessageLength[lane].load();
  case Probe::kLfoAmount: return plugin.mLfoAmount[lane].load();
  case Probe::kLfoFrequency: return plugin.mLfo[lane].mFrequency.load();
  case Probe::kStepsPerBeat: return engine.GetLane(lane).mStepsPerBeat.load();
  case Probe::kLfoRange: return engine.GetLane(lane).mLfoRange.load();
  case Probe::kTranspose: return engine.mTranspose[lane].load();
  case Probe::kCustomLow: return engine.mCustomMaskLow[lane].load();
  case Probe::kCustomHigh: return engine.mCustomMaskHigh[lane].load();
  case Probe::kCustomPattern: return engine.mCustomPattern[lane].load();
  case Probe::kAccentLow: return engine.mAccentMaskLow[lane].load();
  case Probe::kSoloMask: return engine.mSoloMask.load();
  case Probe::kNoteModeMask: return plugin.mNoteModeMask.load();
  case Probe::kLinkWord: return plugin.mLinkNode.mLinkWord.load();
  case Probe::kOutputLane: return plugin.mOutputLane.load();
  }
  return 0.0;
}

// Parameter names must match exactly, including the two spaces in "LFO  Speed 4".
struct DispatchCase
{
  const char* mWhat;
  std::vector<std::pair<const char*, double>> mChanges; // one block each, in order
  std::vector<std::pair<const char*, double>> mParams;  // parameter values afterwards
  // Lanes count from 0 here, while some names count from 1: "Steps 2" is lane 2, but "Transpose 1"
  // is lane 0 and "Step mask low 4" is lane 3.
  std::vector<std::tuple<Probe, int, double>> mEngine;  // engine or plug-in state afterwards
};

// Steps and Beats both start at 16, so a first Steps of 8 is raised back to 16. The LFO bounds 100
// and 20 pack as 0x64 above 0x14, the larger in the high byte even though it came from Min. Solo 3
// and Solo 6 set bits 2 and 5, and clearing Solo 3 leaves 0x20. Clearing bit 3 of 0xFFFF for lane
// 3 gives 0xFFF7. Lane 7 in group 3 is 7 + 3 * 32 = 103.
const DispatchCase kCases[] = {
  {"Steps below the default Beats are raised to them",
   {{"Steps 2", 8}},
   {{"Steps 2", 16}},
   {{Probe::kSteps, 2, 16}}},
  {"lowering Steps below Beats raises Steps to Beats",
   {{"Beats 2", 5}, {"Steps 2", 8}, {"Steps 2", 4}},
   {{"Steps 2", 5}, {"Beats 2", 5}},
   {{Probe::kSteps, 2, 5}, {Probe::kBeats, 2, 5}}},
  {"raising Beats above Steps lowers Beats to Steps",
   {{"Beats 2", 5}, {"Steps 2", 8}, {"Beats 2", 9}},
   {{"Beats 2", 8}},
   {{Probe::kBeats, 2, 8}}},
  {"raising Shift above Steps lowers Shift to Steps",
   {{"Beats 1", 3}, {"Steps 1", 8}, {"Shift 1", 12}},
   {{"Shift 1", 8}},
   {{Probe::kShift, 1, 8}}},
  {"channels 1 to 16 reach the engine as 0 to 15",
   {{"Chan. 0", 1}, {"Chan. 5", 16}},
   {},
   {{Probe::kChannel, 0, 0}, {Probe::kChannel, 5, 15}}},
  {"length, LFO amount and LFO speed are converted",
   {{"Msg. Len.4", 25}, {"LFO  Amount 4", 40}, {"LFO  Speed 4", 2.5}},
   {},
   {{Probe::kLength, 4, 0.25}, {Probe::kLfoAmount, 4, 0.4}, {Probe::kLfoFrequency, 4, 2.5}}},
  {"rate 3 is 0.75 steps per beat",
   {{"Rate 6", 3}},
   {},
   {{Probe::kStepsPerBeat, 6, 0.75}}},
  {"LFO Min and Max always pass both bounds, ordered",
   {{"LFO  Min 8", 100}, {"LFO  Max 8", 20}},
   {},
   {{Probe::kLfoRange, 7, 0x6414}}},
  {"transpose",
   {{"Transpose 1", -7}},
   {},
   {{Probe::kTranspose, 0, -7}}},
  {"mask halves and Custom pattern seed Custom stored",
   {{"Step mask low 4", 65535}, {"Step mask high 4", 1}, {"Accent mask low 4", 5}, {"Custom pattern 4", 1}},
   {{"Custom stored 4", 1}},
   {{Probe::kCustomLow, 3, 0xFFFF}, {Probe::kCustomHigh, 3, 1}, {Probe::kAccentLow, 3, 5},
    {Probe::kCustomPattern, 3, 1}}},
  {"Custom stored cannot be switched off while Custom pattern is on",
   {{"Custom pattern 2", 1}, {"Custom stored 2", 0}},
   {{"Custom stored 2", 1}},
   {}},
  {"Custom stored switches off while Custom pattern is off",
   {{"Custom pattern 2", 1}, {"Custom pattern 2", 0}, {"Custom stored 2", 0}},
   {{"Custom stored 2", 0}},
   {{Probe::kCustomPattern, 1, 0}}},
  {"solo bits set and clear one lane each",
   {{"Solo 3", 1}, {"Solo 6", 1}, {"Solo 3", 0}},
   {},
   {{Probe::kSoloMask, 0, 0x20}}},
  {"leaving Note mode clears the lane's Note-mode bit first",
   {{"Mode 3", 3}},
   {},
   {{Probe::kNoteModeMask, 0, 0xFFF7}, {Probe::kMode, 3, 3}}},
  {"returning to Note mode sets it again",
   {{"Mode 3", 4}, {"Mode 3", 0}},
   {},
   {{Probe::kNoteModeMask, 0, 0xFFFF}, {Probe::kMode, 3, 0}}},
  {"Output lane and Link group form the link word",
   {{"Output lane", 7}, {"Link group", 2}},
   {},
   {{Probe::kLinkWord, 0, 71}, {Probe::kOutputLane, 0, 7}}},
  {"a Link group change rewrites the word and leaves the Output lane",
   {{"Output lane", 7}, {"Link group", 2}, {"Link group", 3}},
   {},
   {{Probe::kLinkWord, 0, 103}, {Probe::kOutputLane, 0, 7}}},
  {"group 32 with lane 16",
   {{"Link group", 32}, {"Output lane", 16}},
   {},
   {{Probe::kLinkWord, 0, 1040}, {Probe::kOutputLane, 0, 16}}},
};

TEST(ParameterDispatch, HostChangesReachTheEngineWithTheirCouplings)
{
  for (const DispatchCase& c : kCases)
  {
    SCOPED_TRACE(c.mWhat);
    // A new session for each case brings back the defaults that the expected values build on.
    PluginSession session;
    for (const auto& [name, value] : c.mChanges)
    {
      session.Set(name, value);
      // Each change gets its own block because the changes of one block are taken as a set, which
      // would hide the effect of their order.
      session.Host().ProcessBlock();
    }
    for (const auto& [name, value] : c.mParams)
      EXPECT_EQ(session.Value(name), value) << name;
    for (const auto& [probe, lane, value] : c.mEngine)
      EXPECT_DOUBLE_EQ(Read(session.Plugin(), probe, lane), value) << "probe " << static_cast<int>(probe);
  }
}

TEST(ParameterDispatch, ShiftFollowsItsControlAfterStepsGoDownAndUpAgain)
{
  // The engine limits a stored Shift to Steps; without applying Shift again the
  // lane would keep the limited rotation after Steps is raised once more.
  PluginSession changed;
  // Beats goes down to 3 first; at its default of 16 it would push Steps 4 straight back up to 16.
  for (const auto& [name, value] :
       std::vector<std::pair<const char*, double>>{{"Beats 0", 3}, {"Shift 0", 7}, {"Steps 0", 4}, {"Steps 0", 16}})
  {
    changed.Set(name, value);
    changed.Host().ProcessBlock();
  }
  // The reference session never lowers Steps, so its Shift of 7 has never been limited.
  PluginSession direct;
  direct.Set("Beats 0", 3);
  direct.Set("Shift 0", 7);
  direct.Host().ProcessBlock();

  // The control stays at 7 throughout; only the engine's copy was held at 4 while Steps was 4.
  EXPECT_EQ(changed.Value("Shift 0"), 7.0);
  EXPECT_EQ(changed.Plugin().mEngine.mShift[0].load(), 7);
  EXPECT_EQ(changed.Plugin().mEngine.GetPattern(0), direct.Plugin().mEngine.GetPattern(0));
  // The hit mask is derived separately from the pattern, so both have to match the reference.
  EXPECT_EQ(changed.Plugin().mEngine.mHitMask[0].load(), direct.Plugin().mEngine.mHitMask[0].load());
}

TEST(ParameterDispatch, ValuesThatAreNotFiniteNeverReachAParameter)
{
  PluginSession session;
  const int steps = session.Param("Steps 0");
  const int speed = session.Param("LFO  Speed 0");
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
  {
    // Each bad value is tried by four routes: host automation, the editor, the controller and the
    // parameter object itself.
    session.Host().SetParameterNormalized(steps, bad);
    session.Host().SetParameterNormalized(speed, bad);
    session.Host().ProcessBlock();
    session.Plugin().SetParameterFromEditor(steps, bad);
    EXPECT_EQ(session.Host().Controller().setParamNormalized(static_cast<ParamID>(speed), bad), kInvalidArgument);
    session.Plugin().GetParam(steps)->Set(bad);
    // 16 and 10 are the defaults. A NaN that slipped through would fail too, since it equals
    // nothing.
    EXPECT_EQ(session.Value("Steps 0"), 16.0);
    EXPECT_EQ(session.Value("LFO  Speed 0"), 10.0);
    EXPECT_EQ(session.Plugin().mEngine.mSteps[0].load(), 16);
    EXPECT_EQ(session.Plugin().mLfo[0].mFrequency.load(), 10.0);
  }
}

// Automation sets Steps 12 inside a block; the host's mirror of the value it
// sent before (8) reaches the controller afterwards, on its UI thread.
TEST(ParameterDispatch, TheHostsLateMirrorIntoTheControllerLeavesTheNewerValuePlaying)
{
  PluginSession session;
  const auto steps = static_cast<ParamID>(session.Param("Steps 0"));
  // With Beats at 4, the Steps values 8 and 12 both stand without correction.
  session.Set("Beats 0", 4);
  session.Set("Steps 0", 8);
  session.Host().ProcessBlock();
  session.Set("Steps 0", 12);
  session.Host().ProcessBlock();
  const double eight = session.Host().Controller().plainParamToNormalized(steps, 8.0);
  // This writes to the controller alone, as the host's UI thread does, and queues no change for
  // the audio block.
  ASSERT_EQ(session.Host().Controller().setParamNormalized(steps, eight), kResultOk);
  session.Host().ProcessBlock();

  EXPECT_EQ(session.Value("Steps 0"), 12.0);
  EXPECT_EQ(session.Plugin().mEngine.mSteps[0].load(), 12);
  EXPECT_EQ(session.Host().Controller().getParamNormalized(steps), eight) << "the controller keeps the host's value";
}

TEST(ParameterDispatch, ModeChangeCancelsOnlyTheLearnOfItsLane)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  const uint64_t generation = uint64_t{5} << 32;

  // Armed words are lane + 1, so 4 means lane 3. Cancelling clears the low half and keeps the
  // generation.
  plugin.mMidiLearn.store(generation | 4); // armed for lane 3
  session.Set("Mode 3", 3);
  session.Host().ProcessBlock();
  EXPECT_EQ(plugin.mMidiLearn.load(), generation);

  // The word 5 belongs to lane 4, so a change to Mode 3 must leave it alone.
  plugin.mMidiLearn.store(generation | 5); // armed for lane 4
  session.Set("Mode 3", 1);
  session.Host().ProcessBlock();
  EXPECT_EQ(plugin.mMidiLearn.load(), generation | 5);

  // A learned note that has not been taken yet is cancelled as well: (461 - 17) / 128 gives lane
  // 3.
  plugin.mMidiLearn.store(generation | (60 + 3 * 128 + 17)); // note 60 learned for lane 3
  session.Set("Mode 3", 4);
  session.Host().ProcessBlock();
  EXPECT_EQ(plugin.mMidiLearn.load(), generation);

  // The last lane, whose armed word (16) is the last one below a learned note's.
  plugin.mMidiLearn.store(generation | 16); // armed for lane 15
  session.Set("Mode 15", 2);
  session.Host().ProcessBlock();
  EXPECT_EQ(plugin.mMidiLearn.load(), generation);
}

// The saved state's plain value of a parameter.
double SavedValue(PluginSession& session, const std::string& name)
{
  ByteBuffer chunk;
  EXPECT_TRUE(session.Plugin().WriteStateChunk(chunk));
  // The JSON text starts after the first four bytes of the chunk. It is copied by length, so no
  // terminating zero is needed.
  const std::string text(reinterpret_cast<const char*>(chunk.Data()) + 4, static_cast<size_t>(chunk.Size() - 4));
  // The search relies on the writer's exact spacing and order of keys; strtod then stops at the
  // first character after the number.
  const std::string key = "{\"name\":\"" + name + "\",\"value\":";
  const size_t at = text.find(key);
  EXPECT_NE(at, std::string::npos) << name;
  // The check above does not end the function, so a missing name needs a result: -1, which none of
  // the callers expects.
  return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + key.size(), nullptr);
}

// A value the plug-in cannot keep comes back to the host in the same block, at
// the offset of the change that caused it, and the controller, the host and
// the saved state agree on the value kept.
TEST(ParameterDispatch, ACorrectionReachesTheHostInTheBlockAtTheOffsetOfItsCause)
{
  struct Case
  {
    const char* mWhat;
    std::vector<std::pair<const char*, double>> mBefore; // blocks of their own
    const char* mChanged;
    double mSent;
    const char* mCorrected;
    double mKept;
  };
  // In every case the value sent differs from the value kept. The last two rows separate a
  // correction of another parameter from one of the parameter that was sent.
  const Case cases[] = {
    {"Steps below Beats is raised", {}, "Steps 0", 2, "Steps 0", 16},
    {"Beats above Steps is lowered", {{"Beats 3", 4}, {"Steps 3", 8}}, "Beats 3", 12, "Beats 3", 8},
    {"Shift above Steps is lowered", {{"Beats 5", 4}, {"Steps 5", 6}}, "Shift 5", 20, "Shift 5", 6},
    {"Custom pattern on forces Custom stored on", {}, "Custom pattern 3", 1, "Custom stored 3", 1},
    {"Custom stored stays on under Custom pattern", {{"Custom pattern 4", 1}}, "Custom stored 4", 0,
     "Custom stored 4", 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mWhat);
    PluginSession session;
    HeadlessHost& host = session.Host();
    for (const auto& [name, value] : c.mBefore)
    {
      session.Set(name, value);
      host.ProcessBlock();
    }
    // Earlier blocks may have reported corrections of their own, as switching on Custom pattern 4
    // does for Custom stored 4, so only the increase counts.
    const size_t reported = host.ParameterOutputs().size();
    // Reported positions are absolute, so the start has to be read before the block advances the
    // time.
    const int64_t blockStart = host.SampleTime();
    host.SetParameterPlain(session.Param(c.mChanged), c.mSent, 300);
    host.ProcessBlock();

    const auto corrected = static_cast<ParamID>(session.Param(c.mCorrected));
    const double kept = host.Controller().plainParamToNormalized(corrected, c.mKept);
    // Exactly one new entry means that the change itself is not echoed beside its correction. It
    // also has to exist before back() is called.
    ASSERT_EQ(host.ParameterOutputs().size(), reported + 1);
    const HeadlessHost::ParameterOutput& output = host.ParameterOutputs().back();
    EXPECT_EQ(output.mId, static_cast<int32_t>(corrected));
    EXPECT_EQ(output.mSample, blockStart + 300);
    EXPECT_DOUBLE_EQ(output.mValue, kept);
    EXPECT_EQ(session.Value(c.mCorrected), c.mKept);
    EXPECT_DOUBLE_EQ(host.ParameterNormalized(static_cast<int>(corrected)), kept);
    EXPECT_EQ(SavedValue(session, c.mCorrected), c.mKept);
    EXPECT_EQ(host.Restarts(kParamValuesChanged), 0) << "the audio thread's correction travels in the block";
  }

  // A value kept as sent is not reported back.
  PluginSession session;
  // Steps 20 lies above the default Beats of 16, and Beats 3 lies below Steps, so neither value
  // needs correcting.
  session.Set("Steps 0", 20);
  session.Set("Beats 0", 3);
  session.Host().ProcessBlock();
  EXPECT_TRUE(session.Host().ParameterOutputs().empty());
}

// A host that offers no output changes (here a parameter flush: a block of no
// samples) still reads every value kept from the controller, the corrected
// parameter's as well as the changed one's.
TEST(ParameterDispatch, AHostThatTakesNoOutputChangesReadsTheKeptValuesFromTheController)
{
  PluginSession session;
  HeadlessHost& host = session.Host();
  const auto pattern = static_cast<ParamID>(session.Param("Custom pattern 3"));
  const auto stored = static_cast<ParamID>(session.Param("Custom stored 3"));
  const auto steps = static_cast<ParamID>(session.Param("Steps 1"));
  // The changes are built by hand and passed straight to the processor, because the usual
  // ProcessBlock would offer a place for output changes.
  Owned<ParameterChanges> changes(new ParameterChanges);
  changes->AddChange(pattern, 0, 1.0);
  changes->AddChange(steps, 0, host.Controller().plainParamToNormalized(steps, 2.0));
  // Value initialisation leaves the sample count at zero and the pointer for output changes null;
  // only the fields set below differ.
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.inputParameterChanges = changes.Get();
  ASSERT_EQ(host.Processor().process(data), kResultOk);

  EXPECT_EQ(session.Value("Custom stored 3"), 1.0);
  EXPECT_DOUBLE_EQ(host.ParameterNormalized(static_cast<int>(stored)), 1.0);
  // Steps 2 is below the default Beats of 16 and is raised, so the controller must show 16 and not
  // the 2 that was sent.
  EXPECT_DOUBLE_EQ(host.ParameterNormalized(static_cast<int>(steps)),
                   host.Controller().plainParamToNormalized(steps, 16.0));
  EXPECT_TRUE(host.ParameterOutputs().empty()) << "the host saw no output changes";
}

// The same set of values in one block ends the same whatever order the host's
// queues come in; each correction keeps the offset of its own change.
TEST(ParameterDispatch, ABlocksChangesAreOneSetWhateverTheOrderOfTheirQueues)
{
  // Taken one by one, Steps 2 would meet the old Beats of 16 and be raised to 16. As one set,
  // Beats is already 1 and Steps stays at 2 in both orders.
  for (const bool stepsFirst : {true, false})
  {
    SCOPED_TRACE(stepsFirst ? "Steps first" : "Beats first");
    PluginSession session;
    HeadlessHost& host = session.Host();
    const int steps = session.Param("Steps 0");
    const int beats = session.Param("Beats 0");
    const int customPattern = session.Param("Custom pattern 2");
    const int shift = session.Param("Shift 1");
    if (stepsFirst)
      host.SetParameterPlain(steps, 2, 10);
    // Shift 31 exceeds the default 16 Steps of lane 1, which causes a correction at offset 400.
    host.SetParameterPlain(shift, 31, 400);
    host.SetParameterPlain(beats, 1, 20);
    host.SetParameterPlain(customPattern, 1, 7);
    if (!stepsFirst)
      host.SetParameterPlain(steps, 2, 10);
    host.ProcessBlock();

    EXPECT_EQ(session.Value("Steps 0"), 2.0);
    EXPECT_EQ(session.Value("Beats 0"), 1.0);
    EXPECT_EQ(session.Plugin().mEngine.mSteps[0].load(), 2);
    std::vector<std::pair<int32_t, int64_t>> reported;
    for (const HeadlessHost::ParameterOutput& output : host.ParameterOutputs())
      reported.emplace_back(output.mId, output.mSample);
    // Steps 0 and Beats 0 are missing because they were kept as sent. The order is compared too:
    // the Shift entry comes before the Custom stored entry in both runs, although its offset is
    // later.
    EXPECT_EQ(reported, (std::vector<std::pair<int32_t, int64_t>>{{session.Param("Shift 1"), 400},
                                                                   {session.Param("Custom stored 2"), 7}}));
  }
}

// On the UI thread: the edit's own correction is the value of its gesture;
// another parameter it corrects reaches the controller, and the host is asked
// to read the values again.
TEST(ParameterDispatch, AnEditorEditsCorrectionReachesTheHostOnTheUiThread)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  HeadlessHost& host = session.Host();
  IEditController& controller = host.Controller();
  const int steps = session.Param("Steps 0");
  plugin.BeginParameterEdit(steps);
  plugin.SetParameterFromEditor(steps, controller.plainParamToNormalized(static_cast<ParamID>(steps), 2.0));
  plugin.EndParameterEdit(steps);
  const double sixteen = controller.plainParamToNormalized(static_cast<ParamID>(steps), 16.0);
  // Begin, perform and end make three entries; the count must hold before entry 1 is read.
  ASSERT_EQ(host.Edits().size(), 3u);
  EXPECT_EQ(host.Edits()[1].mKind, HeadlessHost::Edit::kPerform);
  EXPECT_DOUBLE_EQ(host.Edits()[1].mValue, sixteen) << "the gesture records the value kept";
  EXPECT_DOUBLE_EQ(host.ParameterNormalized(steps), sixteen);
  // The gesture already carried the corrected value of its own parameter, so the host needs no
  // request to reread.
  EXPECT_EQ(host.Restarts(kParamValuesChanged), 0);

  const int customStored = session.Param("Custom stored 6");
  ASSERT_EQ(session.Value("Custom stored 6"), 0.0);
  // The edit turns on Custom pattern, and the parameter corrected is Custom stored, which has no
  // gesture of its own. That is why a restart is counted here.
  plugin.SetParameterFromEditor(session.Param("Custom pattern 6"), 1.0);
  EXPECT_EQ(session.Value("Custom stored 6"), 1.0);
  EXPECT_DOUBLE_EQ(host.ParameterNormalized(customStored), 1.0);
  EXPECT_EQ(host.Restarts(kParamValuesChanged), 1);

  // The editor timer's pass (link groups, presets, learned notes) does the same.
  plugin.GetParam(customStored)->Set(0.0);
  // Custom pattern 6 is still on, so this call corrects the 0 just set back to 1 but leaves
  // telling the host to the timer.
  plugin.HandleParameterChange(customStored);
  EXPECT_DOUBLE_EQ(host.ParameterNormalized(customStored), 1.0) << "the controller's value from before";
  // The controller already shows 1 from the earlier edit; setting it to 0 makes the timer's update
  // visible.
  host.Controller().setParamNormalized(static_cast<ParamID>(customStored), 0.0);
  host.AdvanceUiTime(50);
  EXPECT_DOUBLE_EQ(host.ParameterNormalized(customStored), 1.0);
  EXPECT_EQ(host.Restarts(kParamValuesChanged), 2);
  // The second pass finds nothing left to tell, so the count stays at 2.
  host.AdvanceUiTime(50);
  EXPECT_EQ(host.Restarts(kParamValuesChanged), 2) << "told once";
}

TEST(ParameterDispatch, IndicesBeyondTheTableChangeNothing)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  // kParamCount is the first index past the end of the table, and -1 lies just before its start.
  plugin.HandleParameterChange(kParamCount);
  plugin.HandleParameterChange(-1);
  plugin.ApplyParamToEngine(kLinkGroup);
  // Lanes end at 15, so 16 must not clear any of the mask's sixteen bits.
  plugin.SetLaneNoteModeBit(16, false);
  EXPECT_EQ(plugin.mNoteModeMask.load(), 0xFFFFu);
  EXPECT_EQ(plugin.mLinkNode.mLinkWord.load(), 0);
  EXPECT_EQ(plugin.mOutputLane.load(), 0);
}

} // namespace
} // namespace ostrilon
