/*
 * Drives the editor delegate through opening, resizing, closing and destruction on recording
 * fakes, then checks what reached the host's view, the web kit and the owner. Opening makes a root
 * view and a web view, and the document loads once both are in place. Release is judged through
 * weak pointers, because the fakes' raw pointers to the current views dangle after a close. The
 * last test builds its own delegate on the fixture's platform, so that the delegate can die while
 * the fakes remain to be asked.
 */
#include "mac_editor_fixture.h"

#include <gtest/gtest.h>

namespace ostrilon::mac::testing {
namespace {

TEST(MacEditorWindow, OpeningPutsTheEditorSizedRootViewIntoTheHostsViewAndLoadsOnce)
{
  MacEditorFixture editor;
  void* view = editor.mDelegate.OpenEditor(editor.Parent());
  // Good only while the editor stays open: the fake views keep a bare pointer to a root view that
  // the delegate side owns.
  FakeRootView& root = *editor.mViews.mCurrent;
  EXPECT_EQ(view, root.Handle());
  EXPECT_EQ(root.mSurface.mParent, editor.Parent());
  EXPECT_EQ(root.mSurface.mFrame, (MacRect{0, 0, 800, 656}));
  ASSERT_EQ(root.mSurface.mSubviews.size(), 1u) << "the web view is the root view's only subview";
  EXPECT_EQ(root.mSurface.mSubviews[0], editor.WebView().Handle());
  EXPECT_EQ(editor.mWebKit.mCreationFrames, (std::vector<MacRect>{{0, 0, 800, 656}}));
  // The fake does not copy its creation frame into mFrame, so this holds only if SetFrame was
  // called after the view was made.
  EXPECT_EQ(editor.WebView().mFrame, (MacRect{0, 0, 800, 656})) << "never scaled, whatever the display";
  EXPECT_EQ(editor.WebView().mZooms.back(), 1.0);
  EXPECT_TRUE(editor.mOwner.mSizes.empty()) << "the host is not asked for another size";
  EXPECT_TRUE(editor.mHelperAttached && editor.mWebViewReady && editor.mEditorInitDone);
  EXPECT_EQ(editor.mDocumentLoads, 1);
  EXPECT_EQ(editor.WebView().mLoads, std::vector<std::string>{MacEditorFixture::kDocument});

  // Both triggers come again with everything already in place; the count has to stay at 1.
  editor.mDelegate.OnEditorViewReady();
  editor.mDelegate.TryLoadEditorDocument();
  EXPECT_EQ(editor.mDocumentLoads, 1) << "once per opened editor";
}

TEST(MacEditorWindow, TheDocumentWaitsForTheWebViewAndTheAttachedRootView)
{
  MacEditorFixture editor;
  // The web view exists once the root view is made, before it is attached.
  editor.mDelegate.OnEditorViewReady();
  EXPECT_EQ(editor.mDocumentLoads, 0);
  EXPECT_FALSE(editor.mEditorInitDone);

  // Without an editor-init function nothing is ever loaded.
  MacEditorFixture empty;
  empty.mEditorInitFunc = nullptr;
  empty.mDelegate.OpenEditor(empty.Parent());
  EXPECT_FALSE(empty.mEditorInitDone);
  EXPECT_TRUE(empty.WebView().mLoads.empty());
}

TEST(MacEditorWindow, ClosingTearsEverythingDownAndTakesTheRootViewOutOfTheHostsView)
{
  MacEditorFixture editor;
  editor.OpenReady("doc1");
  editor.mDelegate.CloseEditor();

  // The counter moves only for a root view that still had a parent, so 1 means attached once and
  // taken out once.
  EXPECT_EQ(editor.mViews.mRemovedFromHost, 1) << "the host's view keeps nothing of a closed editor";
  EXPECT_TRUE(editor.mWebKit.mViewAlive.expired());
  EXPECT_TRUE(editor.mWebKit.mConfiguration.expired());
  EXPECT_TRUE(editor.mWebKit.mMessageHandler.expired());
  EXPECT_TRUE(editor.mWebKit.mNavigationDelegate.expired());
  EXPECT_TRUE(editor.mWebKit.mUiDelegate.expired());
  EXPECT_TRUE(editor.mViews.mCurrentAlive.expired()) << "the root view is released";
  EXPECT_EQ(editor.mDelegate.HelperView(), nullptr);
  EXPECT_EQ(editor.mOwner.mClosed, 1);
  EXPECT_FALSE(editor.mContentLoaded || editor.mEditorInitDone || editor.mUIOpened || editor.mHelperAttached ||
               editor.mWebViewReady);
  EXPECT_TRUE(editor.mDocumentId.empty());
}

TEST(MacEditorWindow, TearDownDetachesStopsAndRemovesInOrderAndTwiceIsHarmless)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  // Goes to the web view's host directly, not through CloseEditor, so the editor stays open and
  // the second call below meets a host whose web view is already gone.
  editor.Host().TearDownWebView();
  // The list belongs to the web kit, so it can still be read after the web view that wrote it is
  // destroyed.
  EXPECT_EQ(editor.mWebKit.mViewCalls, (std::vector<std::string>{"DetachDelegates", "StopLoading",
                                                                  "RemoveScriptMessageHandler callback",
                                                                  "RemoveFromSuperview"}));
  EXPECT_FALSE(editor.Host().HasWebView());
  editor.Host().TearDownWebView();
  editor.Host().LoadHtmlDocument("<p>");
  editor.Host().EvaluateJavaScript("1");
  editor.Host().SetWebViewFrame(0, 0, 1, 1, 1);
  EXPECT_EQ(editor.mWebKit.mViewCalls.size(), 4u) << "without a web view nothing reaches WebKit";
}

TEST(MacEditorWindow, ResizesSetTheRootViewTheWebViewAndTheRecordedSize)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  editor.mDelegate.ResizeEditor(1000, 820);
  EXPECT_EQ(editor.mViews.mCurrent->mSurface.mFrame, (MacRect{0, 0, 1000, 820}));
  EXPECT_EQ(editor.WebView().mFrame, (MacRect{0, 0, 1000, 820}));
  editor.mDelegate.HandleParentResize(900, 700);
  EXPECT_EQ(editor.mViews.mCurrent->mSurface.mFrame, (MacRect{0, 0, 900, 700}));
  EXPECT_EQ(editor.WebView().mFrame, (MacRect{0, 0, 900, 700}));
  // The flag tells the two paths apart: true for ResizeEditor, false for HandleParentResize.
  EXPECT_EQ(editor.mOwner.mSizes,
            (std::vector<RecordingOwner::Size>{{1000, 820, true}, {900, 700, false}}));

  // Reopening makes a new root view, so 900 by 700 cannot be left over from the old one; the first
  // test shows 800 by 656 when nothing was resized.
  editor.mDelegate.CloseEditor();
  editor.mDelegate.OpenEditor(editor.Parent());
  EXPECT_EQ(editor.mViews.mCurrent->mSurface.mFrame, (MacRect{0, 0, 900, 700})) << "the recorded size";
}

TEST(MacEditorWindow, OpeningWithoutAParentAttachesNothing)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(nullptr);
  EXPECT_EQ(editor.mViews.mCurrent->mSurface.mParent, nullptr);
  // The load does not depend on having a parent.
  EXPECT_EQ(editor.mDocumentLoads, 1);
}

TEST(MacEditorWindow, DestroyingAnOpenEditorClosesItWithoutCallingThePlugIn)
{
  MacEditorFixture platform;
  RecordingOwner owner;
  std::function<void()> editorInit;
  // The delegate writes to these through the state it is given, so they are declared outside the
  // block: they must outlive it and be readable after its destructor has run.
  bool contentLoaded = false, initDone = false, uiOpened = false, attached = false, webViewReady = false;
  std::string documentId;
  {
    MacEditorDelegate delegate(owner,
                               MacEditorState{editorInit, contentLoaded, initDone, uiOpened, attached, webViewReady,
                                              documentId},
                               MacPlatform{platform.mWebKit, platform.mViews, platform.mWorkspace});
    owner.mDelegate = &delegate;
    // Set after construction because it needs the delegate, which sees the new value when
    // OpenEditor loads the document. The captured reference ends with the block, so the function
    // must not be called after it.
    editorInit = [&delegate] { delegate.WebView().LoadHtmlDocument("<p>"); };
    delegate.OpenEditor(platform.Parent());
    delegate.OnJsReady("doc1");
    ASSERT_TRUE(uiOpened);
  }
  // CloseEditor reports one close to the owner; destruction must report none.
  EXPECT_EQ(owner.mClosed, 0) << "the plug-in is going away";
  EXPECT_TRUE(platform.mWebKit.mMessageHandler.expired());
  EXPECT_TRUE(platform.mViews.mCurrentAlive.expired());
  // uiOpened was true inside the block, so the destructor must have reset it.
  EXPECT_FALSE(uiOpened || webViewReady || attached);
}

} // namespace
} // namespace ostrilon::mac::testing
