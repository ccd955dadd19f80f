// The editor's open state: what the page receives when it is answered (in
// its exact order, and again when it reports readiness again), what closing
// drops and writes, and the sequencer display that follows the engine.

#include "bridge/editor_messages.h"
#include "tests/plugin/editor_session_support.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <fstream>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

// Five messages come first, then one SPVFD entry for each parameter. "params" stands twice because
// the snapshot and the parameter table share that id.
std::vector<std::string> StartUpOrder()
{
  std::vector<std::string> order = {"params", "info", "params", "midi-learn", "presets"};
  order.insert(order.end(), kParamCount, "SPVFD");
  return order;
}

// Reduces each call to a short name and compares the whole sequence, so a missing, extra or
// swapped call fails at once. The two "params" messages are then told apart by their fields:
// "rate" in the first, "value" in the second.
void ExpectStartUp(const std::vector<PageCall>& calls, const char* when)
{
  std::vector<std::string> ids;
  for (const PageCall& call : calls)
    ids.push_back(call.mKind == PageCall::kArbitrary ? (call.mTag == kMsgPluginInfo ? "info" : call.Id())
                  : call.mKind == PageCall::kParameterValue ? "SPVFD" : "other");
  // Must be an ASSERT: the fixed indexes below are valid only when the number of calls matches.
  ASSERT_EQ(ids, StartUpOrder()) << when;
  EXPECT_TRUE(calls[0].mJson["params"][0].contains("rate")) << "the snapshot comes first";
  EXPECT_TRUE(calls[2].mJson["params"][0].contains("value")) << "then the parameter table";
  EXPECT_EQ(calls[2].mJson["params"].size(), 354u);
  EXPECT_EQ(calls[3].mBytes, R"({"id":"midi-learn","lane":-1,"request":0,"status":"idle"})");
  // Parameter values start at call 5, after the five messages, and run in index order: parameter 7
  // is call 12.
  for (int i = 0; i < kParamCount; ++i)
    EXPECT_EQ(calls[static_cast<size_t>(5 + i)].mIndex, i);
}

TEST(EditorLifecycle, ThePageIsAnsweredInOrderEveryTimeItReportsReadiness)
{
  ScopedDataHome home;
  EditorSession session;
  session.OpenAndLoad();
  ExpectStartUp(session.TakeCalls(), "navigation completed");
  EXPECT_TRUE(session.Plugin().mEditorOpen.load());
  session.PageMessage(R"({"msg":"JSREADY"})");
  ExpectStartUp(session.TakeCalls(), "JSREADY");

  // A further readiness report brings the whole start-up sequence again; its second call is the
  // plugin info.
  const PageCall info = [&] {
    session.PageMessage(R"({"msg":"JSREADY"})");
    return session.TakeCalls()[1];
  }();
  ASSERT_EQ(info.mTag, kMsgPluginInfo);
  EXPECT_EQ(info.mJson["name"], "VaskorOstrilon");
  EXPECT_EQ(info.mJson["version"], "2.0.0");
  EXPECT_EQ(info.mJson["dark"], 2);
  EXPECT_EQ(info.mJson["tooltips"], true);
  EXPECT_EQ(info.mJson["standalone"], false);
  // Eleven characters with a space at index 3 fit the form "Mmm dd yyyy".
  const std::string date = info.mJson["buildDate"];
  EXPECT_EQ(date.size(), 11u);
  EXPECT_EQ(date[3], ' ');
  EXPECT_FALSE(info.mJson["copyright"].get<std::string>().empty());
  // The seven fields are the ones checked above, so adding a field to the message fails here until
  // the test names it.
  EXPECT_EQ(info.mJson.size(), 7u);
}

TEST(EditorLifecycle, ThePreferencesFileGivesTheThemeAndTooltips)
{
  ScopedDataHome home;
  std::filesystem::create_directories(test::Native(home.ProductFolder()));
  // The file is written before the session is constructed, so it is in place whenever the plugin
  // first loads its preferences.
  std::ofstream(test::Native(home.ProductFolder() + "/preferences.json")) << R"({"dark":0,"tooltips":false})";
  EditorSession session;
  session.OpenAndLoad();
  const std::vector<PageCall> calls = session.TakeCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1].mJson["dark"], 0);
  EXPECT_EQ(calls[1].mJson["tooltips"], false);
}

// Request 11 is held as operation 2 until a tick runs it. Closing before that tick clears both
// operation and name, so later ticks write no file, and a reopened page gets no reply to a request
// it never made.
TEST_F(OpenEditor, ClosingDropsAPendingPresetOperationWithoutAReply)
{
  mSession.Request(11, "Pending");
  EXPECT_EQ(Plugin().mPendingPresetOp.load(), 2);
  mSession.CloseEditor();
  EXPECT_EQ(Plugin().mPendingPresetOp.load(), 0);
  EXPECT_TRUE(Plugin().mPendingPresetName.empty());
  mSession.Tick(2);
  EXPECT_FALSE(std::filesystem::exists(test::Native(mHome.ProductFolder() + "/Presets/Pending.json")));

  mSession.OpenAndLoad();
  mSession.DropCalls();
  mSession.Tick();
  EXPECT_TRUE(WithId(mSession.TakeCalls(), "preset-operation").empty());
}

TEST_F(OpenEditor, ChangedPreferencesAreWrittenOnceAndSurviveTheNextOpening)
{
  const std::string file = mHome.ProductFolder() + "/preferences.json";
  // Starts without a file, so its existence further down proves that this change was written.
  std::filesystem::remove(test::Native(file));
  mSession.Request(999, R"({"dark":"1","tooltips":false})");
  // The page starts again before the pump wrote the change: it is kept.
  mSession.PageMessage(R"({"msg":"JSREADY"})");
  EXPECT_EQ(Plugin().mDark.load(), 1);
  EXPECT_EQ(Plugin().mTooltips.load(), false);
  ASSERT_TRUE(std::filesystem::exists(test::Native(file)));

  // Only the theme is sent here. The tooltips value false from the earlier request has to survive,
  // which is why the file must hold both keys after closing.
  mSession.Request(999, R"({"dark":0})");
  mSession.CloseEditor();
  // Read and closed again: Windows removes no file that is still open.
  const std::string text = test::ReadBytes(file);
  EXPECT_EQ(nlohmann::json::parse(text), (nlohmann::json{{"dark", 0}, {"tooltips", false}}));
  // With the file removed, another close and a direct call of the close handler must not bring it
  // back: the change was written once and is no longer pending.
  std::filesystem::remove(test::Native(file));
  mSession.CloseEditor();
  Plugin().HandleEditorClosed();
  EXPECT_FALSE(std::filesystem::exists(test::Native(file))) << "nothing left to write";
}

TEST_F(OpenEditor, ALearnedNoteNotYetTakenShowsAsArmedInTheStartUpStatus)
{
  ASSERT_TRUE(Plugin().ArmMidiLearn(4));
  // 0x93 is a note-on for channel 4, here with note 50 and velocity 100. No tick follows, so the
  // learned note has not been taken and the start-up status still says armed, with request 0 and
  // no "note" field.
  Plugin().HandleMidiInput({0, 0x93, 50, 100});
  Plugin().SendEditorInit();
  const std::vector<PageCall> status = WithId(mSession.TakeCalls(), "midi-learn");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].mBytes, R"({"id":"midi-learn","lane":4,"request":0,"status":"armed"})");
}

TEST_F(OpenEditor, MarkingAParameterOutsideTheTableChangesNothing)
{
  // The table has 354 entries, so 353 is the last valid index. 354 and -1 lie just outside on
  // either side, and only the mark for 7 may reach the page.
  Plugin().MarkParameterForEditor(354, ParamSourceHost);
  Plugin().MarkParameterForEditor(-1, ParamSourceHost);
  Plugin().MarkParameterForEditor(7, ParamSourceHost);
  mSession.Tick();
  const std::vector<PageCall> values = Values(mSession.TakeCalls());
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].mIndex, 7);
}

// Returns one lane of the single "sequencer" message among the calls. The count is checked with
// EXPECT because ASSERT cannot be used in a function that returns a value; with no message the
// result is a null JSON value.
nlohmann::json LaneOf(const std::vector<PageCall>& calls, int lane)
{
  const std::vector<PageCall> sequencer = [&] {
    std::vector<PageCall> found;
    for (const PageCall& call : calls)
      if (call.Id() == "sequencer")
        found.push_back(call);
    return found;
  }();
  EXPECT_EQ(sequencer.size(), 1u);
  return sequencer.empty() ? nlohmann::json() : sequencer.back().mJson["lanes"][static_cast<size_t>(lane)];
}

// Lane 1 gets all 32 custom steps set, and the shown mask must keep only the bits below the step
// count: 5 steps give 31, 32 steps give 4294967295. With the custom pattern off, the mask comes
// from the beats: 4 in 4 steps is 15, and 2 in 8 falls on steps 0 and 4, so 1 + 16 = 17.
TEST_F(OpenEditor, TheSequencerDisplayLimitsTheMaskToTheStepsButNotTheAccents)
{
  struct Case
  {
    bool mCustom;
    int mSteps;
    int mBeats;
    uint32_t mMask;
  };
  for (const Case c : {Case{true, 5, 1, 31u}, Case{true, 32, 1, 4294967295u}, Case{false, 4, 4, 15u},
                       Case{false, 8, 2, 17u}})
  {
    // Beats may not exceed Steps: lower them first.
    mSession.Host().SetParameterPlain(mSession.Host().FindParameter("Beats 1"), 1);
    mSession.Host().ProcessBlock();
    mSession.Host().SetParameterPlain(mSession.Host().FindParameter("Steps 1"), c.mSteps);
    mSession.Host().ProcessBlock();
    mSession.Host().SetParameterPlain(mSession.Host().FindParameter("Beats 1"), c.mBeats);
    mSession.Host().SetParameterPlain(kStepMaskLowStart + 1, 65535);
    mSession.Host().SetParameterPlain(kStepMaskHighStart + 1, 65535);
    // The accent word is made of two 16-bit halves: 65535 + (1 << 16) = 131071. It is expected
    // unchanged in each case, even with 4 steps.
    mSession.Host().SetParameterPlain(kAccentMaskLowStart + 1, 65535);
    mSession.Host().SetParameterPlain(kAccentMaskHighStart + 1, 1);
    mSession.Host().SetParameterPlain(kCustomPatternStart + 1, c.mCustom ? 1 : 0);
    mSession.Host().ProcessBlock();
    // Drops what earlier blocks caused, so that the tick below leaves exactly one sequencer
    // message for LaneOf.
    mSession.DropCalls();
    mSession.Tick();
    const nlohmann::json lane = LaneOf(mSession.TakeCalls(), 1);
    EXPECT_EQ(lane["steps"], c.mSteps);
    EXPECT_EQ(lane["mask"], c.mMask) << c.mSteps << (c.mCustom ? " custom" : " euclidean");
    EXPECT_EQ(lane["accents"], 131071u);
  }
}

TEST_F(OpenEditor, TheSequencerDisplayFollowsWhatTheEnginePlays)
{
  HeadlessHost& host = mSession.Host();
  host.SetTempo(120.0);
  // Two sequencer switches are turned on but only one lane is soloed, so "playing" must come out
  // true for lane 2 and false for the rest.
  host.SetParameterPlain(host.FindParameter("Seq. On 2"), 1);
  host.SetParameterPlain(host.FindParameter("Seq. On 5"), 1);
  host.SetParameterPlain(host.FindParameter("Solo 3"), 1); // lane 2
  host.SetPosition(0.0);
  host.SetPlaying(true);
  // Each round processes one block and then one tick. No block runs between the tick and the
  // comparisons, so the message and the engine's state must describe the same moment.
  for (int block = 0; block < 40; ++block)
  {
    host.ProcessBlock();
    mSession.DropCalls();
    mSession.Tick();
    const std::vector<PageCall> calls = mSession.TakeCalls();
    const std::vector<PageCall> sequencer = WithId(calls, "sequencer");
    ASSERT_EQ(sequencer.size(), 1u);
    const nlohmann::json& message = sequencer[0].mJson;
    EXPECT_EQ(message["playing"], true);
    EXPECT_EQ(message["tempo"], 120.0);
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
      const nlohmann::json& shown = message["lanes"][static_cast<size_t>(lane)];
      EXPECT_EQ(shown["current"], Plugin().mEngine.GetLane(lane).GetCurrentStep()) << lane;
      EXPECT_EQ(shown["steps"], Plugin().mEngine.GetSteps(lane));
      // The engine's hit mask may hold bits beyond the step count, so the expected value is cut in
      // the same way as the displayed one.
      EXPECT_EQ(shown["mask"], LimitToSteps(static_cast<uint32_t>(Plugin().mEngine.mHitMask[static_cast<size_t>(lane)].load()),
                                            Plugin().mEngine.GetSteps(lane)));
      EXPECT_EQ(shown["playing"], lane == 2) << "only the soloed lane plays";
    }
  }
  // The comparisons in the loop would also hold if the lane never moved from a negative step; this
  // shows that it did advance.
  EXPECT_GE(Plugin().mEngine.GetLane(2).GetCurrentStep(), 0) << "the lane has played";
  host.SetPlaying(false);
  // The stop reaches the display through the engine, so a block has to be processed before the
  // tick.
  host.ProcessBlock();
  mSession.Tick();
  EXPECT_EQ(WithId(mSession.TakeCalls(), "sequencer")[0].mJson["playing"], false);
}

} // namespace
