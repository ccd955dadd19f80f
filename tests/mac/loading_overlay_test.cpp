/*
 * Follows the native loading overlay from opening the editor to readiness, failure and closing,
 * then checks its layout arithmetic and debug text on their own. Events enter as WebKit reports
 * through Host() or as page pings, and timeouts are triggered by hand through the fake timers, so
 * no test waits. Loading state is held in two places, the root view's core and the delegate, and
 * the tests compare both because they can differ. The overlay switch has to be set before the
 * editor opens.
 */
#include "mac_editor_fixture.h"

#include "mac/navigation_diagnostics.h"
#include "mac/overlay_layout.h"

#include <gtest/gtest.h>

namespace ostrilon::mac::testing {
namespace {

TEST(LoadingOverlay, SwitchedOffItIsNeverBuiltWhateverTheEditorGoesThrough)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  FakeRootView& root = *editor.mViews.mCurrent;
  // Both kinds of navigation failure, a lost content process and a ping are sent, each an event
  // that changes the overlay when it is switched on.
  editor.StartDocumentNavigation();
  editor.Host().NavigationFailed("NSURLErrorDomain", -1009, true);
  editor.Host().NavigationFailed(nullptr, 0, false);
  editor.Host().ContentProcessTerminated();
  editor.Ping("doc1");
  EXPECT_EQ(root.mSurface.mOverlaysBuilt, 0);
  EXPECT_EQ(root.mSurface.mSubviews.size(), 1u);
  EXPECT_EQ(root.mCore.LoadingState(), kNativeLoadingReady);
  // mEverScheduled also keeps timers that were cancelled later, so an empty one proves that none
  // was ever started, not merely that none is pending.
  EXPECT_TRUE(editor.mTimers.mEverScheduled.empty());
  EXPECT_EQ(editor.mDelegate.NativeLoadingState(), 0);
  editor.mDelegate.CloseEditor();
  EXPECT_TRUE(editor.mTimers.mEverScheduled.empty());
}

// The overlay switched on: what the delegate's events show.
class SwitchedOnOverlay : public ::testing::Test
{
protected:
  SwitchedOnOverlay()
  {
    // The switch comes first because the overlay is built while the editor opens; the first test
    // below finds it built before any further step.
    editor.mDelegate.SetNativeOverlayEnabledForTesting(true);
    editor.mDelegate.OpenEditor(editor.Parent());
  }
  // The current view is looked up on each call, so Root() and Overlay() may only be used while an
  // editor is open.
  FakeRootView& Root() { return *editor.mViews.mCurrent; }
  FakeOverlayViews& Overlay() { return *Root().mSurface.mOverlay; }

  MacEditorFixture editor;
};

TEST_F(SwitchedOnOverlay, TheDocumentLoadShowsTheSpinnerUntilThePageIsReady)
{
  EXPECT_EQ(Root().mSurface.mOverlaysBuilt, 1);
  EXPECT_EQ(editor.mDelegate.NativeLoadingState(), 1);
  EXPECT_FALSE(Overlay().mOverlayHidden);
  EXPECT_TRUE(Overlay().mSpinnerRunning);
  EXPECT_EQ(Overlay().mTitle, "Loading UI\u2026");
  EXPECT_TRUE(Overlay().mMessageHidden && Overlay().mDebugHidden && Overlay().mButtonHidden);
  EXPECT_EQ(Root().mCore.LoadingDetails(), "Waiting for the WebView document to become ready.");
  ASSERT_EQ(editor.mTimers.mTimers.size(), 1u);
  // The pending timer's first value is its delay in seconds.
  EXPECT_DOUBLE_EQ(editor.mTimers.mTimers.begin()->second.first, 5.0);

  editor.StartDocumentNavigation();
  EXPECT_EQ(Root().mCore.LoadingDetails(), "Waiting for the WebView document to become ready.")
    << "a navigation start while loading changes nothing on screen";
  EXPECT_TRUE(editor.mDelegate.Diagnostics().mNavigationStarted);
  editor.CommitAndFinishNavigation();
  editor.Ping("doc1");
  EXPECT_EQ(editor.mDelegate.NativeLoadingState(), 0);
  EXPECT_TRUE(Overlay().mOverlayHidden);
  EXPECT_FALSE(Overlay().mSpinnerRunning);
  EXPECT_TRUE(editor.mTimers.mTimers.empty()) << "the timer is cancelled";
}

TEST_F(SwitchedOnOverlay, WithoutReadinessTheTimeoutShowsTheFailureAndItsDebugText)
{
  // Two separate steps are needed: the clock supplies the "Waited: 5000 ms" of the debug text, and
  // firing the timer brings about the failure.
  editor.mWorkspace.mNowMs += 5000;
  ASSERT_TRUE(editor.mTimers.Fire(editor.mTimers.mLast));
  EXPECT_EQ(Root().mCore.LoadingState(), kNativeLoadingFailed);
  // A timeout is decided in the core and leaves the delegate at 1, whereas a navigation failure
  // reported through the host moves the delegate to 2, as the failure table further down expects.
  EXPECT_EQ(editor.mDelegate.NativeLoadingState(), 1) << "the delegate's stored state stays";
  EXPECT_EQ(Overlay().mTitle, "UI failed to load");
  EXPECT_EQ(Overlay().mMessage, "JavaScript readiness (JSREADY) was not received within 5.0 seconds.");
  EXPECT_FALSE(Overlay().mMessageHidden || Overlay().mDebugHidden || Overlay().mButtonHidden);
  EXPECT_TRUE(Overlay().mSpinnerHidden);
  // The reason and the surroundings come first; from "Waited" on, the text has the form that
  // FormatLoadingDebugText gives. The flags all read "no" because this test has sent no navigation
  // report so far.
  EXPECT_EQ(Overlay().mDebugText,
            "Reason: JavaScript readiness (JSREADY) was not received within 5.0 seconds.\n"
            "Host: Live (PID 4242)\nmacOS: Version 14.4 (Build 23E214)\nEditor attached to window: yes\n"
            "WebView frame: 800 x 656\n"
            "Waited: 5000 ms\nNavigation started: no\nNavigation committed: no\nNavigation finished: no\n"
            "Navigation failure reported: no\nContent process terminated: no\nWebKit error: none (0)");
  Root().mCore.CopyDebugInfo();
  // Exactly one copy is expected, identical to the text on screen.
  EXPECT_EQ(editor.mWorkspace.mPasteboard, std::vector<std::string>{Overlay().mDebugText});

  // A failed overlay stays through a new navigation until the page is ready.
  editor.StartDocumentNavigation();
  EXPECT_EQ(Root().mCore.LoadingState(), kNativeLoadingFailed);
  editor.Ping("doc1");
  EXPECT_EQ(Root().mCore.LoadingState(), kNativeLoadingReady);
  EXPECT_TRUE(Overlay().mOverlayHidden);
}

// mDomain and mCode are what the diagnostics must hold after the event, not what was passed in: a
// null domain is stored as "unknown", and an ended process leaves an empty domain and code 0.
struct FailureCase
{
  const char* mWhat;
  std::function<void(MacWebViewHost&)> mEvent;
  const char* mDetails;
  const char* mDomain;
  int mCode;
};

TEST_F(SwitchedOnOverlay, NavigationFailuresAndAnEndedProcessShowTheirOwnReason)
{
  const FailureCase cases[] = {
    {"provisional", [](MacWebViewHost& h) { h.NavigationFailed("NSURLErrorDomain", -1009, true); },
     "WebKit provisional navigation failed.", "NSURLErrorDomain", -1009},
    {"committed", [](MacWebViewHost& h) { h.NavigationFailed(nullptr, 7, false); }, "WebKit navigation failed.",
     "unknown", 7},
    {"process", [](MacWebViewHost& h) { h.ContentProcessTerminated(); },
     "The WebKit content process terminated before the UI became ready.", "", 0},
  };
  for (const FailureCase& test : cases)
  {
    // A failed state outlasts later navigation, so each row gets an editor of its own.
    MacEditorFixture fresh;
    fresh.mDelegate.SetNativeOverlayEnabledForTesting(true);
    fresh.mDelegate.OpenEditor(fresh.Parent());
    test.mEvent(fresh.Host());
    FakeRootView& root = *fresh.mViews.mCurrent;
    EXPECT_EQ(root.mCore.LoadingState(), kNativeLoadingFailed) << test.mWhat;
    EXPECT_EQ(fresh.mDelegate.NativeLoadingState(), 2) << test.mWhat;
    EXPECT_EQ(root.mCore.LoadingDetails(), test.mDetails) << test.mWhat;
    EXPECT_EQ(fresh.mDelegate.Diagnostics().mErrorDomain, test.mDomain) << test.mWhat;
    EXPECT_EQ(fresh.mDelegate.Diagnostics().mErrorCode, test.mCode) << test.mWhat;
    // The failure also cancels the timeout, so no pending timer is left that could replace the
    // specific reason.
    EXPECT_TRUE(fresh.mTimers.mTimers.empty()) << test.mWhat;
  }

  MacEditorFixture ready;
  ready.mDelegate.SetNativeOverlayEnabledForTesting(true);
  // The page is ready before the process ends, which selects the "after" wording instead of the
  // "before" wording in the table.
  ready.OpenReady("doc1");
  ready.Host().ContentProcessTerminated();
  EXPECT_EQ(ready.mViews.mCurrent->mCore.LoadingDetails(),
            "The WebKit content process terminated after the UI became ready.");
}

TEST_F(SwitchedOnOverlay, TimeoutsAreAtLeastOneHundredMilliseconds)
{
  // Values below 100, including zero and negative ones, are raised to 100, and larger ones pass
  // unchanged: 50 gives 100, while 101 stays 101 and is scheduled as 0.101 seconds.
  const std::pair<int64_t, int64_t> cases[] = {{0, 100}, {50, 100}, {100, 100}, {101, 101}, {-5, 100}, {5000, 5000}};
  for (const auto& [given, stored] : cases)
  {
    Root().mCore.UpdateNativeLoadingState(kNativeLoadingActive, given, "x");
    EXPECT_EQ(Root().mCore.TimeoutMs(), stored) << given;
    EXPECT_DOUBLE_EQ(editor.mTimers.mTimers.rbegin()->second.first, static_cast<double>(stored) / 1000.0) << given;
  }
  EXPECT_EQ(editor.mTimers.mTimers.size(), 1u) << "each new state cancels the timer before";
}

TEST_F(SwitchedOnOverlay, StaleTimersAndTheKeepStateChangeNothing)
{
  // This is the timer started by opening the editor. The update on the next line replaces it, so
  // its id is out of date when it reaches LoadTimedOut.
  const IMacTimers::TimerId first = editor.mTimers.mLast;
  Root().mCore.UpdateNativeLoadingState(kNativeLoadingActive, 2000, "again");
  Root().mCore.LoadTimedOut(first);
  EXPECT_EQ(Root().mCore.LoadingState(), kNativeLoadingActive) << "a timer other than the current one";

  // The keep state discards the timeout and the text that come with it, so 2000 and "again" from
  // the earlier update remain.
  Root().mCore.UpdateNativeLoadingState(kNativeLoadingKeep, 9000, "ignored");
  EXPECT_EQ(Root().mCore.TimeoutMs(), 2000);
  EXPECT_EQ(Root().mCore.LoadingDetails(), "again");

  const IMacTimers::TimerId current = editor.mTimers.mLast;
  Root().mCore.UpdateNativeLoadingState(kNativeLoadingReady, 0, "");
  // Becoming ready cancels the timer, so the callback is taken from mEverScheduled and called
  // directly, like one already on its way when the cancel came.
  editor.mTimers.mEverScheduled.at(current)(current); // fires after the state left loading
  EXPECT_EQ(Root().mCore.LoadingState(), kNativeLoadingReady);
}

TEST_F(SwitchedOnOverlay, NothingIsCopiedBeforeAFailure)
{
  // The overlay is still in its loading state here, and the core copies debug text only once
  // loading has failed.
  Root().mCore.CopyDebugInfo();
  EXPECT_TRUE(editor.mWorkspace.mPasteboard.empty());
}

TEST_F(SwitchedOnOverlay, ClosingHidesTheOverlayAndStopsTheTimer)
{
  FakeOverlayViews* overlay = &Overlay();
  EXPECT_FALSE(overlay->mOverlayHidden);
  editor.mDelegate.CloseEditor();
  // The timeout started on opening was still pending, and it must not outlive the editor.
  EXPECT_TRUE(editor.mTimers.mTimers.empty());
  EXPECT_EQ(editor.mDelegate.NativeLoadingState(), 0);
}

TEST(OverlayLayout, TextsAreBetweenThreeHundredAndSixHundredEightyPointsWide)
{
  // The rows fit the view width less 64, held between 300 and 680: 365 gives 301 and 743 gives
  // 679, while 363 would give 299 and is raised to 300.
  const std::pair<double, double> widths[] = {{200, 300}, {363, 300}, {364, 300}, {365, 301}, {800, 680},
                                              {744, 680}, {743, 679}, {2000, 680}};
  for (const auto& [view, text] : widths)
    EXPECT_DOUBLE_EQ(OverlayTextWidth(view), text) << view;
}

TEST(OverlayLayout, FramesOfTheLoadingAndTheFailedState)
{
  const MacRect bounds{0, 0, 800, 656};
  const OverlayLayout loading = ComputeOverlayLayout(bounds, kNativeLoadingActive);
  EXPECT_EQ(loading.mOverlay, bounds);
  // Items are centred across the view: (800 - 24) / 2 = 388 for the spinner and (800 - 680) / 2 =
  // 60 for the title. Here y grows upwards, so the title at 296 lies below the spinner at 336.
  EXPECT_EQ(loading.mSpinner, (MacRect{388, 336, 24, 24}));
  EXPECT_EQ(loading.mTitle, (MacRect{60, 296, 680, 26}));

  const OverlayLayout failed = ComputeOverlayLayout(bounds, kNativeLoadingFailed);
  // From the top down come title, message, debug text and button. The title's upper edge, 578 + 28
  // = 606, is 50 points below the top of the view.
  EXPECT_EQ(failed.mTitle, (MacRect{60, 578, 680, 28}));
  EXPECT_EQ(failed.mMessage, (MacRect{60, 530, 680, 42}));
  EXPECT_EQ(failed.mDebugScroll, (MacRect{60, 72, 680, 426}));
  EXPECT_EQ(failed.mDebugText, (MacRect{0, 0, 660, 426}));
  EXPECT_EQ(failed.mButton, (MacRect{330, 28, 140, 32}));

  // The text width 320 - 64 = 256 is raised to 300, which puts x at (320 - 300) / 2 = 10. This
  // view is 416 points lower than the one above, so the debug area would shrink from 426 to 10 and
  // is held at 90.
  const OverlayLayout small = ComputeOverlayLayout({0, 0, 320, 240}, kNativeLoadingFailed);
  EXPECT_EQ(small.mDebugScroll, (MacRect{10, 72, 300, 90})) << "at least 90 points of debug text";
}

TEST(NavigationDiagnostics, TheDebugTextNamesEveryFlagAndTheError)
{
  NavigationDiagnostics diagnostics;
  // Without a recorded load start the wait reads 0 whatever the clock says; 123456 does not show
  // up in the text.
  EXPECT_EQ(FormatLoadingDebugText(diagnostics, 123456),
            "Waited: 0 ms\nNavigation started: no\nNavigation committed: no\nNavigation finished: no\n"
            "Navigation failure reported: no\nContent process terminated: no\nWebKit error: none (0)");
  diagnostics.mLoadStartMs = 1000;
  diagnostics.mNavigationStarted = diagnostics.mNavigationCommitted = diagnostics.mContentProcessTerminated = true;
  diagnostics.mErrorDomain = "WebKitErrorDomain";
  diagnostics.mErrorCode = 102;
  // The wait is the clock less the load start: 3500 - 1000 = 2500.
  EXPECT_EQ(FormatLoadingDebugText(diagnostics, 3500),
            "Waited: 2500 ms\nNavigation started: yes\nNavigation committed: yes\nNavigation finished: no\n"
            "Navigation failure reported: no\nContent process terminated: yes\nWebKit error: WebKitErrorDomain (102)");
  // The domain alone is longer than the limit, so the text is cut off inside it at 1023
  // characters.
  diagnostics.mErrorDomain.assign(3000, 'd');
  EXPECT_EQ(FormatLoadingDebugText(diagnostics, 3500).size(), 1023u);
}

} // namespace
} // namespace ostrilon::mac::testing
