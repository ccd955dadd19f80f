// The space bar reaches the host: from the page's key scripts and from the
// VST 3 view's key events, as a posted key-down and key-up to the host's
// top-level window. Every other key stays with the editor.

#include "interfaces/vst3/plug_view.h"
#include "tests/bridge/test_delegate.h"

#include <gtest/gtest.h>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

// Laid out as the lParam of a Windows key message: the repeat count 1 in the low word and the scan
// code from bit 16 up.
constexpr int64_t kDownData = int64_t{kSpaceScanCode} << 16 | 1;
// A key-up also sets bits 30 and 31, for a key that was down and is now released. The literal is
// unsigned, so widening it to int64_t keeps the value positive.
constexpr int64_t kUpData = int64_t{kSpaceScanCode} << 16 | 0xC0000001;
// A made-up address; the tests only compare it.
void* const kTopWindow = reinterpret_cast<void*>(0x70F);

class KeyHandOver : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mWebView = mEditor.OpenAndLoad();
    mEditor.mPlatform.mRootOwners[TestDelegate::ParentWindow()] = kTopWindow;
  }

  const std::vector<RecordingPlatformServices::PostedKey>& Posted() const { return mEditor.mPlatform.mPostedKeys; }

  // Control is set in each message, so the space tests also show that this modifier does not stop
  // the hand-over. The text goes in unescaped: a quote or backslash in it would break the JSON.
  std::string KeyMessage(int keyCode, const char* text, bool up)
  {
    return std::string("{\"msg\":\"SKPFUI\",\"keyCode\":") + std::to_string(keyCode) + ",\"utf8\":\"" + text +
           "\",\"S\":false,\"C\":true,\"A\":false,\"isUp\":" + (up ? "true" : "false") + "}";
  }

  TestDelegate mEditor;
  std::shared_ptr<RecordingWebView> mWebView;
};

TEST_F(KeyHandOver, SpaceFromThePageIsPostedToTheTopLevelWindowAsDownThenUp)
{
  mWebView->FireWebMessage(KeyMessage(32, " ", false));
  mWebView->FireWebMessage(KeyMessage(32, " ", true));
  ASSERT_EQ(Posted().size(), 2u);
  EXPECT_EQ(Posted()[0].mWindow, kTopWindow);
  EXPECT_EQ(Posted()[0].mMessage, 0x0100u);
  EXPECT_EQ(Posted()[0].mWParam, 0x20u);
  EXPECT_EQ(Posted()[0].mLParam, kDownData);
  EXPECT_EQ(Posted()[1].mWindow, kTopWindow);
  EXPECT_EQ(Posted()[1].mMessage, 0x0101u);
  EXPECT_EQ(Posted()[1].mLParam, kUpData);
}

TEST_F(KeyHandOver, WithoutARootOwnerTheParentWindowGetsTheKey)
{
  mEditor.mPlatform.mRootOwners.clear();
  mWebView->FireWebMessage(KeyMessage(32, " ", false));
  ASSERT_EQ(Posted().size(), 1u);
  EXPECT_EQ(Posted()[0].mWindow, TestDelegate::ParentWindow());
}

TEST_F(KeyHandOver, OtherKeysStayWithTheEditor)
{
  // 288 is 256 + 32, so it would pass for the space bar if the code were cut to eight bits, and
  // its text is a space too; neither may be enough. Code 96 is the keypad's 0, which becomes 48.
  struct Case
  {
    int mKeyCode;
    const char* mText;
  };
  // The numeric keypad's digits and names longer than four bytes change nothing.
  for (const Case c : {Case{65, "a"}, Case{37, "ArrowLeft"}, Case{96, "0"}, Case{13, "Enter"}, Case{0, ""},
                       Case{-5, "x"}, Case{288, " "}})
  {
    mWebView->FireWebMessage(KeyMessage(c.mKeyCode, c.mText, false));
    mWebView->FireWebMessage(KeyMessage(c.mKeyCode, c.mText, true));
  }
  EXPECT_TRUE(Posted().empty());
}

TEST_F(KeyHandOver, TheKeyHooksAnswerAsTheHostExpects)
{
  const EditorKeyEvent space = MakeEditorKeyEvent(32, " ", false, false, false);
  const EditorKeyEvent a = MakeEditorKeyEvent(65, "a", false, false, false);
  EXPECT_TRUE(mEditor.HandleKeyDown(space));
  EXPECT_FALSE(mEditor.HandleKeyDown(a));
  EXPECT_TRUE(mEditor.HandleKeyUp(space));
  EXPECT_TRUE(mEditor.HandleKeyUp(a)); // every key-up counts as handled
  // Both are the space's; handling the key-up of A posted nothing.
  EXPECT_EQ(Posted().size(), 2u);

  // Without a window nothing is posted; a key-down is then not handled.
  TestDelegate unopened;
  EXPECT_FALSE(unopened.HandleKeyDown(space));
  EXPECT_TRUE(unopened.HandleKeyUp(space));
  EXPECT_TRUE(unopened.mPlatform.mPostedKeys.empty());
}

TEST_F(KeyHandOver, KeyTextIsCutToFourBytes)
{
  // The nine bytes of ArrowLeft keep their first four, with a terminating zero after them, which
  // EXPECT_STREQ relies on. The flags come in the order shift, control, alt.
  const EditorKeyEvent key = MakeEditorKeyEvent(37, "ArrowLeft", true, false, true);
  EXPECT_STREQ(key.mText, "Arro");
  EXPECT_TRUE(key.mShift && key.mAlt && !key.mControl);
}

TEST_F(KeyHandOver, TheViewsKeyEventsFollowTheHost)
{
  // The two kinds of host differ only in the key-up of a key other than space: REAPER gets
  // kResultFalse, the others kResultTrue. Space is posted twice in both, also when it comes as a
  // character with key code 0.
  struct Case
  {
    const char* mWhat;
    bool mReaper;
    char16_t mCharacter;
    int16_t mKeyCode;
    int32_t mDown;
    int32_t mUp;
    size_t mPosted;
  };
  const Case cases[] = {
    {"REAPER, space", true, u' ', vst3::kVirtualKeySpace, vst3::kResultTrue, vst3::kResultTrue, 2},
    {"REAPER, A", true, u'a', 0, vst3::kResultFalse, vst3::kResultFalse, 0},
    {"REAPER, escape", true, 0, 6, vst3::kResultFalse, vst3::kResultFalse, 0},
    {"other host, space", false, u' ', vst3::kVirtualKeySpace, vst3::kResultTrue, vst3::kResultTrue, 2},
    {"other host, space as a character", false, u' ', 0, vst3::kResultTrue, vst3::kResultTrue, 2},
    {"other host, A", false, u'a', 0, vst3::kResultFalse, vst3::kResultTrue, 0},
    {"other host, left arrow", false, 0, 11, vst3::kResultFalse, vst3::kResultTrue, 0},
  };
  for (const Case& c : cases)
  {
    // One editor serves all the cases, so the keys of the last one must go before the next is
    // counted.
    mEditor.mPlatform.mPostedKeys.clear();
    mEditor.mReaper = c.mReaper;
    EXPECT_EQ(mEditor.ViewKeyDown(c.mCharacter, c.mKeyCode, vst3::kShiftKey), c.mDown) << c.mWhat;
    EXPECT_EQ(mEditor.ViewKeyUp(c.mCharacter, c.mKeyCode, vst3::kShiftKey), c.mUp) << c.mWhat;
    ASSERT_EQ(Posted().size(), c.mPosted) << c.mWhat;
    if (c.mPosted == 2)
    {
      EXPECT_EQ(Posted()[0].mMessage, 0x0100u) << c.mWhat;
      EXPECT_EQ(Posted()[0].mLParam, kDownData) << c.mWhat;
      EXPECT_EQ(Posted()[1].mMessage, 0x0101u) << c.mWhat;
      EXPECT_EQ(Posted()[1].mLParam, kUpData) << c.mWhat;
    }
  }
}

TEST(VstKeyTranslation, NamedKeysCharactersAndModifiers)
{
  // A letter's virtual key is its capital while the text keeps its case: q gives 'Q' and "q". The
  // two characters beyond ASCII get no virtual key but keep their UTF-8 text; one char16_t takes
  // at most three bytes of it, within the four a key holds. The command key arrives as Control.
  struct Case
  {
    char16_t mCharacter;
    int16_t mKeyCode;
    int16_t mModifiers;
    int32_t mVirtualKey;
    const char* mText;
    bool mShift, mControl, mAlt;
  };
  const Case cases[] = {
    {u' ', 7, 0, 32, " ", false, false, false},
    {0, 7, vst3::kCommandKey, 32, "", false, true, false},
    {u'q', 0, vst3::kShiftKey | vst3::kAlternateKey, 'Q', "q", true, false, true},
    {u'7', 0, 0, '7', "7", false, false, false},
    {0, 11, 0, 37, "", false, false, false},  // left
    {0, 40, 0, 112, "", false, false, false}, // F1
    {u'\u00E9', 0, 0, 0, "\xC3\xA9", false, false, false},
    {u'\u20AC', 0, 0, 0, "\xE2\x82\xAC", false, false, false},
    {0, 77, 0, 0, "", false, false, false}, // no Windows code
  };
  for (const Case& c : cases)
  {
    const EditorKeyEvent key = EditorKeyFromVst3(c.mCharacter, c.mKeyCode, c.mModifiers);
    EXPECT_EQ(key.mVirtualKey, c.mVirtualKey) << c.mKeyCode;
    EXPECT_STREQ(key.mText, c.mText) << c.mKeyCode;
    EXPECT_EQ(key.mShift, c.mShift);
    EXPECT_EQ(key.mControl, c.mControl);
    EXPECT_EQ(key.mAlt, c.mAlt);
  }
}

TEST(PageKeyCodes, OnlyKeysWindowsHasKeepTheirCode)
{
  // The code is cut to its integer part, so 32.7 gives 32, and the keypad's digits move down by 48
  // to the digit row: 96 to 48, 105 to 57. The range has to be checked while the value is still a
  // double, since converting 1e300 to int32_t is undefined.
  struct Case
  {
    double mPage;
    int32_t mVirtualKey;
  };
  for (const Case c : {Case{32, 32}, Case{32.7, 32}, Case{65, 65}, Case{8, 8}, Case{123, 123}, Case{96, 48},
                       Case{105, 57}, Case{7, 0}, Case{124, 0}, Case{10, 0}, Case{60, 0}, Case{-32, 0},
                       Case{1e300, 0}})
    EXPECT_EQ(VirtualKeyFromPageKeyCode(c.mPage), c.mVirtualKey) << c.mPage;
}

} // namespace
