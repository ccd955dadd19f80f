// The editor's requests: each tag well-formed and malformed, what each one
// changes, and the MIDI-learn arming behind them.

#include "tests/plugin/editor_session_support.h"

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

class EditorRequests : public OpenEditor
{
protected:
  // Hands the handler the string's exact size, so zero bytes inside a request count as data and do
  // not end it.
  bool Send(int tag, const std::string& data) { return Plugin().HandleEditorRequest(tag, -1, static_cast<int>(data.size()), data.data()); }
  // The shift binds tighter than the mask, so this yields the lane's own bit, 0 or 1.
  int NoteMode(int lane) { return static_cast<int>(Plugin().mNoteModeMask.load() >> lane & 1u); }
};

TEST_F(EditorRequests, MidiLearnArmingAndCancelling)
{
  struct Case
  {
    const char* mData;
    bool mResult;
    int32_t mRequest; // mLearnRequest afterwards
    uint32_t mState;  // low half of the word afterwards
  };
  // The low half of the learn word is the armed lane plus one, with 0 for idle: lane 3 gives 4,
  // lane 15 gives 16, and the cancelling lane -1 gives 0. Lanes must be integers from -1 to 15,
  // requests integers from 1 to 2147483647. The refused rows repeat 2147483647 and 16 because they
  // must leave the last accepted state alone.
  const Case cases[] = {
    {R"({"lane":3,"request":7})", true, 7, 4},
    {R"({"lane":-1,"request":8})", true, 8, 0},
    {R"({"lane":15,"request":2147483647})", true, 2147483647, 16},
    {R"({"lane":16,"request":1})", false, 2147483647, 16},
    {R"({"lane":-2,"request":1})", false, 2147483647, 16},
    {R"({"lane":0,"request":0})", false, 2147483647, 16},
    {R"({"lane":0,"request":2147483648})", false, 2147483647, 16},
    {R"({"lane":1.0,"request":1})", false, 2147483647, 16},
    {R"({"lane":0})", false, 2147483647, 16},
    {R"({"lane":"0","request":1})", false, 2147483647, 16},
    {R"([0,1])", false, 2147483647, 16},
    {R"({"lane":0,"request":1e300})", false, 2147483647, 16},
    {"{\"lane\":0,\"request\":5}\0garbage", true, 5, 1},
  };
  for (const Case& c : cases)
  {
    const uint64_t before = Plugin().mMidiLearn.load();
    EXPECT_EQ(Send(14, std::string(c.mData, std::char_traits<char>::length(c.mData))), c.mResult) << c.mData;
    EXPECT_EQ(Plugin().mLearnRequest, c.mRequest) << c.mData;
    EXPECT_EQ(static_cast<uint32_t>(Plugin().mMidiLearn.load()), c.mState) << c.mData;
    if (!c.mResult)
    {
      // Compares the whole word, so a refused request may not advance the generation in the high
      // half either.
      EXPECT_EQ(Plugin().mMidiLearn.load(), before) << c.mData;
    }
  }
}

// The request is well-formed and so accepted, but lane 3 is not in note mode and the learn word
// ends idle. The new generation in the high half sets it apart from the idle state before, and the
// page gets its answer to request 7.
TEST_F(EditorRequests, ArmingALaneOutsideNoteModeEndsIdleWithANewGeneration)
{
  mSession.Host().SetParameterPlain(mSession.Host().FindParameter("Mode 3"), 3); // Chord
  mSession.Host().ProcessBlock();
  ASSERT_EQ(NoteMode(3), 0);
  const uint64_t before = Plugin().mMidiLearn.load();
  EXPECT_TRUE(Send(14, R"({"lane":3,"request":7})"));
  const uint64_t after = Plugin().mMidiLearn.load();
  EXPECT_EQ(static_cast<uint32_t>(after), 0u);
  EXPECT_NE(after >> 32, before >> 32);
  mSession.Tick();
  const std::vector<PageCall> status = WithId(mSession.TakeCalls(), "midi-learn");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].mBytes, R"({"id":"midi-learn","lane":-1,"note":-1,"request":7,"status":"idle"})");
}

// Both words have the low half 6 for lane 5. Only the generation differs, and it is what makes the
// second arm visible to the tick as a change.
TEST_F(EditorRequests, EachArmIsReportedEvenForTheSameLane)
{
  EXPECT_TRUE(Send(14, R"({"lane":5,"request":1})"));
  const uint64_t first = Plugin().mMidiLearn.load();
  mSession.Tick();
  EXPECT_TRUE(Send(14, R"({"lane":5,"request":2})"));
  EXPECT_NE(Plugin().mMidiLearn.load(), first);
  mSession.Tick();
  const std::vector<PageCall> status = WithId(mSession.TakeCalls(), "midi-learn");
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(status[0].mBytes, R"({"id":"midi-learn","lane":5,"note":-1,"request":1,"status":"armed"})");
  EXPECT_EQ(status[1].mBytes, R"({"id":"midi-learn","lane":5,"note":-1,"request":2,"status":"armed"})");
}

TEST_F(EditorRequests, Preferences)
{
  struct Case
  {
    const char* mData;
    bool mResult;
    int mDark;
    bool mTooltips;
  };
  // A request is stricter and looser than the file: "2" as a string is taken, but "02" and 2.0 are
  // not, and a theme must be present. Tooltips may be left out and then keep their value. One bad
  // field refuses the whole request: with "tooltips":"no" the theme stays 0 although 1 was valid.
  const Case cases[] = {
    {R"({"dark":"2","tooltips":false})", true, 2, false},
    {R"({"dark":1})", true, 1, false},
    {R"({"dark":0,"tooltips":true})", true, 0, true},
    {R"({"dark":3})", false, 0, true},
    {R"({"dark":-1})", false, 0, true},
    {R"({"dark":"02"})", false, 0, true},
    {R"({"dark":2.0})", false, 0, true},
    {R"({"dark":1,"tooltips":"no"})", false, 0, true},
    {R"({"tooltips":true})", false, 0, true},
    {R"({"dark":18446744073709551615})", false, 0, true},
    {R"("dark")", false, 0, true},
    {"", false, 0, true},
  };
  for (const Case& c : cases)
  {
    // Cleared for each case, so the flag afterwards shows whether this request alone asked for a
    // write.
    Plugin().mPrefsDirty.exchange(false);
    EXPECT_EQ(Send(999, c.mData), c.mResult) << c.mData;
    EXPECT_EQ(Plugin().mDark.load(), c.mDark) << c.mData;
    EXPECT_EQ(Plugin().mTooltips.load(), c.mTooltips) << c.mData;
    EXPECT_EQ(Plugin().mPrefsDirty.load(), c.mResult) << c.mData;
  }
  // Preferences need no open editor.
  mSession.CloseEditor();
  EXPECT_TRUE(Send(999, R"({"dark":1})"));
}

TEST_F(EditorRequests, ResizeChecksTheCssSize)
{
  struct Case
  {
    const char* mData;
    bool mResult;
    int mWidth;
    int mHeight;
  };
  // A well-formed request with a size out of range returns true but leaves the size as it was, as
  // 479 wide and 1969 high show. False is kept for malformed data: a string, a missing key, an
  // array, or a number too large such as 2^32. Fractions are cut, so 800.9 becomes 800.
  const Case cases[] = {
    {R"({"width":1000,"height":700})", true, 1000, 700},
    {R"({"width":800.9,"height":656})", true, 800, 656},
    {R"({"width":479,"height":656})", true, 800, 656},
    {R"({"width":800,"height":1969})", true, 800, 656},
    {R"({"width":2400,"height":1968})", true, 2400, 1968},
    {R"({"width":"800","height":656})", false, 2400, 1968},
    {R"({"width":1e300,"height":656})", false, 2400, 1968},
    {R"({"width":4294967296,"height":656})", false, 2400, 1968},
    {R"({"height":656})", false, 2400, 1968},
    {R"([800,656])", false, 2400, 1968},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(Send(13, c.mData), c.mResult) << c.mData;
    EXPECT_EQ(Plugin().GetEditorWidth(), c.mWidth) << c.mData;
    EXPECT_EQ(Plugin().GetEditorHeight(), c.mHeight) << c.mData;
    EXPECT_EQ(mSession.WebView()->mBounds.mRight, c.mWidth) << c.mData;
  }
}

// Tag 10 is held as operation 1 and tag 11 as operation 2, and the next tick frees the slot. Until
// then a second request is refused and the first name stays. Zero bytes at the end are stripped:
// six bytes become "Drums", while two zero bytes leave an empty name, which is refused.
TEST_F(EditorRequests, PresetRequestsQueueOneOperation)
{
  EXPECT_TRUE(Send(10, std::string("Drums\0", 6)));
  EXPECT_EQ(Plugin().mPendingPresetOp.load(), 1);
  EXPECT_EQ(Plugin().mPendingPresetName, "Drums");
  EXPECT_FALSE(Send(11, "Other")); // one at a time
  EXPECT_EQ(Plugin().mPendingPresetName, "Drums");
  mSession.Tick();
  EXPECT_TRUE(Send(11, "Drums"));
  EXPECT_EQ(Plugin().mPendingPresetOp.load(), 2);
  EXPECT_EQ(Plugin().mPendingPresetName, "Drums");
  mSession.Tick();
  EXPECT_FALSE(Send(10, std::string("\0\0", 2))); // empty name
  EXPECT_FALSE(Plugin().HandleEditorRequest(10, 0, 0, "x"));
  EXPECT_FALSE(Plugin().HandleEditorRequest(11, 0, 5, nullptr));
  EXPECT_EQ(Plugin().mPendingPresetOp.load(), 0);
}

TEST_F(EditorRequests, APresetNameHoldingAZeroByteIsRefusedNotSavedOverTheShorterName)
{
  ASSERT_TRUE(Send(11, "Drums"));
  mSession.Tick();
  // Changed after the first save, so a save that wrongly landed on "Drums" would bring back 20 at
  // the end instead of 16.
  mSession.Host().SetParameterPlain(mSession.Host().FindParameter("Steps 0"), 20);
  mSession.Host().ProcessBlock();
  mSession.DropCalls();

  for (const std::string& name : {std::string("Drums\0Loop", 10), std::string("\0Drums", 6)})
  {
    // The request itself is accepted and queued; the refusal comes from the tick, as a reply with
    // success false.
    ASSERT_TRUE(Send(11, name));
    mSession.Tick();
    const std::vector<PageCall> replies = WithId(mSession.TakeCalls(), "preset-operation");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].mJson["success"], false) << replies[0].mBytes;
  }
  EXPECT_EQ(Plugin().ListPresets(), std::vector<std::string>{"Drums"});
  std::string drums = "Drums";
  ASSERT_TRUE(Plugin().LoadPreset(drums));
  EXPECT_EQ(Plugin().GetParam(0)->Value(), 16.0) << "the preset saved first is untouched";
}

// The generation counter is unsigned and wraps, as the word's high half does.
TEST_F(EditorRequests, TheLearnGenerationWrapsAfterTwoToTheThirtyTwoArmsAndCancels)
{
  Plugin().mLearnGeneration.store(0x7FFFFFFFu);
  EXPECT_TRUE(Send(14, R"({"lane":2,"request":1})"));
  // The next generation after 0x7FFFFFFF sets the top bit, where a signed counter would overflow.
  // The low half is 3 for lane 2.
  EXPECT_EQ(Plugin().mMidiLearn.load(), (uint64_t{0x80000000u} << 32) | 3);
  Plugin().mLearnGeneration.store(0xFFFFFFFFu);
  EXPECT_TRUE(Send(14, R"({"lane":-1,"request":2})"));
  // The generation wraps from 0xFFFFFFFF to 0 and the cancel puts 0 in the low half, so the whole
  // word is 0. The next arm continues with generation 1.
  EXPECT_EQ(Plugin().mMidiLearn.load(), 0u);
  EXPECT_TRUE(Send(14, R"({"lane":4,"request":3})"));
  EXPECT_EQ(Plugin().mMidiLearn.load(), (uint64_t{1} << 32) | 5);
}

TEST_F(EditorRequests, RequestsThatNeedALivePageAreRefusedWhileClosed)
{
  mSession.CloseEditor();
  EXPECT_FALSE(Send(10, "Drums"));
  EXPECT_FALSE(Send(11, "Drums"));
  EXPECT_FALSE(Send(12, "refresh"));
  EXPECT_FALSE(Send(14, R"({"lane":3,"request":7})"));
  // The refusals leave no trace: nothing is queued and no preset list is due that could reach a
  // page opened later.
  EXPECT_EQ(Plugin().mPendingPresetOp.load(), 0);
  EXPECT_FALSE(Plugin().mPresetsDirty.load());
  // "ready" is taken whenever it comes.
  EXPECT_TRUE(Send(8, "ready"));
  // Readiness only raises these two flags; no tick has run yet, so both are still set.
  EXPECT_TRUE(Plugin().mResendEditorInit.load());
  EXPECT_TRUE(Plugin().mPresetsDirty.load());
}

TEST_F(EditorRequests, OtherTagsAndTheTransportAreRefused)
{
  EXPECT_FALSE(Send(9, R"({"action":"play"})"));
  EXPECT_FALSE(Send(9, "not json"));
  EXPECT_FALSE(Send(7, "x"));
  EXPECT_FALSE(Send(-1, "x"));
  EXPECT_TRUE(Send(12, "refresh"));
  EXPECT_TRUE(Plugin().mPresetsDirty.load());
  // Eight bytes are the size of a pointer on a 64-bit build. The message is refused when it comes
  // as an editor request, and the component handler stays null.
  EXPECT_FALSE(Plugin().HandleEditorRequest(kMsgHostContext, 0, 8, "12345678"));
  EXPECT_EQ(Plugin().HostComponentHandler(), nullptr);
}

} // namespace
