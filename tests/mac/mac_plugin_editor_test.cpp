// The plug-in's editor delegate with its macOS bodies: the real plug-in in the
// headless host, its page calls and page messages, over the recording macOS
// platform.

#include "fake_mac_platform.h"

#include "bridge/editor_messages.h"
#include "bridge/web_view_editor_delegate_mac.h"
#include "mac/injected_scripts.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"
#include "host/hosting/headless_host.h"
#include "tests/support/page_call_decoder.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ostrilon::mac::testing {
namespace {

using test::PageCall;

// Runs the whole plug-in in a headless host with its macOS editor placed on fakes. The order of
// the members matters: the data home and the fakes are declared before mHost, so they exist before
// the plug-in is created and are destroyed after it. mPlugin points into mHost and owns nothing.
class MacPluginEditor
{
public:
  MacPluginEditor() : mViews(mWebKit, mTimers, mWorkspace)
  {
    vst3::IPluginFactory* factory = GetPluginFactory();
    std::string error;
    mHost = HeadlessHost::Create(*factory, {}, &error);
    // The factory is released before the check, so the reference is given back whether or not the
    // host was created.
    factory->release();
    // A constructor cannot use ASSERT, so a failed creation throws, which fails the test before
    // the null host is dereferenced.
    if (!mHost)
      throw std::runtime_error("the plug-in could not be created: " + error);
    // The cast is unchecked and relies on the factory building a VaskorOstrilon.
    mPlugin = &static_cast<VaskorOstrilon&>(mHost->Processor());
    // The fakes are installed before any Open(), because opening already creates the views and
    // loads the document.
    UseMacEditorHost(*mPlugin, MacPlatform{mWebKit, mViews, mWorkspace});
  }
  ~MacPluginEditor()
  {
    // The host removes the editor before it releases the plug-in.
    mPlugin->CloseEditor();
  }

  VaskorOstrilon& Plugin() { return *mPlugin; }
  MacWebViewHost& WebViewHost() { return mPlugin->MacEditor()->WebView(); }
  FakeWebView& WebView() { return *mWebKit.mCurrent; }

  void* Open() { return mPlugin->OpenEditor(&mParentView); }
  // WebKit's reports of the editor document's load up to its first ping.
  void LoadDocument()
  {
    // A failed ASSERT leaves only this helper, and the calling test carries on. The ping is not
    // part of the load here, so a test can look at the time between loading and readiness.
    ASSERT_TRUE(WebViewHost().DecideNavigationAction({kEditorDocumentAddress, true, NavigationType::Other}));
    WebViewHost().ProvisionalNavigationStarted(true);
    WebViewHost().NavigationCommitted();
    WebViewHost().NavigationFinished();
  }
  // Stops after the commit and sends no ping, which leaves the new document in the state where
  // calls for the page are held back.
  void Reload()
  {
    ASSERT_TRUE(WebViewHost().DecideNavigationAction({kEditorDocumentAddress, true, NavigationType::Reload}));
    WebViewHost().ProvisionalNavigationStarted(true);
    WebViewHost().NavigationCommitted();
  }
  // A message the page posts, as the script message handler hands it over.
  void PageMessage(const std::string& json) { WebViewHost().ScriptMessageReceived("callback", &json); }
  void Ping(const std::string& documentId)
  {
    // The id is pasted into the JSON text as it is, so it must not contain quotes or backslashes.
    PageMessage(R"({"documentId":")" + documentId + R"(","msg":"JSREADY"})");
  }
  // One tick is 50 ms of UI time, so Tick(4) advances 200 ms.
  void Tick(int ticks = 1) { mHost->AdvanceUiTime(50 * ticks); }
  // Clears what it returns, so each call gives only what the page received since the one before.
  // After the editor is reopened it reads the new web view.
  std::vector<PageCall> TakeCalls()
  {
    std::vector<PageCall> calls = test::DecodePageCalls(WebView().mEvaluated);
    WebView().mEvaluated.clear();
    return calls;
  }
  HeadlessHost& Host() { return *mHost; }

  test::ScopedDataHome mHome;
  FakeWebKit mWebKit;
  FakeTimers mTimers;
  FakeWorkspace mWorkspace;
  FakeViews mViews;
  int mParentView = 0;

private:
  std::unique_ptr<HeadlessHost> mHost;
  VaskorOstrilon* mPlugin = nullptr;
};

// What a ready document receives, in order: the snapshot, the calls held for
// it, the acknowledgement and, when the plug-in's editor opens, its start-up.
std::vector<std::string> Kinds(const std::vector<PageCall>& calls)
{
  // Each call becomes a short label so that whole sequences can be compared and a mismatch can be
  // read. A call without a label of its own keeps its text, as in "other SMMFD(144, 60, 100)".
  std::vector<std::string> kinds;
  for (const PageCall& call : calls)
  {
    if (call.mKind == PageCall::kArbitrary)
      kinds.push_back(call.mTag == kMsgPluginInfo ? "info" : call.Id());
    else if (call.mKind == PageCall::kParameterValue)
      kinds.push_back("SPVFD " + std::to_string(call.mIndex));
    else if (call.mText == kJsReadyAckScript)
      kinds.push_back("ack");
    else
      kinds.push_back("other " + call.mText);
  }
  return kinds;
}

// The expected sequence for one document, with the held calls between the first snapshot and the
// acknowledgement. "params" stands in it twice, once as that snapshot and once within the start-up
// that follows "ack". The tail has one value call per parameter, from index 0 to kParamCount - 1.
std::vector<std::string> StartUp(std::vector<std::string> held = {})
{
  std::vector<std::string> kinds = {"params"};
  kinds.insert(kinds.end(), held.begin(), held.end());
  kinds.insert(kinds.end(), {"ack", "info", "params", "midi-learn", "presets"});
  for (int index = 0; index < kParamCount; ++index)
    kinds.push_back("SPVFD " + std::to_string(index));
  return kinds;
}

TEST(MacPluginEditor, StartUpLoadsTheDocumentOnceAndAnswersItsFirstPing)
{
  MacPluginEditor editor;
  void* view = editor.Open();
  EXPECT_EQ(view, editor.mViews.mCurrent->Handle());
  EXPECT_EQ(editor.mViews.mCurrent->mSurface.mFrame, (MacRect{0, 0, 800, 656}));
  ASSERT_EQ(editor.WebView().mLoads.size(), 1u);
  EXPECT_NE(editor.WebView().mLoads[0].find("<html"), std::string::npos) << "the editor document";
  editor.LoadDocument();
  // Lets UI time pass, so that anything sent from the plug-in's UI timer would show up before the
  // page is ready.
  editor.Tick(4);
  EXPECT_TRUE(editor.TakeCalls().empty()) << "nothing before readiness";

  editor.Ping("kq1");
  const std::vector<PageCall> calls = editor.TakeCalls();
  EXPECT_EQ(Kinds(calls), StartUp());
  EXPECT_TRUE(calls[0].mJson["params"][0].contains("rate")) << "the snapshot first";
  EXPECT_EQ(calls[0].mJson["params"].size(), 354u);
  EXPECT_TRUE(editor.Plugin().mEditorOpen.load());

  // With the first ping above this makes 20 pings for one document, the length of the series the
  // injected script sends. The ping without an id that follows must not start the page again
  // either.
  for (int ping = 1; ping < 20; ++ping)
    editor.Ping("kq1");
  editor.PageMessage(R"({"msg":"JSREADY"})");
  EXPECT_TRUE(editor.TakeCalls().empty()) << "one start per document";
}

TEST(MacPluginEditor, AReloadHoldsTheValuesOfItsLoadAndStartsTheNewDocumentCompletely)
{
  MacPluginEditor editor;
  editor.Open();
  editor.LoadDocument();
  editor.Ping("kq1");
  editor.TakeCalls();

  editor.Reload();
  // Values and MIDI for the editor while the new document loads.
  editor.Plugin().PostParameterValue(3, 0.25, true);
  // The status byte 0x90 is 144 in decimal, which is how the held call shows it in the expected
  // list below.
  editor.Plugin().PostMidiMessage(MidiMessage{0, 0x90, 60, 100});
  editor.Plugin().PostParameterValue(7, 0.75, true);
  EXPECT_TRUE(editor.TakeCalls().empty());
  EXPECT_EQ(editor.Plugin().MacEditor()->PendingScriptCount(), 3u);

  editor.Ping("kq2");
  EXPECT_EQ(Kinds(editor.TakeCalls()), StartUp({"SPVFD 3", "other SMMFD(144, 60, 100)", "SPVFD 7"}))
    << "the held calls once each, in order, after the snapshot; then a complete start";

  // The host's automation during a reload reaches the new document too.
  editor.Reload();
  // Unlike the direct calls above, this value takes the host's route: it is set on the host, goes
  // through an audio block, and needs a UI tick to reach the editor.
  editor.Host().SetParameterNormalized(5, 0.5);
  editor.Host().ProcessBlock();
  editor.Tick();
  EXPECT_TRUE(editor.TakeCalls().empty());
  editor.Ping("kq3");
  const std::vector<std::string> kinds = Kinds(editor.TakeCalls());
  const auto ack = std::find(kinds.begin(), kinds.end(), "ack");
  // The search ends at the acknowledgement because the start-up after it sends each parameter
  // anyway; only an "SPVFD 5" before "ack" proves that the held value was delivered. std::find
  // returns ack itself when there is none.
  EXPECT_NE(std::find(kinds.begin(), ack, "SPVFD 5"), ack);
}

TEST(MacPluginEditor, PageMessagesReachThePlugInAndTheSpaceKeyIsLeftToTheWebView)
{
  MacPluginEditor editor;
  editor.Open();
  editor.LoadDocument();
  editor.Ping("kq1");
  // The spaces and line breaks are deliberate: the message has to be parsed as JSON, not matched
  // as a fixed text.
  editor.PageMessage("{\n  \"msg\" : \"SPVFUI\",\n  \"paramIdx\" : 0,\n  \"value\" : 0.5\n}");
  EXPECT_DOUBLE_EQ(editor.Plugin().GetParam(0)->GetNormalized(), 0.5);
  editor.PageMessage(R"({"msg":"SKPFUI","keyCode":32,"utf8":" ","S":false,"C":false,"A":false,"isUp":false})");
  // False from both handlers means the plug-in does not claim the key, even right after the page
  // has posted a message for it.
  EXPECT_FALSE(editor.Plugin().HandleKeyDown(MakeEditorKeyEvent(32, " ", false, false, false)));
  EXPECT_FALSE(editor.Plugin().HandleKeyUp(MakeEditorKeyEvent(32, " ", false, false, false)));
}

TEST(MacPluginEditor, ClosingEndsTheEditorDiscardsHeldCallsAndLeavesNothingInTheHostsView)
{
  MacPluginEditor editor;
  editor.Open();
  editor.LoadDocument();
  editor.Ping("kq1");
  editor.Reload();
  editor.Host().SetParameterNormalized(3, 0.25);
  editor.Host().ProcessBlock();
  editor.Tick();
  // Makes sure that there is something to discard, since the zero after closing would otherwise
  // prove nothing.
  ASSERT_GT(editor.Plugin().MacEditor()->PendingScriptCount(), 0u);

  editor.Plugin().CloseEditor();
  EXPECT_EQ(editor.Plugin().MacEditor()->PendingScriptCount(), 0u);
  EXPECT_FALSE(editor.Plugin().mEditorOpen.load());
  EXPECT_FALSE(editor.Plugin().UIOpened() || editor.Plugin().WebViewReady() || editor.Plugin().HelperAttached());
  EXPECT_EQ(editor.mViews.mRemovedFromHost, 1);
  // The fake holds this delegate weakly, so an expired pointer shows that closing dropped the last
  // owner.
  EXPECT_TRUE(editor.mWebKit.mUiDelegate.expired());

  // Closed: page calls go nowhere and nothing is kept for later.
  editor.Plugin().PostParameterValue(0, 0.5, true);
  EXPECT_EQ(editor.Plugin().MacEditor()->PendingScriptCount(), 0u);

  editor.Open();
  // Reopening builds a second web view instead of reusing the first, so the single load counted
  // next belongs to the new one.
  EXPECT_EQ(editor.mWebKit.mCreated, 2);
  EXPECT_EQ(editor.WebView().mLoads.size(), 1u) << "the document loads again";
  editor.LoadDocument();
  editor.Ping("kq3");
  EXPECT_EQ(Kinds(editor.TakeCalls()), StartUp());
}

TEST(MacPluginEditor, TheEditorIsNeverScaledAndResizesAsThePageAsks)
{
  MacPluginEditor editor;
  editor.Open();
  editor.Plugin().ResizeEditor(1000, 820);
  // The root view and the web view both take exactly the requested 1000 by 820, with no scale
  // factor in between.
  EXPECT_EQ(editor.mViews.mCurrent->mSurface.mFrame, (MacRect{0, 0, 1000, 820}));
  EXPECT_EQ(editor.WebView().mFrame, (MacRect{0, 0, 1000, 820}));
  EXPECT_EQ(editor.Plugin().GetEditorWidth(), 1000);
  EXPECT_EQ(editor.Plugin().GetEditorHeight(), 820);
}

// An editor delegate that overrides the web view's hooks: on macOS, as
// everywhere, the web view reports through them, and the delegate's own
// bodies still run behind the overrides.
class HookedDelegate final : public WebViewEditorDelegate
{
public:
  HookedDelegate() : WebViewEditorDelegate(1) {}

  void OnEditorViewReady() override { Note("ready", [this] { WebViewEditorDelegate::OnEditorViewReady(); }); }
  void ResetEditorDocument() override { Note("reset", [this] { WebViewEditorDelegate::ResetEditorDocument(); }); }
  void OnWebViewNavigationCommitted() override
  {
    Note("committed", [this] { WebViewEditorDelegate::OnWebViewNavigationCommitted(); });
  }
  void OnWebViewNavigationFinished() override
  {
    Note("finished", [this] { WebViewEditorDelegate::OnWebViewNavigationFinished(); });
  }
  void OnWebViewNavigationFailed(const char* domain, int code, bool provisional) override
  {
    // Capturing by reference is fine because Note runs the body before it returns, while the
    // parameters still exist.
    Note(std::string("failed ") + domain + " " + std::to_string(code),
         [&] { WebViewEditorDelegate::OnWebViewNavigationFailed(domain, code, provisional); });
  }
  void OnWebViewContentProcessTerminated() override
  {
    Note("terminated", [this] { WebViewEditorDelegate::OnWebViewContentProcessTerminated(); });
  }

  std::vector<std::string> mHooks;

private:
  // The name is recorded before the body runs, so a hook called from within another hook's body is
  // listed after it.
  template <typename Body>
  void Note(const std::string& hook, Body&& body)
  {
    mHooks.push_back(hook);
    body();
  }
};

TEST(MacPluginEditor, OverridesOfTheWebViewHooksAreHonoured)
{
  FakeWebKit webKit;
  FakeTimers timers;
  FakeWorkspace workspace;
  FakeViews views(webKit, timers, workspace);
  int parent = 0;
  HookedDelegate delegate;
  // The macOS host is attached to a bare delegate here, without the plug-in or a headless host.
  // The fakes are declared before the delegate and so outlive it.
  UseMacEditorHost(delegate, MacPlatform{webKit, views, workspace});
  delegate.OpenEditor(&parent);
  EXPECT_TRUE(delegate.WebViewReady()) << "the delegate's own body ran";
  MacWebViewHost& host = delegate.MacEditor()->WebView();
  host.ProvisionalNavigationStarted(true);
  host.NavigationCommitted();
  host.NavigationFinished();
  host.NavigationFailed("WebKitErrorDomain", 102, false);
  host.ContentProcessTerminated();
  // Comparing the whole list also fixes the order and shows that each hook ran once. The start of
  // the provisional navigation adds no entry under a name of its own.
  EXPECT_EQ(delegate.mHooks,
            (std::vector<std::string>{"ready", "reset", "committed", "finished", "failed WebKitErrorDomain 102",
                                      "terminated"}));
  // No fixture destructor closes this editor, so the test does it while the fakes still exist.
  delegate.CloseEditor();
}

} // namespace
} // namespace ostrilon::mac::testing
