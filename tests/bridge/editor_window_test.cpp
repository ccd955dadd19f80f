// The editor's window: first-open scaling, the asynchronous creation of the
// web view and its set-up, loading the document once per opened editor,
// resizing, closing, and creations that complete too late.

#include "bridge/editor_scripts.h"
#include "host/hosting/headless_host.h"
#include "plugin/plugin_factory.h"
#include "tests/bridge/test_delegate.h"
#include "tests/support/editor_session.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

// Bounds at the origin, as the web view fills its parent from the top left corner.
WebViewBounds Rect(int width, int height)
{
  return {0, 0, width, height};
}

TEST(EditorWindow, FirstOpenScalesTheEditorForItsScreenOnceInTheObjectsLife)
{
  struct Case
  {
    double mScale;
    int mWidth;
    int mHeight;
  };
  // The unscaled editor is 800 by 656, so a scale of 1.25 gives 800 * 1.25 = 1000 and 656 * 1.25 =
  // 820.
  for (const Case c : {Case{1.0, 800, 656}, Case{1.5, 1200, 984}, Case{1.25, 1000, 820}})
  {
    TestDelegate editor;
    editor.mPlatform.mDpiScale = c.mScale;
    EXPECT_EQ(editor.OpenEditor(TestDelegate::ParentWindow()), TestDelegate::ParentWindow());
    EXPECT_EQ(editor.ParentWindow(), TestDelegate::ParentWindow());
    EXPECT_EQ(editor.GetEditorWidth(), c.mWidth) << c.mScale;
    EXPECT_EQ(editor.GetEditorHeight(), c.mHeight) << c.mScale;
    // The host is asked for the size even at scale 1.0, and exactly once.
    ASSERT_EQ(editor.mHostResizes.size(), 1u);
    EXPECT_EQ(editor.mHostResizes[0].mWidth, c.mWidth);
    EXPECT_EQ(editor.mHostResizes[0].mHeight, c.mHeight);
    EXPECT_EQ(editor.mBackend.CompleteCreation()->mBounds, Rect(c.mWidth, c.mHeight)) << c.mScale;

    // Closing and opening again keeps the size, whatever the screen says now.
    editor.CloseEditor();
    // A scale that must not be used: applying it to the size already scaled would turn 1200 into
    // 2400. The single DPI query below shows that the screen is not even asked again.
    editor.mPlatform.mDpiScale = 2.0;
    editor.OpenEditor(TestDelegate::ParentWindow());
    EXPECT_EQ(editor.mBackend.CompleteCreation()->mBounds, Rect(c.mWidth, c.mHeight));
    EXPECT_EQ(editor.mHostResizes.size(), 1u);
    EXPECT_EQ(editor.mPlatform.mDpiQueries, 1);
  }
}

TEST(EditorWindow, TheWebViewIsCreatedLaterAndSetUpInOrderBeforeTheDocumentLoads)
{
  TestDelegate editor;
  editor.OpenEditor(TestDelegate::ParentWindow());
  // Nothing exists yet: scripts go nowhere and the document is not loaded.
  EXPECT_EQ(editor.mBackend.PendingCreations(), 1u);
  // The creation under way already knows the window it is for; nothing else of the editor has been
  // set up.
  EXPECT_EQ(editor.mBackend.PendingParent(), TestDelegate::ParentWindow());
  EXPECT_EQ(editor.mInitRuns, 0);
  EXPECT_FALSE(editor.WebViewReady());

  const std::shared_ptr<RecordingWebView> webView = editor.mBackend.CompleteCreation();
  // The order matters: a script added for document creation runs only in documents created
  // afterwards, and the event handlers must be in place before the load to hear it complete.
  const std::vector<std::string> order = {"SetVisible", "ApplySettings", "AddScriptToExecuteOnDocumentCreated",
                                          "AddScriptToExecuteOnDocumentCreated",
                                          "AddScriptToExecuteOnDocumentCreated", "SetEventHandlers", "SetBounds"};
  EXPECT_EQ(webView->mCallOrder, order);
  EXPECT_TRUE(webView->mVisible);
  // Scripts, dialogs and messages on; the browser's own menu and tools off.
  EXPECT_EQ(webView->mSettings, (WebViewSettings{true, true, true, false, false}));
  // Asserted because the three scripts are indexed below.
  ASSERT_EQ(webView->mDocumentScripts.size(), 3u);
  EXPECT_EQ(webView->mDocumentScripts[0], "function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};");
  EXPECT_EQ(webView->mDocumentScripts[1], kKeyDownScript);
  EXPECT_EQ(webView->mDocumentScripts[2], kKeyUpScript);
  EXPECT_TRUE(webView->mHandlersSet);
  EXPECT_EQ(webView->mBounds, Rect(800, 656));

  EXPECT_TRUE(editor.WebViewReady());
  EXPECT_TRUE(editor.HelperAttached());
  EXPECT_TRUE(editor.EditorInitDone());
  // Completing the creation runs the initialisation by itself, which loads the document; the test
  // makes no further call.
  EXPECT_EQ(editor.mInitRuns, 1);
  EXPECT_EQ(webView->mDocuments, std::vector<std::string>{editor.mDocument});
  // Until the navigation completes the page has no snapshot.
  EXPECT_FALSE(editor.ContentLoaded());
  EXPECT_EQ(editor.mOpened, 0);
}

TEST(EditorWindow, TheDocumentLoadsOncePerOpenedEditor)
{
  TestDelegate editor;
  const auto first = editor.OpenAndLoad();
  // Repeated ready calls find the initialisation done and must not load the document again, which
  // would throw away the page's state.
  editor.OnEditorViewReady();
  editor.OnEditorViewReady();
  EXPECT_EQ(editor.mInitRuns, 1);
  EXPECT_EQ(first->mDocuments.size(), 1u);

  editor.CloseEditor();
  EXPECT_TRUE(first->mClosed);
  const auto second = editor.OpenAndLoad();
  // Closing resets that state, so the next opening initialises again and loads the document into
  // its own new web view.
  EXPECT_EQ(editor.mInitRuns, 2);
  EXPECT_EQ(second->mDocuments.size(), 1u);
}

TEST(EditorWindow, ClosingClearsTheFlagsAndEndsTheOpenEditorOnlyWhenThePageWasAnswered)
{
  for (const bool answered : {false, true})
  {
    TestDelegate editor;
    // The comma expression opens the editor, drops the returned window and yields the web view.
    // Its creation completes, but not its document load, so the page gets no answer in this case.
    const auto webView = answered ? editor.OpenAndLoad() : (editor.OpenEditor(TestDelegate::ParentWindow()),
                                                            editor.mBackend.CompleteCreation());
    EXPECT_EQ(editor.UIOpened(), answered);
    EXPECT_EQ(editor.ContentLoaded(), answered);
    // The page's ready message sets the document id in both cases, which gives closing something
    // to clear.
    webView->FireWebMessage(R"({"msg":"JSREADY","documentId":"page-1"})");
    ASSERT_EQ(editor.DocumentId(), "page-1");

    editor.CloseEditor();
    // One close is counted in both cases, so it does not depend on the document load having
    // completed.
    EXPECT_EQ(editor.mClosed, 1) << answered;
    EXPECT_TRUE(webView->mClosed);
    EXPECT_FALSE(editor.HasWebViewController());
    EXPECT_EQ(editor.DocumentId(), "");
    // Every flag must be down, because one left set would make the next opening skip a step or
    // send scripts to a web view that is gone.
    EXPECT_FALSE(editor.ContentLoaded() || editor.EditorInitDone() || editor.UIOpened() || editor.HelperAttached() ||
                 editor.WebViewReady());
    // Scripts after closing go nowhere.
    const size_t scripts = webView->mScripts.size();
    // Posting a value is allowed at any time; without a web view it is dropped.
    editor.PostParameterValue(0, 0.5, true);
    EXPECT_EQ(webView->mScripts.size(), scripts);
  }
}

TEST(EditorWindow, ACreationThatCompletesAfterTheEditorClosedDoesNothing)
{
  TestDelegate editor;
  editor.OpenEditor(TestDelegate::ParentWindow());
  EXPECT_FALSE(editor.mBackend.PendingCancelled());
  editor.CloseEditor();
  EXPECT_TRUE(editor.mBackend.PendingCancelled()) << "closing cancels the creation under way";
  // Cancelling does not keep the backend from completing. The web view that arrives late is closed
  // at once and gets neither handlers nor a document.
  const auto late = editor.mBackend.CompleteCreation();
  EXPECT_TRUE(late->mClosed);
  EXPECT_TRUE(late->mDocuments.empty());
  EXPECT_FALSE(late->mHandlersSet);
  EXPECT_EQ(editor.mInitRuns, 0);
  EXPECT_FALSE(editor.HasWebViewController() || editor.WebViewReady() || editor.EditorInitDone());

  editor.OpenEditor(TestDelegate::ParentWindow());
  // The earlier cancellation belongs to the closed opening only and must not carry over to this
  // one.
  EXPECT_FALSE(editor.mBackend.PendingCancelled());
  const auto current = editor.mBackend.CompleteCreation();
  EXPECT_FALSE(current->mClosed);
  EXPECT_EQ(current->mDocuments.size(), 1u);
  EXPECT_EQ(editor.mInitRuns, 1);
}

TEST(EditorWindow, OfTwoCreationsUnderWayOnlyTheLatestIsUsed)
{
  TestDelegate editor;
  editor.OpenEditor(TestDelegate::ParentWindow());
  // Opened again without closing in between: the second opening cancels the first creation and
  // leaves its own alive.
  editor.OpenEditor(TestDelegate::ParentWindow());
  EXPECT_TRUE(editor.mBackend.PendingCancelled(0));
  EXPECT_FALSE(editor.mBackend.PendingCancelled(1));
  // Creations complete in the order they were requested, so the stale one comes first and must not
  // take the place of the current one.
  const auto stale = editor.mBackend.CompleteCreation();
  const auto current = editor.mBackend.CompleteCreation();
  EXPECT_TRUE(stale->mClosed);
  EXPECT_TRUE(stale->mDocuments.empty());
  EXPECT_EQ(current->mDocuments.size(), 1u);
  EXPECT_EQ(editor.mInitRuns, 1);
}

TEST(EditorWindow, ACreationThatCompletesAfterThePluginWasDestroyedDoesNothing)
{
  ScopedDataHome home;
  // Declared outside the block so that both outlive the plug-in, which uses them by pointer until
  // the host is destroyed at the end of the block.
  RecordingWebViewBackend backend;
  RecordingPlatformServices platform;
  {
    vst3::IPluginFactory* factory = GetPluginFactory();
    std::unique_ptr<HeadlessHost> host = HeadlessHost::Create(*factory, {});
    // Given back before the assertion, so the reference is not leaked when no host was created.
    factory->release();
    ASSERT_TRUE(host);
    auto& plugin = static_cast<VaskorOstrilon&>(host->Processor());
    plugin.SetWebViewPlatform(&backend, &platform);
    plugin.OpenEditor(EditorSession::ParentWindow());
  }
  // Destroying the plug-in with its editor open cancels the creation without a call to
  // CloseEditor. The completion below must then not touch the destroyed object.
  EXPECT_TRUE(backend.PendingCancelled());
  const auto late = backend.CompleteCreation();
  EXPECT_TRUE(late->mClosed);
  EXPECT_TRUE(late->mDocuments.empty());
  EXPECT_FALSE(late->mHandlersSet);
}

TEST(EditorWindow, AFailedCreationLeavesTheEditorEmptyAndClosingWorks)
{
  TestDelegate editor;
  editor.OpenEditor(TestDelegate::ParentWindow());
  editor.mBackend.FailCreation();
  EXPECT_EQ(editor.mBackend.WebViews().size(), 0u);
  EXPECT_EQ(editor.mInitRuns, 0);
  EXPECT_FALSE(editor.WebViewReady());
  editor.PostParameterValue(0, 0.5, true); // dropped, no web view
  editor.CloseEditor();
  // No web view ever existed, so closing reports no closed editor, but it must still run through.
  EXPECT_EQ(editor.mClosed, 0);
  EXPECT_FALSE(editor.HasWebViewController());
}

TEST(EditorWindow, ThePagesResizeCountsCssPixelsAndTheParentsDevicePixels)
{
  struct Case
  {
    double mScale;
    int mCssWidth, mCssHeight;
    int mWidth, mHeight;
  };
  // Sizes become whole device pixels: 481 * 1.25 = 601.25 gives 601, and 393 * 1.25 = 491.25 gives
  // 491.
  for (const Case c : {Case{1.0, 1000, 800, 1000, 800}, Case{1.5, 1000, 800, 1500, 1200},
                       Case{1.25, 481, 393, 601, 491}})
  {
    TestDelegate editor;
    editor.mPlatform.mDpiScale = c.mScale;
    const auto webView = editor.OpenAndLoad();
    editor.ResizeEditor(c.mCssWidth, c.mCssHeight);
    EXPECT_EQ(webView->mBounds, Rect(c.mWidth, c.mHeight)) << c.mScale;
    EXPECT_EQ(editor.GetEditorWidth(), c.mWidth);
    EXPECT_EQ(editor.GetEditorHeight(), c.mHeight);
    // The last entry is compared because the first opening has already recorded a resize of its
    // own.
    EXPECT_EQ(editor.mHostResizes.back().mWidth, c.mWidth);
    EXPECT_EQ(editor.mHostResizes.back().mHeight, c.mHeight);

    // The host's own resize moves the web view and records nothing.
    const size_t resizes = editor.mHostResizes.size();
    // The host's size is in device pixels already and is used unscaled. Reporting it back would
    // ask the host for another resize, so the recorded count and the editor's own size stay as
    // they were.
    editor.HandleParentResize(900, 700);
    EXPECT_EQ(webView->mBounds, Rect(900, 700));
    EXPECT_EQ(editor.GetEditorWidth(), c.mWidth);
    EXPECT_EQ(editor.mHostResizes.size(), resizes);
  }
}

TEST(EditorWindow, ThePluginLoadsItsEditorDocumentAndAnswersThePage)
{
  // Declared before the session so that it is destroyed after it and still stands while the
  // plug-in shuts down.
  ScopedDataHome home;
  EditorSession session;
  const auto webView = session.OpenAndLoad();
  ASSERT_EQ(webView->mDocuments.size(), 1u);
  // Looks for the title to prove that the plug-in's own page was loaded, without tying the test to
  // the rest of the document.
  EXPECT_NE(webView->mDocuments[0].find("<title>Vaskor Ostrilon</title>"), std::string::npos);
  EXPECT_TRUE(session.Plugin().mEditorOpen.load());
  EXPECT_TRUE(session.Plugin().UIOpened());
  session.CloseEditor();
  EXPECT_FALSE(session.Plugin().mEditorOpen.load());
  EXPECT_TRUE(webView->mClosed);
}

} // namespace
