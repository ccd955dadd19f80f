// Messages from the page: each kind well-formed and malformed, the host
// context the page must never reach, the host's parameter menu, readiness,
// and where the web view may navigate.

#include "tests/bridge/fake_vst3_host.h"
#include "tests/bridge/test_delegate.h"
#include "tests/support/editor_session.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

class PageMessages : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mWebView = mEditor.OpenAndLoad();
    // The tests measure from the loaded state: requests start empty, and the openings so far are
    // noted as the baseline.
    mEditor.mRequests.clear();
    mOpenedBefore = mEditor.mOpened;
  }

  void Send(const std::string& json) { mWebView->FireWebMessage(json); }

  // Nothing reached the plug-in, the host or the page, and the readiness
  // state is as it was.
  void ExpectNothingHappened(const std::string& what)
  {
    // The records are not emptied between messages, so one that leaks through also fails the
    // checks for those after it. The handler is expected to be null because the fixture hands over
    // no host context.
    EXPECT_TRUE(mEditor.mEdits.empty()) << what;
    EXPECT_TRUE(mEditor.mRequests.empty()) << what;
    EXPECT_TRUE(mEditor.mMidi.empty()) << what;
    EXPECT_TRUE(mEditor.mMenus.empty()) << what;
    EXPECT_TRUE(mEditor.mPlatform.mPostedKeys.empty()) << what;
    EXPECT_EQ(mEditor.mOpened, mOpenedBefore) << what;
    EXPECT_EQ(mEditor.DocumentId(), "") << what;
    EXPECT_TRUE(mEditor.ContentLoaded() && mEditor.UIOpened()) << what;
    EXPECT_EQ(mEditor.HostComponentHandler(), nullptr) << what;
  }

  TestDelegate mEditor;
  std::shared_ptr<RecordingWebView> mWebView;
  int mOpenedBefore = 0;
};

TEST_F(PageMessages, EditsReachTheFrameworkWithTheirIndex)
{
  Send(R"({"msg":"BPCFUI","paramIdx":1})");
  Send(R"({"msg":"SPVFUI","paramIdx":1.9,"value":0.25,"extra":[1,2]})");
  Send(R"({"msg":"EPCFUI","paramIdx":1})");
  ASSERT_EQ(mEditor.mEdits.size(), 3u);
  EXPECT_EQ(mEditor.mEdits[0].mKind, 'b');
  EXPECT_EQ(mEditor.mEdits[1].mKind, 's');
  EXPECT_EQ(mEditor.mEdits[1].mIndex, 1); // cut to its integer part
  EXPECT_EQ(mEditor.mEdits[1].mValue, 0.25);
  EXPECT_EQ(mEditor.mEdits[2].mKind, 'e');
}

TEST_F(PageMessages, RequestsArriveDecodedWithThePaddingsZeroBytes)
{
  Send(R"({"msg":"SAMFUI","msgTag":10,"ctrlTag":5,"data":"SGVsbG8="})"); // 5 bytes, 8 characters
  Send(R"({"msg":"SAMFUI","msgTag":8,"ctrlTag":-1,"data":""})");
  Send(R"({"msg":"SAMFUI","msgTag":11,"ctrlTag":0,"data":"YWJj!!!!"})"); // stops at the first stranger
  ASSERT_EQ(mEditor.mRequests.size(), 3u);
  EXPECT_EQ(mEditor.mRequests[0].mTag, 10);
  EXPECT_EQ(mEditor.mRequests[0].mControlTag, 5);
  // The size follows from the characters, not the padding: 8 characters make 8 / 4 * 3 = 6 bytes,
  // so a zero follows the five letters. The length is spelled out because a plain literal would
  // end the string at that zero. The third request is 6 bytes by the same count, though only three
  // are decoded.
  EXPECT_EQ(mEditor.mRequests[0].mBytes, std::string("Hello\0", 6));
  EXPECT_EQ(mEditor.mRequests[1].mSize, 0);
  EXPECT_EQ(mEditor.mRequests[2].mBytes, std::string("abc\0\0\0", 6));
}

// The status is cut to eight bits; a data byte must be one, from 0 to 127.
TEST_F(PageMessages, MidiFromThePageIsQueuedWithSevenBitDataBytes)
{
  Send(R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":100})");
  // 400 is 256 + 144, so its low eight bits are 144 again. 127.9 is cut to 127 before the range is
  // judged; judged first, it would be too large.
  Send(R"({"msg":"SMMFUI","statusByte":400,"dataByte1":0,"dataByte2":127.9})");
  ASSERT_EQ(mEditor.mMidi.size(), 2u);
  EXPECT_EQ(mEditor.mMidi[0].mStatus, 144);
  EXPECT_EQ(mEditor.mMidi[0].mData1, 60);
  EXPECT_EQ(mEditor.mMidi[0].mData2, 100);
  EXPECT_EQ(mEditor.mMidi[0].mOffset, 0);
  EXPECT_EQ(mEditor.mMidi[1].mStatus, 400 & 0xFF);
  EXPECT_EQ(mEditor.mMidi[1].mData1, 0);
  EXPECT_EQ(mEditor.mMidi[1].mData2, 127);
  // Such bytes are refused, not masked: the low seven bits of 128 and 384 are zero, so masking
  // would turn them into a valid 0.
  for (const char* bytes : {R"("dataByte1":128,"dataByte2":1)", R"("dataByte1":1,"dataByte2":128)",
                            R"("dataByte1":255,"dataByte2":1)", R"("dataByte1":1,"dataByte2":-1)",
                            R"("dataByte1":-0.5e1,"dataByte2":1)", R"("dataByte1":1,"dataByte2":384)"})
    Send(std::string(R"({"msg":"SMMFUI","statusByte":144,)") + bytes + "}");
  EXPECT_EQ(mEditor.mMidi.size(), 2u) << "no data byte beyond seven bits is handed on";
}

TEST_F(PageMessages, ReadinessSendsTheSnapshotAgainAndANewDocumentStartsAfresh)
{
  const size_t before = mWebView->mScripts.size();
  Send(R"({"msg":"JSREADY"})");
  EXPECT_EQ(mEditor.mOpened, mOpenedBefore + 1);
  EXPECT_EQ(mEditor.DocumentId(), "");

  Send(R"({"msg":"JSREADY","documentId":"doc-A"})");
  // A second report from the same document is not filtered out: it counts as an opening and brings
  // a snapshot like the first.
  Send(R"({"msg":"JSREADY","documentId":"doc-A"})");
  EXPECT_EQ(mEditor.DocumentId(), "doc-A");
  EXPECT_EQ(mEditor.mOpened, mOpenedBefore + 3);
  EXPECT_EQ(mWebView->mScripts.size(), before + 3); // one snapshot each
  EXPECT_TRUE(mEditor.ContentLoaded() && mEditor.UIOpened());
}

TEST_F(PageMessages, MalformedMessagesChangeNothing)
{
  // An array, so that its size is known past the zero byte in the middle. sizeof counts the
  // literal's terminator, hence the - 1 below; built from a bare pointer, the string would end
  // after the message name.
  static const char kWithZeroByte[] = "{\"msg\":\"SPVFUI\"\0,\"paramIdx\":0,\"value\":0.5}";
  const std::string mebibyte(1 << 20, 'x');
  // Some of these would be valid if cut to 32 bits: 4294967296 is 2^32 and would become index 0,
  // and 4294967304 is 2^32 + 8 and would become the accepted tag 8. Index 2 is the first beyond
  // the editor's two parameters. The run of brackets nests a million deep, where a parser that
  // recurses without a limit would run out of stack.
  const std::string malformed[] = {
    "",
    "not json",
    "[1,2,3]",
    "\"SPVFUI\"",
    "{\"msg\":\"SPVFUI\",\"paramIdx\":0,} ",
    "{\"msg\":\"SPVFUI\",\"paramIdx\":0,\"value\":0.5} /* comment */",
    R"({"paramIdx":0,"value":0.5})",
    R"({"msg":"spvfui","paramIdx":0,"value":0.5})",
    R"({"msg":"SSMFUI","data":"AAAA"})",
    R"({"msg":"SPVFUI","paramIdx":0})",
    R"({"msg":"SPVFUI","paramIdx":"0","value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":2,"value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":-1,"value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":4294967296,"value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":1e300,"value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":0,"value":"0.5"})",
    R"({"msg":"SPVFUI","paramIdx":0,"value":null})",
    R"({"msg":"BPCFUI"})",
    R"({"msg":"EPCFUI","paramIdx":true})",
    R"({"msg":"SAMFUI","msgTag":10,"ctrlTag":0})",
    R"({"msg":"SAMFUI","msgTag":10,"ctrlTag":0,"data":5})",
    R"({"msg":"SAMFUI","msgTag":4294967304,"ctrlTag":0,"data":"AAAA"})",
    R"({"msg":"SAMFUI","msgTag":10,"ctrlTag":-1e20,"data":"AAAA"})",
    R"({"msg":"SAMFUI","msgTag":7,"ctrlTag":0,"data":"AAAA"})",
    R"({"msg":"SAMFUI","msgTag":1448301620,"ctrlTag":0,"data":"QUFBQUFBQUFBQUFBQUFBQQ=="})",
    R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60})",
    R"({"msg":"SMMFUI","statusByte":1e10,"dataByte1":60,"dataByte2":1})",
    R"({"msg":"SKPFUI","keyCode":32,"utf8":" ","S":false,"C":false,"A":false})",
    R"({"msg":"SKPFUI","keyCode":32,"utf8":" ","S":0,"C":false,"A":false,"isUp":false})",
    R"({"msg":"CTXMFUI","paramIdx":0,"x":1,"y":2})",
    R"({"msg":"CTXMFUI","paramIdx":-1,"x":10,"y":20,"dpr":1.5})",
    R"({"msg":"CTXMFUI","paramIdx":354,"x":10,"y":20,"dpr":1.5})",
    R"({"msg":"CTXMFUI","paramIdx":0,"x":1e300,"y":20,"dpr":1.5})",
    R"({"msg":"JSREADY","documentId":7})",
    "{\"msg\":\"SAMFUI\",\"msgTag\":10,\"ctrlTag\":0,\"data\":\"\xC3\x28\"}",
    "{\"msg\":\"JSREADY\",\"documentId\":\"\xFF\xFE\"}",
    "{\"msg\":\"SPVFUI\",\"paramIdx\":0,\"value\":0.5,\"note\":\"" + mebibyte + "\"",
    "{\"msg\":\"" + mebibyte + "\"}",
    std::string(1 << 20, '['),
    std::string(kWithZeroByte, sizeof kWithZeroByte - 1),
  };
  for (const std::string& message : malformed)
  {
    Send(message);
    ExpectNothingHappened(message.substr(0, 120));
  }
}

TEST_F(PageMessages, ThePageCannotPlantTheHostContext)
{
  FakeContextMenuHost host;
  // A made-up address: the view is only kept, handed on and compared, so nothing may be called
  // through it.
  auto* view = reinterpret_cast<vst3::IPlugView*>(0x1234);
  const std::vector<uint8_t> context = HostContextBytes(&host, view);
  ASSERT_TRUE(mEditor.HandleEditorRequest(kMsgHostContext, 0, 16, context.data()));
  mEditor.mRequests.clear();

  // Sixteen bytes of 0x41: a handler and a view at 0x4141414141414141.
  Send(R"({"msg":"SAMFUI","msgTag":1448301620,"ctrlTag":0,"data":"QUFBQUFBQUFBQUFBQUFBQQ=="})");
  EXPECT_TRUE(mEditor.mRequests.empty());
  EXPECT_EQ(mEditor.HostComponentHandler(), &host);
  EXPECT_EQ(mEditor.HostPlugView(), view);

  Send(R"({"msg":"CTXMFUI","paramIdx":1,"x":10,"y":20,"dpr":1.5,"ctrlTag":3})");
  ASSERT_EQ(host.mRequests.size(), 1u);
  EXPECT_EQ(host.mRequests[0].mView, view);
  EXPECT_EQ(host.mRequests[0].mParam, std::optional<vst3::ParamID>(1));
  ASSERT_EQ(host.mPopups.size(), 1u);
  // The page's coordinates are scaled by dpr: 10 * 1.5 = 15 and 20 * 1.5 = 30.
  EXPECT_EQ(host.mPopups[0].mX, 15);
  EXPECT_EQ(host.mPopups[0].mY, 30);
  // One release for the one menu created. Asking for IComponentHandler3 added a reference to the
  // host as well; a count of 2 below would mean it was not given back.
  EXPECT_EQ(host.mMenusReleased, 1);
  EXPECT_EQ(host.mReferences, 1) << "the editor keeps the handler, and only that";
  // The host is a local and dies before the fixture's editor, so the editor must drop its handler
  // while the host still exists. A context of two null pointers does that.
  ASSERT_TRUE(mEditor.AcceptHostContext(kMsgHostContext, 0, 16, HostContextBytes(nullptr, nullptr).data()));
  EXPECT_EQ(host.mReferences, 0);
}

TEST_F(PageMessages, TheHostContextIsKeptOnlyWhenWhole)
{
  FakeContextMenuHost host;
  const std::vector<uint8_t> context = HostContextBytes(&host, reinterpret_cast<vst3::IPlugView*>(0x99));
  // One fault at a time: a byte too few, no bytes at all, another tag. The vector holds all 16
  // bytes throughout; the size passed in decides.
  EXPECT_FALSE(mEditor.AcceptHostContext(kMsgHostContext, 0, 15, context.data()));
  EXPECT_FALSE(mEditor.AcceptHostContext(kMsgHostContext, 0, 16, nullptr));
  EXPECT_FALSE(mEditor.AcceptHostContext(10, 0, 16, context.data()));
  EXPECT_EQ(mEditor.HostComponentHandler(), nullptr);
  EXPECT_TRUE(mEditor.AcceptHostContext(kMsgHostContext, 0, 16, context.data()));
  EXPECT_EQ(mEditor.HostComponentHandler(), &host);
  EXPECT_TRUE(mEditor.AcceptHostContext(kMsgHostContext, 0, 16, HostContextBytes(nullptr, nullptr).data()));
  EXPECT_EQ(host.mReferences, 0) << "a new context lets go of the old handler";
}

TEST_F(PageMessages, TheParameterMenuNeedsAHostThatMakesOne)
{
  // Each row gets one step further: no handler to ask, a handler without the interface, a request
  // answered with null, and a menu that pops up. The third therefore counts a request but no
  // popup.
  struct Case
  {
    const char* mWhat;
    bool mContext;
    bool mHandler3;
    bool mMenus;
    size_t mRequests;
  };
  for (const Case c : {Case{"no host context", false, true, true, 0}, Case{"no IComponentHandler3", true, false, true, 0},
                       Case{"no menu", true, true, false, 1}, Case{"a menu", true, true, true, 1}})
  {
    // Declared before the editor, so it is destroyed after it and is still there when the editor
    // lets go of the handler.
    FakeContextMenuHost host;
    host.mOffersHandler3 = c.mHandler3;
    host.mMakesMenus = c.mMenus;
    TestDelegate editor;
    if (c.mContext)
    {
      const std::vector<uint8_t> context = HostContextBytes(&host, reinterpret_cast<vst3::IPlugView*>(0x99));
      editor.AcceptHostContext(kMsgHostContext, 0, 16, context.data());
    }
    // This editor was never opened: the menu needs the host context, not a window.
    editor.ShowHostParameterMenu(0, 4.0f, 5.0f, 2.0f);
    EXPECT_EQ(host.mRequests.size(), c.mRequests) << c.mWhat;
    EXPECT_EQ(host.mPopups.size(), c.mMenus && c.mRequests ? 1u : 0u) << c.mWhat;
    EXPECT_EQ(host.mReferences, c.mContext ? 1 : 0) << c.mWhat << ": the editor keeps the handler";
  }
}

TEST_F(PageMessages, OnlyTheEditorDocumentsOwnLoadMayNavigate)
{
  // The document is loaded; nothing else may replace it.
  EXPECT_FALSE(mWebView->FireNavigationStarting("about:blank"));
  EXPECT_FALSE(mWebView->FireNavigationStarting("https://example.invalid/page"));
  EXPECT_FALSE(mWebView->FireNavigationStarting("file:///etc/passwd"));
  EXPECT_FALSE(mWebView->FireNavigationStarting("javascript:alert(1)"));
  EXPECT_FALSE(mWebView->FireNavigationStarting("HTTP://Example.invalid/"));
  // All five navigations are refused, but the two web addresses are also handed to the platform to
  // open. The scheme is matched whatever its case, and the address is passed on as written.
  const std::vector<std::string> opened = {"https://example.invalid/page", "HTTP://Example.invalid/"};
  EXPECT_EQ(mEditor.mPlatform.mOpenedUrls, opened);

  // A cancelled navigation's completion answers nobody.
  const int opens = mEditor.mOpened;
  mWebView->FireNavigationCompleted(true);
  EXPECT_EQ(mEditor.mOpened, opens);

  // New windows are always handled; only web addresses open, and only online.
  EXPECT_TRUE(mWebView->FireNewWindowRequested("https://example.invalid/help"));
  EXPECT_TRUE(mWebView->FireNewWindowRequested("ms-settings:privacy"));
  mEditor.mPlatform.mConnected = false;
  EXPECT_TRUE(mWebView->FireNewWindowRequested("https://example.invalid/offline"));
  // Two from the navigations above and the help page; neither the settings address nor the offline
  // one was added.
  EXPECT_EQ(mEditor.mPlatform.mOpenedUrls.size(), 3u);
  EXPECT_EQ(mEditor.mPlatform.mOpenedUrls.back(), "https://example.invalid/help");
}

TEST(PageNavigation, TheDocumentLoadIsAllowedOnceAndAnsweredWhenItSucceeds)
{
  TestDelegate editor;
  editor.OpenEditor(TestDelegate::ParentWindow());
  const auto webView = editor.mBackend.CompleteCreation();
  // A failed load gets no snapshot.
  EXPECT_TRUE(webView->FireNavigationStarting("about:blank"));
  webView->FireNavigationCompleted(false);
  EXPECT_EQ(editor.mOpened, 0);
  // The one permission went with the failed load, so even the same address is now refused.
  EXPECT_FALSE(webView->FireNavigationStarting("about:blank"));

  editor.CloseEditor();
  editor.OpenEditor(TestDelegate::ParentWindow());
  const auto second = editor.mBackend.CompleteCreation();
  // Reopening grants a new permission, and a foreign address is refused without using it up, as
  // the next line shows.
  EXPECT_FALSE(second->FireNavigationStarting("https://example.invalid/")); // not the document's
  EXPECT_TRUE(second->FireNavigationStarting("about:blank"));
  second->FireNavigationCompleted(true);
  EXPECT_EQ(editor.mOpened, 1);
  EXPECT_TRUE(editor.ContentLoaded() && editor.UIOpened());
}

TEST(PageNavigation, ADocumentTheWebViewRefusesIsNotLoaded)
{
  TestDelegate editor;
  // Set before opening, so that it already holds when the document is offered. The document is
  // longer than 16 bytes, and a refused one gives no permission to navigate.
  editor.mBackend.mMaxDocumentBytes = 16;
  editor.OpenEditor(TestDelegate::ParentWindow());
  const auto webView = editor.mBackend.CompleteCreation();
  EXPECT_TRUE(webView->mDocuments.empty());
  EXPECT_FALSE(webView->FireNavigationStarting("about:blank"));
}

TEST(PluginPageMessages, AnEditFromThePageReachesTheHostAndTheEngine)
{
  ScopedDataHome home;
  EditorSession session;
  session.OpenAndLoad();
  const int steps = session.Host().FindParameter("Steps 3");
  session.PageMessage("{\"msg\":\"BPCFUI\",\"paramIdx\":" + std::to_string(steps) + "}");
  // 1.0 is the top of the normalised range, here the plain value 32, which the parameter and the
  // engine must both show.
  session.PageMessage("{\"msg\":\"SPVFUI\",\"paramIdx\":" + std::to_string(steps) + ",\"value\":1.0}");
  session.PageMessage("{\"msg\":\"EPCFUI\",\"paramIdx\":" + std::to_string(steps) + "}");
  EXPECT_EQ(session.Plugin().GetParam(steps)->Value(), 32.0);
  EXPECT_EQ(session.Plugin().mEngine.GetSteps(3), 32);
  const auto& edits = session.Host().Edits();
  // Guards the indexing from the end: with fewer than three edits, size() - 3 would wrap around to
  // a huge index. Only the last three are checked, so earlier edits do not matter.
  ASSERT_GE(edits.size(), 3u);
  EXPECT_EQ(edits[edits.size() - 3].mKind, HeadlessHost::Edit::kBegin);
  EXPECT_EQ(edits[edits.size() - 2].mKind, HeadlessHost::Edit::kPerform);
  EXPECT_EQ(edits.back().mKind, HeadlessHost::Edit::kEnd);
}

TEST(PluginPageMessages, MidiFromThePageReachesTheProcessorAtTheNextBlock)
{
  ScopedDataHome home;
  EditorSession session;
  session.OpenAndLoad();
  EXPECT_TRUE(session.Plugin().ArmMidiLearn(2));
  session.PageMessage(R"({"msg":"SMMFUI","statusByte":144,"dataByte1":61,"dataByte2":90})");
  // Still the armed value, 2 + 1 = 3: the page's message waits in a queue until the next block
  // runs.
  EXPECT_EQ(static_cast<uint32_t>(session.Plugin().mMidiLearn.load()), 2u + 1u);
  session.Host().ProcessBlock();
  // 61 + 2 * 128 + 17 = 334, which combines the message's first data byte, 61, with the 2 that was
  // armed.
  EXPECT_EQ(static_cast<uint32_t>(session.Plugin().mMidiLearn.load()), 61u + 2u * 128u + 17u);
}

} // namespace
