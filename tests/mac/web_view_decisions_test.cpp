/*
 * Checks what the web view host decides when WebKit asks or reports something: which navigations
 * and responses it allows, what it hands to the browser, where downloads go and when the shown
 * document counts as ready. Most tests call the host directly in the order WebKit would, through
 * an editor fixture whose web view and workspace are fakes. Those fakes record loads, zooms,
 * opened addresses and log lines, and the tests compare these records. The readiness tests depend
 * on the order of start, commit, failure and ping, since the same report means something else
 * before and after a commit.
 */
#include "mac_editor_fixture.h"

#include "mac/injected_scripts.h"

#include <gtest/gtest.h>

namespace ostrilon::mac::testing {
namespace {

using Scripts = std::vector<std::string>;

struct ActionCase
{
  const char* mWhat;
  // Whether the test asks for a document load before the question.
  bool mDocumentLoadPending;
  NavigationAction mAction;
  bool mAllowed;
  const char* mHandedToBrowser; // null: nothing opened
};

// A blank page is allowed only as the editor's own pending load or as a reload. Everything else in
// the main frame is refused, and of the refused addresses only the web ones go to the browser.
TEST(WebViewDecisions, OnlyTheEditorDocumentAndItsReloadMayNavigateTheMainFrame)
{
  const ActionCase cases[] = {
    {"the editor document's load", true, {"about:blank", true, NavigationType::Other}, true, nullptr},
    {"its reload", false, {"about:blank", true, NavigationType::Reload}, true, nullptr},
    {"a blank page asked for by the page", false, {"about:blank", true, NavigationType::Other}, false, nullptr},
    {"a link to the web", false, {"https://example.org/manual", true, NavigationType::LinkActivated}, false,
     "https://example.org/manual"},
    {"a plain web address", true, {"HTTP://example.org/", true, NavigationType::Other}, false, "HTTP://example.org/"},
    {"a dropped file", false, {"file:///Users/me/evil.html", true, NavigationType::Other}, false, nullptr},
    {"a dropped file while the editor loads", true, {"file:///Users/me/evil.html", true, NavigationType::Other}, false,
     nullptr},
    {"a form", false, {"about:blank?x=1", true, NavigationType::FormSubmitted}, false, nullptr},
    {"a data address", false, {"data:text/html,<p>", true, NavigationType::Other}, false, nullptr},
    {"an application's scheme", false, {"x-apple-helpviewer://open", true, NavigationType::LinkActivated}, false,
     nullptr},
    {"history", false, {"about:blank", true, NavigationType::BackForward}, false, nullptr},
    {"a frame of the page", false, {"about:srcdoc", false, NavigationType::Other}, true, nullptr},
  };
  for (const ActionCase& test : cases)
  {
    // A new editor for each row, so that neither a pending load nor an opened address carries over
    // to the next.
    MacEditorFixture editor;
    // Keeps OpenEditor from loading the document itself; otherwise a load would be pending in
    // every row.
    editor.mEditorInitFunc = nullptr;
    editor.mDelegate.OpenEditor(editor.Parent());
    if (test.mDocumentLoadPending)
      editor.Host().LoadHtmlDocument("<p>");
    EXPECT_EQ(editor.Host().DecideNavigationAction(test.mAction), test.mAllowed) << test.mWhat;
    EXPECT_EQ(editor.mWorkspace.mOpened,
              test.mHandedToBrowser ? Scripts{test.mHandedToBrowser} : Scripts{})
      << test.mWhat;
  }
}

// OpenEditor starts the load here. The first blank navigation uses up its permission, so the same
// question gets the opposite answer the second time.
TEST(WebViewDecisions, TheDocumentLoadLetsOneNavigationThrough)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  EXPECT_TRUE(editor.Host().DecideNavigationAction({"about:blank", true, NavigationType::Other}));
  EXPECT_FALSE(editor.Host().DecideNavigationAction({"about:blank", true, NavigationType::Other}))
    << "a second blank page is not the editor";
}

TEST(WebViewDecisions, ResponsesAreShownNeverDownloaded)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  for (const char* type : {"text/html", "application/octet-stream", "application/zip", ""})
    EXPECT_EQ(editor.Host().DecideNavigationResponse({"about:blank", type}), ResponseDecision::Allow) << type;
  // Without system support for downloads the answer stays the same, as the editor accepts no type
  // for download anyway.
  editor.mWebKit.mDownloadResponses = false;
  EXPECT_EQ(editor.Host().DecideNavigationResponse({"about:blank", "application/zip"}), ResponseDecision::Allow);
}

// A web view owner that downloads archives and refuses one address.
class DownloadingHooks final : public MacWebViewHooks
{
public:
  // Everything but one address is allowed, so a test can tell a refusal by address from a decision
  // by type.
  bool AllowNavigation(const std::string& url) override { return url != "https://blocked.example/"; }
  bool AcceptsDownloadType(const std::string& mimeType) override { return mimeType == "application/zip"; }
  void OnDownloadProgress(int64_t received, int64_t total) override { mProgress.push_back({received, total}); }
  void OnDownloadFinished(const std::string& destination) override { mFinished.push_back(destination); }
  void OnDownloadFailed(const std::string& destination) override { mFailed.push_back(destination); }

  // Pairs of received and total bytes, in the order reported.
  std::vector<std::pair<int64_t, int64_t>> mProgress;
  Scripts mFinished;
  Scripts mFailed;
};

TEST(WebViewDecisions, DownloadsGoToAFreshTemporaryFolderUnderTheirPlainName)
{
  FakeWebKit webKit;
  FakeWorkspace workspace;
  DownloadingHooks hooks;
  MacWebViewHost host(hooks, webKit, workspace, true, false, "");
  host.OpenWebView(nullptr, 0, 0, 100, 100, 1);
  // The type is one that would be downloaded, so Cancel shows that the refused address is decided
  // before the type.
  EXPECT_EQ(host.DecideNavigationResponse({"https://blocked.example/", "application/zip"}), ResponseDecision::Cancel);
  EXPECT_EQ(host.DecideNavigationResponse({"https://x.example/a.zip", "application/zip"}), ResponseDecision::Download);
  webKit.mDownloadResponses = false;
  EXPECT_EQ(host.DecideNavigationResponse({"https://x.example/a.zip", "application/zip"}), ResponseDecision::Allow)
    << "before macOS 11.3 nothing becomes a download";

  // The fake numbers its identifiers, so the folder name shows which call made it.
  EXPECT_EQ(host.DownloadDestination("presets.zip"), "/private/var/folders/T/UUID-1/presets.zip");
  // Only the last part of the suggested name is kept, so the file cannot land outside its new
  // folder: "../../Library/LaunchAgents/x.plist" becomes "x.plist".
  EXPECT_EQ(host.DownloadDestination("../../Library/LaunchAgents/x.plist"), "/private/var/folders/T/UUID-2/x.plist");
  // ".." would name the parent folder, so the fixed name "download" takes its place.
  EXPECT_EQ(host.DownloadDestination(".."), "/private/var/folders/T/UUID-3/download");
  // One new folder per call, so two downloads with the same name do not meet.
  EXPECT_EQ(workspace.mDirectories, (Scripts{"/private/var/folders/T/UUID-1", "/private/var/folders/T/UUID-2",
                                             "/private/var/folders/T/UUID-3"}));
  workspace.mFailDirectories = true;
  // An empty destination reports that the folder could not be made; the reason goes to the log.
  EXPECT_EQ(host.DownloadDestination("a.zip"), "");
  EXPECT_EQ(workspace.mLog, Scripts{"Error You don't have permission to save the file"});

  host.DownloadProgress(4096);
  host.DownloadFinished("/tmp/a.zip");
  host.DownloadFailed("/tmp/b.zip");
  // The host is told only the received count, and the hook gets 0 as the total.
  EXPECT_EQ(hooks.mProgress, (std::vector<std::pair<int64_t, int64_t>>{{4096, 0}}));
  EXPECT_EQ(hooks.mFinished, Scripts{"/tmp/a.zip"});
  EXPECT_EQ(hooks.mFailed, Scripts{"/tmp/b.zip"});
}

TEST(WebViewDecisions, NewWindowsOpenOnlyWebAndMailAddressesInTheBrowser)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  // The scheme is compared without regard to case, as "MailTo:" shows, and must be complete:
  // "https" without a colon and "//example.org/" open nothing.
  const std::string addresses[] = {
    "https://example.org/", "http://example.org/", "mailto:support@example.org", "MailTo:x@example.org",
    "file:///Applications/Calculator.app", "javascript:alert(1)", "x-apple.systempreferences:com.apple", "about:blank",
    "data:text/html,<p>", "ftp://example.org/", "", "https", "//example.org/",
  };
  for (const std::string& address : addresses)
    editor.Host().NewWindowRequested(&address);
  // A request without an address is ignored.
  editor.Host().NewWindowRequested(nullptr);
  EXPECT_EQ(editor.mWorkspace.mOpened, (Scripts{"https://example.org/", "http://example.org/",
                                                "mailto:support@example.org", "MailTo:x@example.org"}));
  EXPECT_EQ(editor.mWebKit.mCreated, 1) << "no second web view";
}

// The handler's name must match exactly, including case, and the message must not be null.
TEST(WebViewDecisions, OnlyMessagesOfTheCallbackHandlerReachThePlugIn)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  // The line breaks and spaces are there to show that the text reaches the plug-in unchanged.
  const std::string message = "{\n  \"msg\" : \"SPVFUI\",\n  \"paramIdx\" : 0,\n  \"value\" : 0.5\n}";
  editor.Host().ScriptMessageReceived("other", &message);
  editor.Host().ScriptMessageReceived("Callback", &message);
  editor.Host().ScriptMessageReceived("callback", nullptr);
  EXPECT_TRUE(editor.mOwner.mMessages.empty());
  editor.Host().ScriptMessageReceived("callback", &message);
  EXPECT_EQ(editor.mOwner.mMessages, Scripts{message});
}

TEST(WebViewDecisions, OnlyTheWebViewsOwnNavigationDelegateResetsTheDocument)
{
  MacEditorFixture editor;
  editor.OpenReady("doc1");
  // The argument tells whether the report comes from the web view's own navigation delegate. With
  // false the document stays loaded.
  editor.Host().ProvisionalNavigationStarted(false);
  EXPECT_TRUE(editor.mContentLoaded);
  editor.Host().ProvisionalNavigationStarted(true);
  // The start alone clears the loaded state and the identity, before any commit.
  EXPECT_FALSE(editor.mContentLoaded);
  EXPECT_TRUE(editor.mDocumentId.empty());
  EXPECT_TRUE(editor.mUIOpened) << "the plug-in's editor stays open across a navigation";
}

TEST(WebViewDecisions, AFailedScriptIsLoggedOnceAndTheNextStillRuns)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  std::vector<std::string> results;
  // Three evaluations are left open: one that will fail, one with a result and one without a
  // callback.
  editor.Host().EvaluateJavaScript("SPVFD(", [&results](const std::string& r) { results.push_back(r); });
  editor.Host().EvaluateJavaScript("1 + 1", [&results](const std::string& r) { results.push_back(r); });
  editor.Host().EvaluateJavaScript("SPVFD(0, 0.5)");
  // The evaluations finish in the order they were made. The values are whether it failed, the
  // error text and the result.
  editor.WebView().FinishEvaluation({true, "SyntaxError: Unexpected end of script", ""});
  editor.WebView().FinishEvaluation({false, "", "2"});
  editor.WebView().FinishEvaluation({false, "", ""});
  EXPECT_EQ(editor.mWorkspace.mLog, Scripts{"Error SyntaxError: Unexpected end of script"});
  // The failed script's callback is not run, so the list holds only the second script's result.
  EXPECT_EQ(results, Scripts{"2"});
}

TEST(WebViewDecisions, AScriptFinishingAfterTheEditorClosedIsHarmless)
{
  MacEditorFixture editor;
  editor.OpenReady("doc1");
  editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.5)");
  // The callbacks are moved out before closing so that they can still be run afterwards, as WebKit
  // may do.
  auto unfinished = std::move(editor.WebView().mUnfinished);
  editor.mDelegate.CloseEditor();
  for (auto& evaluation : unfinished)
    evaluation.mDone({true, "WKErrorDomain 4", ""});
  // Every late failure is still logged, one line for each evaluation.
  EXPECT_EQ(editor.mWorkspace.mLog.size(), unfinished.size());
}

TEST(WebViewDecisions, PageZoomFollowsTheScaleOnlyWhereTheSystemHasIt)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  editor.Host().SetWebViewFrame(0, 0, 800, 656, 2);
  // The frame is the size times the scale, 800 x 2 = 1600 and 656 x 2 = 1312, and the zoom
  // enlarges the page by the same factor.
  EXPECT_EQ(editor.WebView().mFrame, (MacRect{0, 0, 1600, 1312}));
  EXPECT_EQ(editor.WebView().mZooms.back(), 2.0);

  // Page zoom is switched off before opening, so the empty list below also covers what opening
  // does.
  MacEditorFixture old;
  old.mWebKit.mPageZoom = false;
  old.mDelegate.OpenEditor(old.Parent());
  old.Host().SetWebViewFrame(0, 0, 800, 656, 1);
  EXPECT_EQ(old.WebView().mFrame, (MacRect{0, 0, 800, 656}));
  EXPECT_TRUE(old.WebView().mZooms.empty()) << "macOS 10.x has no page zoom";
}

// A navigation that never replaces the page leaves the page as ready as it was.
TEST(WebViewDecisions, AFailedOrCancelledNavigationGivesBackTheShownDocumentsReadiness)
{
  // The same steps must end alike whether a policy stopped the navigation or the load failed.
  for (const bool cancelledByPolicy : {false, true})
  {
    MacEditorFixture editor;
    editor.OpenReady("doc1");
    editor.TakeEvaluated();
    // A reload starts, values keep coming, and the navigation ends before it
    // replaced the page.
    ASSERT_TRUE(editor.Host().DecideNavigationAction({"about:blank", true, NavigationType::Reload}));
    // From here the shown page counts as not ready, so the two calls below are queued although the
    // old page is still there.
    editor.Host().ProvisionalNavigationStarted(true);
    editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.100000)");
    editor.mDelegate.EvaluateOrQueueScript("SPVFD(1, 0.200000)");
    EXPECT_TRUE(editor.TakeEvaluated().empty());
    if (cancelledByPolicy)
      editor.Host().NavigationFailed("WebKitErrorDomain", 102, true);
    else
      editor.Host().NavigationFailed("NSURLErrorDomain", -1009, true);
    // Only the queued calls are sent. There is no snapshot and no second opening, because the page
    // never lost its state.
    EXPECT_EQ(editor.TakeEvaluated(), (Scripts{"SPVFD(0, 0.100000)", "SPVFD(1, 0.200000)"}));
    EXPECT_TRUE(editor.mContentLoaded);
    EXPECT_EQ(editor.mDocumentId, "doc1");
    editor.mDelegate.EvaluateOrQueueScript("SPVFD(2, 0.300000)");
    EXPECT_EQ(editor.TakeEvaluated(), Scripts{"SPVFD(2, 0.300000)"}) << "the editor keeps receiving values";
    // The identity was given back together with the readiness, so this ping counts as a
    // repetition.
    editor.Ping("doc1");
    EXPECT_TRUE(editor.TakeEvaluated().empty()) << "no second start for the same document";
  }
}

TEST(WebViewDecisions, ANavigationThatReplacedThePageWaitsForTheNewDocument)
{
  MacEditorFixture editor;
  editor.OpenReady("doc1");
  editor.TakeEvaluated();
  ASSERT_TRUE(editor.Host().DecideNavigationAction({"about:blank", true, NavigationType::Reload}));
  editor.Host().ProvisionalNavigationStarted(true);
  editor.Host().NavigationCommitted();
  // The last argument says whether the failure came before the commit. Here it did not, so there
  // is no old page to return to.
  editor.Host().NavigationFailed("NSURLErrorDomain", -1001, false);
  editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.100000)");
  EXPECT_TRUE(editor.TakeEvaluated().empty()) << "the old page is gone";
  editor.Ping("doc2");
  // The new document gets a complete start, and the call made after the failure follows its
  // snapshot.
  EXPECT_EQ(editor.TakeEvaluated(), (Scripts{"SNAPSHOT", "SPVFD(0, 0.100000)", kJsReadyAckScript, "OPENED 2"}));
}

TEST(WebViewDecisions, TwoNavigationsOneFailingOneCommittingEndWithTheNewDocument)
{
  MacEditorFixture editor;
  editor.OpenReady("doc1");
  editor.TakeEvaluated();
  // Two starts without an end between them: the second must not overwrite what was remembered of
  // doc1 with the state already cleared by the first.
  editor.Host().ProvisionalNavigationStarted(true);
  editor.Host().ProvisionalNavigationStarted(true);
  editor.Host().NavigationFailed("NSURLErrorDomain", -999, true); // the first one, replaced by the second
  // The failure gives doc1 its readiness back although the second navigation is still running, as
  // the old page is still shown.
  EXPECT_TRUE(editor.mContentLoaded);
  editor.Host().NavigationCommitted(); // the second one replaces the page
  // The commit has to clear the readiness again, or the call below would be sent to a page that
  // has not reported itself ready.
  EXPECT_FALSE(editor.mContentLoaded);
  editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.100000)");
  EXPECT_TRUE(editor.TakeEvaluated().empty());
}

TEST(WebViewDecisions, AReadyDocumentStaysReadyWhenWebKitReportsItsCommitLate)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  editor.StartDocumentNavigation();
  // The ping arrives before the commit is reported, so the document that is ready is already the
  // new one.
  editor.Ping("doc1");
  editor.TakeEvaluated();
  // This commit must not clear the readiness. In contrast to the test above, the ping came after
  // the navigation had started.
  editor.Host().NavigationCommitted();
  editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.100000)");
  EXPECT_EQ(editor.TakeEvaluated(), Scripts{"SPVFD(0, 0.100000)"});
}

TEST(WebViewDecisions, AnEndedContentProcessLoadsTheEditorAgain)
{
  MacEditorFixture editor;
  editor.OpenReady("doc1");
  editor.TakeEvaluated();
  editor.Host().ContentProcessTerminated();
  EXPECT_FALSE(editor.mContentLoaded);
  EXPECT_TRUE(editor.mDocumentId.empty());
  // One load from opening and one from the restart.
  EXPECT_EQ(editor.mDocumentLoads, 2);
  // Both loads went to the same web view; it is not created anew.
  EXPECT_EQ(editor.WebView().mLoads.size(), 2u);
  editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.100000)");
  EXPECT_TRUE(editor.TakeEvaluated().empty()) << "held for the new document";

  editor.StartDocumentNavigation();
  editor.CommitAndFinishNavigation();
  editor.Ping("doc2");
  // The call made while no page was running is kept and follows the new document's snapshot.
  EXPECT_EQ(editor.TakeEvaluated(), (Scripts{"SNAPSHOT", "SPVFD(0, 0.100000)", kJsReadyAckScript, "OPENED 2"}));
}

TEST(WebViewDecisions, AContentProcessThatEndsAgainBeforeReadinessIsNotRestartedForever)
{
  MacEditorFixture editor;
  editor.OpenReady("doc1");
  editor.Host().ContentProcessTerminated();
  editor.StartDocumentNavigation();
  // The second document ended before any ping, so neither this report nor the next one may start
  // another load. Otherwise a document that always fails would be loaded in an endless loop.
  editor.Host().ContentProcessTerminated();
  editor.Host().ContentProcessTerminated();
  EXPECT_EQ(editor.mDocumentLoads, 2) << "one new load per document that became ready";

  // Closing removes the web view, so a report that arrives late must be ignored.
  editor.mDelegate.CloseEditor();
  editor.Host().ContentProcessTerminated();
  EXPECT_EQ(editor.mDocumentLoads, 2) << "nothing to load into without a web view";
}

} // namespace
} // namespace ostrilon::mac::testing
