// The script calls the plug-in makes in the page: their exact text, the
// base64 and size rules, the length limit and the parameter snapshot.

#include "framework/core/param_description_json.h"
#include "tests/bridge/test_delegate.h"
#include "tests/support/editor_session.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

class PageCalls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mWebView = mEditor.OpenAndLoad();
    // Opening already sends the page a parameter snapshot; it is dropped here so that each test
    // counts only the calls it causes.
    mWebView->mScripts.clear();
  }

  std::vector<std::string>& Scripts() { return mWebView->mScripts; }

  TestDelegate mEditor;
  std::shared_ptr<RecordingWebView> mWebView;
};

TEST_F(PageCalls, EachCallHasItsExactText)
{
  // The size in a call is the length of the base64 text plus one: three bytes give four characters
  // and a size of 5, four bytes give eight characters with padding and a size of 9, no bytes give
  // 1. A negative size counts as no bytes.
  const uint8_t four[] = {'a', 'b', 'c', 'd'};
  const uint8_t three[] = {0, 0xFF, 0x10};
  MidiMessage noteOn;
  noteOn.mStatus = 0x90;
  noteOn.mData1 = 60;
  noteOn.mData2 = 127;
  // Parameter 0 runs from 2 to 32 in whole steps, so 16 becomes (16 - 2) / 30 = 0.466667. A plain
  // value is held to the range, 40 to 32, and rounded to a step, 16.5 to 17, which gives 15 / 30;
  // unrounded it would be 0.483333. A value sent as normalised skips all this, even 1.5.
  struct Case
  {
    const char* mWhat;
    // Held back as a function so that each call runs after the scripts are cleared. The lambdas
    // capture by reference, so the arrays and noteOn must outlive the table.
    std::function<void()> mCall;
    const char* mText;
  };
  const Case cases[] = {
    {"plain value on a step", [&] { mEditor.PostParameterValue(0, 16, false); }, "SPVFD(0, 0.466667)"},
    {"plain value above the range", [&] { mEditor.PostParameterValue(0, 40, false); }, "SPVFD(0, 1.000000)"},
    {"plain value between steps", [&] { mEditor.PostParameterValue(0, 16.5, false); }, "SPVFD(0, 0.500000)"},
    {"normalised value unchanged", [&] { mEditor.PostParameterValue(0, 1.5, true); }, "SPVFD(0, 1.500000)"},
    {"control value", [&] { mEditor.PostControlValue(7, 0.25); }, "SCVFD(7, 0.250000)"},
    {"no bytes", [&] { mEditor.PostArbitraryMessage(-1, 0, nullptr); }, "SAMFD(-1, 1, \"\")"},
    {"three bytes", [&] { mEditor.PostArbitraryMessage(-1, 3, three); }, "SAMFD(-1, 5, \"AP8Q\")"},
    {"four bytes", [&] { mEditor.PostArbitraryMessage(-1, 4, four); }, "SAMFD(-1, 9, \"YWJjZA==\")"},
    {"negative size", [&] { mEditor.PostArbitraryMessage(8, -4, four); }, "SAMFD(8, 1, \"\")"},
    {"control message", [&] { mEditor.PostControlMessage(3, 5, 4, four); }, "SCMFD(3, 5, 9, \"YWJjZA==\")"},
    {"midi", [&] { mEditor.PostMidiMessage(noteOn); }, "SMMFD(144, 60, 127)"},
  };
  for (const Case& c : cases)
  {
    Scripts().clear();
    c.mCall();
    ASSERT_EQ(Scripts().size(), 1u) << c.mWhat;
    EXPECT_EQ(Scripts()[0], c.mText) << c.mWhat;
    EXPECT_NE(DecodePageCall(Scripts()[0]).mKind, PageCall::kInvalid) << c.mWhat;
  }
}

TEST_F(PageCalls, SysexNeverReachesThePage)
{
  const uint8_t sysex[] = {0xF0, 0x7E, 0xF7};
  mEditor.PostSysexMessage(sysex, 3);
  EXPECT_TRUE(Scripts().empty());
}

TEST_F(PageCalls, JsonMessagesAreCompactSortedAndRepairInvalidUtf8)
{
  // The lone 0xE9 is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD; nlohmann's
  // strict dump would throw there instead. The value of b is held as a double and so keeps its
  // ".0".
  mEditor.PostJsonMessage({{"id", "x"}, {"b", 16.0}, {"a", "Caf\xC3\xA9"}, {"bad", "Caf\xE9"}});
  ASSERT_EQ(Scripts().size(), 1u);
  const PageCall call = DecodePageCall(Scripts()[0]);
  ASSERT_EQ(call.mKind, PageCall::kArbitrary);
  EXPECT_EQ(call.mTag, -1);
  EXPECT_EQ(call.mBytes, "{\"a\":\"Caf\xC3\xA9\",\"b\":16.0,\"bad\":\"Caf\xEF\xBF\xBD\",\"id\":\"x\"}");
}

TEST_F(PageCalls, ACallOverTheLimitIsDroppedWholeNeverCut)
{
  mEditor.mMaxJSStringLength = 64;
  // 57 characters: 15 before the data, 40 of data and 2 after. The JSON message below has 100
  // characters of text even before base64, far beyond 64. The limit itself still passes: 64 go
  // out, 65 do not.
  const std::string fits = "SAMFD(-1, 41, \"" + std::string(40, 'A') + "\")";
  ASSERT_LE(fits.size(), 64u);
  mEditor.SendPageCall(fits);
  mEditor.PostJsonMessage({{"id", "long"}, {"text", std::string(100, 'x')}});
  mEditor.SendPageCall(std::string(64, 'x'));
  mEditor.SendPageCall(std::string(65, 'x'));
  const std::vector<std::string> expected = {fits, std::string(64, 'x')};
  EXPECT_EQ(Scripts(), expected);
}

TEST_F(PageCalls, TheDefaultLimitLetsAMebibyteThroughAndNoMore)
{
  mEditor.SendPageCall(std::string(1048576, 'x'));
  mEditor.SendPageCall(std::string(1048577, 'x'));
  ASSERT_EQ(Scripts().size(), 1u);
  EXPECT_EQ(Scripts()[0].size(), 1048576u);
}

TEST(ParameterSnapshot, EachEntryIsTheFrameworksDescriptionReadBack)
{
  TestDelegate editor;
  EXPECT_EQ(ParamDescriptionJson(0, *editor.GetParam(0)),
            "{\"id\":0, \"name\":\"Steps 0\", \"type\":\"int\", \"min\":2.000000, \"max\":32.000000, "
            "\"default\":16.000000, \"step\":1.000000, \"rate\":\"control\",\"displayType\":0,\"label\":\"\"}");

  // The snapshot holds the same description parsed and written again, so the keys are sorted, the
  // spaces gone and 2.000000 has become 2.0.
  const auto webView = editor.OpenAndLoad();
  std::vector<PageCall> calls = editor.Calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].Id(), "params");
  const nlohmann::json& params = calls[0].mJson["params"];
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0].dump(), "{\"default\":16.0,\"displayType\":0,\"id\":0,\"label\":\"\",\"max\":32.0,\"min\":2.0,"
                              "\"name\":\"Steps 0\",\"rate\":\"control\",\"step\":1.0,\"type\":\"int\"}");
  EXPECT_EQ(params[1]["label"], "dB");
  EXPECT_EQ(params[1]["type"], "float");
  EXPECT_EQ(params[1]["step"], 0.001);
}

TEST(ParameterSnapshot, ThePluginsSnapshotDescribesAll354ParametersBeforeTheEditorOpens)
{
  // Declared before the session, so it is in place while the session is built and is destroyed
  // after it.
  ScopedDataHome home;
  EditorSession session;
  session.OpenAndLoad();
  const std::vector<PageCall> calls = session.TakeCalls();
  ASSERT_FALSE(calls.empty());
  ASSERT_EQ(calls[0].Id(), "params");
  const nlohmann::json& params = calls[0].mJson["params"];
  ASSERT_EQ(params.size(), 354u);
  for (size_t i = 0; i < params.size(); ++i)
  {
    // The place in the array is also the parameter's ID, so a skipped or reordered entry fails
    // here.
    EXPECT_EQ(params[i]["id"], i);
    EXPECT_EQ(params[i]["rate"], "control");
    EXPECT_TRUE(params[i].contains("type") && params[i].contains("label")) << i;
  }
  EXPECT_EQ(params[352]["name"], "Link group");
  for (const PageCall& call : calls)
    EXPECT_NE(call.mKind, PageCall::kInvalid) << Describe(call);
}

} // namespace
