// The UI pump: its steps in order on each 50 ms tick while the editor is
// open, and nothing but the link group while it is closed. Preset load and
// save with real files, MIDI learn from the input to the lane's note, values
// sent once, and every queued operation answered.

#include "tests/plugin/editor_session_support.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <functional>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

// The tests move time on by hand: Tick() runs the pump, and TakeCalls() hands over what the page
// received since it was last emptied. That is how a test can say what happens on one tick and in
// which order.
class UiPump : public OpenEditor
{
protected:
  std::string PresetFile(const std::string& name) const { return mHome.ProductFolder() + "/Presets/" + name + ".json"; }
  // A host automation point, rendered, and the pass that sends it; the test
  // reads what comes after.
  void SetPlain(const std::string& name, double value)
  {
    mSession.Host().SetParameterPlain(mSession.Host().FindParameter(name), value);
    // The block comes before the tick because the host's value reaches the parameter through
    // rendering; a tick before it would find nothing to send.
    mSession.Host().ProcessBlock();
    mSession.Tick();
    mSession.DropCalls();
  }
};

TEST_F(UiPump, WithTheEditorClosedAPassTouchesNothing)
{
  // Closed first, so all the work below becomes pending while no editor is there to receive it.
  mSession.CloseEditor();
  ASSERT_TRUE(Plugin().ArmMidiLearn(1));
  // A note-on for note 64. Lane 1 is armed, so the learn word now holds a captured note waiting
  // for the pump.
  Plugin().HandleMidiInput({0, 0x90, 64, 1});
  Plugin().mPrefsDirty.exchange(true);
  Plugin().mPresetsDirty.exchange(true);
  Plugin().MarkParameterForEditor(3, ParamSourceHost);
  const uint64_t word = Plugin().mMidiLearn.load();
  const auto scripts = mSession.WebView()->mScripts.size();
  mSession.Tick(3);
  EXPECT_EQ(mSession.WebView()->mScripts.size(), scripts);
  EXPECT_EQ(Plugin().mMidiLearn.load(), word);
  // The flags must still be up: a closed editor leaves the work pending and does not discard it.
  EXPECT_TRUE(Plugin().mPrefsDirty.load() && Plugin().mPresetsDirty.load() && Plugin().mParamDirty[3].load());
}

TEST_F(UiPump, TwoQuietPassesSendOneSequencerMessageEach)
{
  mSession.Tick();
  // The sequencer message goes out on every pass even if nothing changed, which is why the lists
  // expected further down end with it.
  EXPECT_EQ(Ids(mSession.TakeCalls()), std::vector<std::string>{"sequencer"});
  mSession.Tick();
  EXPECT_EQ(Ids(mSession.TakeCalls()), std::vector<std::string>{"sequencer"});
}

TEST_F(UiPump, ValuesAreSentOnceWhenTheyChangeOrAreMarked)
{
  // Whoever changed it, a value reaches the page once: an edit in the editor,
  // or the host's automation on the audio thread (through the pump's
  // comparison alone, in VST 3 as in AAX).
  struct Change
  {
    const char* mWho;
    std::function<void()> mMake;
    const char* mSent;
  };
  // Steps run from 2 to 32, so the host's 28 is sent as (28 - 2) / 30 = 0.866667. Index 24 is the
  // first parameter of lane 2, at twelve per lane.
  const Change changes[] = {
    {"an edit in the editor", [this] { Plugin().SetParameterFromEditor(24, 0.79); }, // Steps 2 to 25.7, on its step 26
     "SPVFD(24, 0.800000)"},
    {"the host's automation",
     [this] {
       mSession.Host().SetParameterPlain(mSession.Host().FindParameter("Steps 2"), 28);
       mSession.Host().ProcessBlock();
     },
     "SPVFD(24, 0.866667)"},
  };
  for (const Change& change : changes)
  {
    change.mMake();
    mSession.Tick();
    const std::vector<PageCall> values = Values(mSession.TakeCalls());
    ASSERT_EQ(values.size(), 1u) << change.mWho;
    EXPECT_EQ(values[0].mText, change.mSent) << change.mWho;
    mSession.Tick();
    EXPECT_TRUE(Values(mSession.TakeCalls()).empty()) << change.mWho << ": not sent again";
  }

  // A change and a return to the sent value between two passes is no change.
  Plugin().GetParam(24)->Set(20);
  // 28 is the value sent last, so the comparison finds no difference although the parameter was
  // written twice.
  Plugin().GetParam(24)->Set(28);
  mSession.Tick();
  EXPECT_TRUE(Values(mSession.TakeCalls()).empty());

  // A mark sends the value even though it equals the one sent last, and is used up by that.
  Plugin().MarkParameterForEditor(24, ParamSourceHost);
  mSession.Tick();
  EXPECT_EQ(Values(mSession.TakeCalls()).size(), 1u);
  mSession.Tick();
  EXPECT_TRUE(Values(mSession.TakeCalls()).empty());
}

TEST_F(UiPump, ALearnedNoteSetsTheLanesNoteAsAnEditAndIsReportedOnce)
{
  struct Case
  {
    const char* mWhat;
    double mNumberBefore;
    size_t mEdits;
  };
  // Going from 100 to 60 is a full host edit of three calls: begin, perform, end. A lane already
  // on 60 makes no edit, but the page is still told the value and the result.
  for (const Case c : {Case{"a new note", 100, 3}, Case{"the note it already has", 60, 0}})
  {
    SetPlain("Msg. Num. 2", c.mNumberBefore); // index 30
    ASSERT_TRUE(mSession.Host().FindParameter("Msg. Num. 2") == 30);
    mSession.Request(14, R"({"lane":2,"request":9})");
    // This pass answers the arming itself. Its calls are dropped so that the list below starts
    // with the note.
    mSession.Tick();
    mSession.DropCalls();
    // The host's list of edits keeps growing across both cases, so the new ones are counted from
    // here.
    const size_t editsBefore = mSession.Host().Edits().size();

    mSession.Host().SendMidi(0, 0x91, 60, 100);
    mSession.Host().ProcessBlock();
    mSession.Tick();
    const std::vector<PageCall> calls = mSession.TakeCalls();
    // The input note itself reaches the page first, from the editor timer.
    EXPECT_EQ(Ids(calls), (std::vector<std::string>{"other", "SPVFD", "midi-learn", "sequencer"})) << c.mWhat;
    EXPECT_EQ(calls[0].mText, "SMMFD(145, 60, 100)");
    // 60 / 127 = 0.472441. The index is 2 * 12 + 6 = 30, lane 2's note number.
    EXPECT_EQ(calls[1].mText, "SPVFD(30, 0.472441)") << c.mWhat;
    EXPECT_EQ(calls[2].mBytes, R"({"id":"midi-learn","lane":2,"note":60,"request":9,"status":"learned"})");
    EXPECT_EQ(Plugin().GetParam(30)->Value(), 60.0);
    EXPECT_EQ(Plugin().mEngine.mMessageNumber[2].load(), 60);
    const auto& edits = mSession.Host().Edits();
    ASSERT_EQ(edits.size() - editsBefore, c.mEdits) << c.mWhat;
    if (c.mEdits == 3)
    {
      EXPECT_EQ(edits[editsBefore].mKind, HeadlessHost::Edit::kBegin);
      EXPECT_EQ(edits[editsBefore + 1].mKind, HeadlessHost::Edit::kPerform);
      EXPECT_NEAR(edits[editsBefore + 1].mValue, 60.0 / 127.0, 1e-12);
      EXPECT_EQ(edits[editsBefore + 2].mKind, HeadlessHost::Edit::kEnd);
      EXPECT_EQ(edits[editsBefore].mId, 30);
    }
    // Learnt once: the next pass reports nothing more.
    mSession.Tick();
    EXPECT_EQ(Ids(mSession.TakeCalls()), std::vector<std::string>{"sequencer"}) << c.mWhat;
  }
}

TEST_F(UiPump, ANoteForALaneThatLeftNoteModeIsDropped)
{
  mSession.Request(14, R"({"lane":4,"request":3})");
  // Feeds the note in directly, without rendering, so the capture is done before any pass runs.
  Plugin().HandleMidiInput({0, 0x90, 40, 90}); // captured for lane 4
  const uint64_t learned = Plugin().mMidiLearn.load();
  // The lane leaves Note mode after the capture; the word still holds the note.
  Plugin().mNoteModeMask.fetch_and(~(1u << 4));
  // Clearing the mode bit leaves the word alone, so the pump itself has to notice that the
  // captured note no longer applies.
  ASSERT_EQ(Plugin().mMidiLearn.load(), learned);
  mSession.Tick();
  const std::vector<PageCall> status = WithId(mSession.TakeCalls(), "midi-learn");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].mBytes, R"({"id":"midi-learn","lane":-1,"note":40,"request":3,"status":"idle"})");
  // The lower half is the lane plus one; 0 means no lane is armed any more.
  EXPECT_EQ(static_cast<uint32_t>(Plugin().mMidiLearn.load()), 0u);
  // 4 * 12 + 6 is lane 4's note number, which must not have taken the dropped note.
  EXPECT_NE(Plugin().GetParam(4 * 12 + 6)->Value(), 40.0);
}

TEST_F(UiPump, LearningEndsWhenItsLaneLeavesNoteModeOrIsCancelled)
{
  mSession.Request(14, R"({"lane":6,"request":4})");
  mSession.Host().SetParameterPlain(mSession.Host().FindParameter("Mode 6"), 1); // Arp. Up
  // Rendered before the note is sent, so the lane has left Note mode by the time note 70 arrives.
  mSession.Host().ProcessBlock();
  mSession.Host().SendMidi(0, 0x90, 70, 90);
  mSession.Host().ProcessBlock();
  mSession.Tick();
  std::vector<PageCall> status = WithId(mSession.TakeCalls(), "midi-learn");
  ASSERT_EQ(status.size(), 1u);
  // The note is -1 because none was captured, unlike the test above, where the dropped note is
  // still reported.
  EXPECT_EQ(status[0].mBytes, R"({"id":"midi-learn","lane":-1,"note":-1,"request":4,"status":"idle"})");

  mSession.Request(14, R"({"lane":7,"request":5})");
  // Lane -1 cancels. Both requests fall before the same tick, so one status goes out, under the
  // later number 6.
  mSession.Request(14, R"({"lane":-1,"request":6})");
  mSession.Host().SendMidi(0, 0x90, 71, 90);
  mSession.Host().ProcessBlock();
  mSession.Tick();
  status = WithId(mSession.TakeCalls(), "midi-learn");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].mBytes, R"({"id":"midi-learn","lane":-1,"note":-1,"request":6,"status":"idle"})");
  EXPECT_NE(Plugin().GetParam(7 * 12 + 6)->Value(), 71.0);
}

TEST_F(UiPump, APresetIsSavedAndLoadedWithItsReplyListAndValuesOnOneTick)
{
  SetPlain("Steps 0", 20);
  mSession.Request(11, "Groove");
  // The save is queued until the tick, and until then a second operation is refused, not put in
  // line behind it.
  EXPECT_FALSE(Plugin().HandleEditorRequest(11, 0, 5, "Other")) << "one operation at a time";
  mSession.Tick();
  std::vector<PageCall> calls = mSession.TakeCalls();
  EXPECT_EQ(Ids(calls), (std::vector<std::string>{"preset-operation", "presets", "sequencer"}));
  EXPECT_EQ(calls[0].mBytes, R"({"action":"save","id":"preset-operation","name":"Groove","success":true})");
  EXPECT_EQ(calls[1].mBytes, R"({"id":"presets","presets":["Groove"],"selected":"Groove"})");
  EXPECT_TRUE(std::filesystem::exists(test::Native(PresetFile("Groove"))));

  SetPlain("Steps 0", 28);
  // The name comes with a zero byte at its end; the reply shows it without.
  mSession.Request(10, std::string("Groove\0", 7));
  mSession.Tick();
  calls = mSession.TakeCalls();
  // At least four: the reply, the list, one or more values, and the sequencer message.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].mBytes, R"({"action":"load","id":"preset-operation","name":"Groove","success":true})");
  EXPECT_EQ(calls[1].Id(), "presets");
  EXPECT_EQ(Plugin().GetParam(0)->Value(), 20.0);
  // 20 steps are (20 - 2) / 30 = 0.6. The call is searched for because other values may be sent
  // along with it.
  bool stepsSent = false;
  for (const PageCall& value : Values(calls))
    stepsSent = stepsSent || value.mText == "SPVFD(0, 0.600000)";
  EXPECT_TRUE(stepsSent) << "the loaded value reaches the page on the same tick";
  EXPECT_EQ(calls.back().Id(), "sequencer");

  // A file that does not exist still gets its answer, so the page is not left waiting.
  mSession.Request(10, "Missing");
  mSession.Tick();
  calls = WithId(mSession.TakeCalls(), "preset-operation");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mBytes, R"({"action":"load","id":"preset-operation","name":"Missing","success":false})");
}

TEST_F(UiPump, ASaveUnderANameThatIsNotUtf8IsAnsweredAndWritesNothing)
{
  // A lone E9 byte opens a UTF-8 sequence that does not follow, so the name is invalid.
  mSession.Request(11, "Caf\xE9");
  mSession.Tick();
  const std::vector<PageCall> calls = mSession.TakeCalls();
  const std::vector<PageCall> replies = WithId(calls, "preset-operation");
  ASSERT_EQ(replies.size(), 1u);
  // Compared as parsed JSON, so it does not matter whether the replacement character is sent
  // escaped or as bytes.
  EXPECT_EQ(replies[0].mJson, nlohmann::json::parse(
                                R"({"action":"save","id":"preset-operation","name":"Caf\uFFFD","success":false})"));
  EXPECT_EQ(calls.back().Id(), "sequencer");
  // The folder itself has to exist, since is_empty throws for a missing path.
  EXPECT_TRUE(std::filesystem::is_empty(test::Native(mHome.ProductFolder() + "/Presets")));
}

TEST_F(UiPump, AReplyToAnOverLongNameStaysWithinThePageCallLimit)
{
  // Too long in three ways: 900000 invalid bytes, 302 valid ones, and 258 whose last character
  // straddles byte 256.
  for (const std::string& name : {std::string(900000, '\xE9'), std::string(300, 'a') + "\xC3\xA9", std::string(255, 'a') + "\xE2\x82\xAC"})
  {
    mSession.Request(11, name);
    mSession.Tick();
    const std::vector<PageCall> replies = WithId(mSession.TakeCalls(), "preset-operation");
    ASSERT_EQ(replies.size(), 1u);
    const std::string sent = replies[0].mJson["name"];
    EXPECT_EQ(replies[0].mJson["success"], false);
    // Up to 256 bytes of the name are kept, and each invalid one can grow into a replacement
    // character of three bytes, hence 768.
    EXPECT_LE(sent.size(), 256u * 3);
    EXPECT_EQ(sent.find('\xE9'), std::string::npos);
  }
  // A valid name is cut before a whole character.
  mSession.Request(11, std::string(255, 'a') + "\xE2\x82\xAC");
  mSession.Tick();
  // The three-byte character starts at byte 255 and would end at 258, past the 256 kept, so it is
  // left out whole.
  EXPECT_EQ(WithId(mSession.TakeCalls(), "preset-operation")[0].mJson["name"], std::string(255, 'a'));
}

TEST_F(UiPump, AReadyRequestSendsTheStartUpDataAgainInOrder)
{
  mSession.Request(8, "ready");
  // Changed after the request but before the tick. The table is built on the tick and already
  // contains 77, so no separate value call may follow.
  Plugin().GetParam(LaneParam(1, kLaneMsgNum))->Set(77);
  mSession.Tick();
  EXPECT_EQ(Ids(mSession.TakeCalls()), (std::vector<std::string>{"info", "params", "midi-learn", "presets", "sequencer"}))
    << "the changed value went out in the table";
  // With a lane armed the learn status is due in any case, and must still be sent once, in its
  // usual place.
  Plugin().ArmMidiLearn(0);
  mSession.Request(8, "ready");
  mSession.Tick();
  EXPECT_EQ(Ids(mSession.TakeCalls()), (std::vector<std::string>{"info", "params", "midi-learn", "presets", "sequencer"}));
}

TEST_F(UiPump, PreferencesAreWrittenOncePerChange)
{
  const std::string file = mHome.ProductFolder() + "/preferences.json";
  mSession.Request(999, R"({"dark":0})");
  mSession.Tick();
  ASSERT_TRUE(std::filesystem::exists(test::Native(file)));
  // With the file removed, any further write would show by bringing it back.
  std::filesystem::remove(test::Native(file));
  mSession.Tick(2);
  EXPECT_FALSE(std::filesystem::exists(test::Native(file)));
  // Closing the editor must not write either, as nothing has changed since the last write.
  mSession.CloseEditor();
  EXPECT_FALSE(std::filesystem::exists(test::Native(file)));
}

} // namespace
