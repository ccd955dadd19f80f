/*
 * Checks that calls to the page wait until the page reports itself ready, and then arrive once and
 * in order behind a snapshot of the state. The tests open the editor through the delegate and play
 * WebKit's and the page's part by starting and committing navigations and by pinging with a
 * document identity. What the page received is read with TakeEvaluated, which also empties the
 * record, so each check sees only what came since the last one. The record holds the owner's
 * "SNAPSHOT" and "OPENED n" marks too, which lets one list prove the whole order.
 */
#include "mac_editor_fixture.h"

#include "mac/injected_scripts.h"

#include <gtest/gtest.h>

namespace ostrilon::mac::testing {
namespace {

using Scripts = std::vector<std::string>;

// One call is made before the commit and two after it, because neither the commit nor the finished
// load counts as readiness; only the ping does.
TEST(ReadinessHandshake, CallsMadeBeforeReadinessFollowTheSnapshotOnceEachInOrder)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  editor.StartDocumentNavigation();
  editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.500000)");
  editor.CommitAndFinishNavigation();
  editor.mDelegate.EvaluateOrQueueScript("SMMFD(144, 60, 100)");
  editor.mDelegate.EvaluateOrQueueScript("SPVFD(1, 0.250000)");
  EXPECT_TRUE(editor.TakeEvaluated().empty()) << "nothing reaches a page that is not ready";
  EXPECT_EQ(editor.mDelegate.PendingScriptCount(), 3u);

  editor.Ping("doc1");
  // The snapshot comes first so that a queued value lands on top of it and is not overwritten by
  // it. The acknowledgement follows the three calls, and the plug-in's editor opens last.
  EXPECT_EQ(editor.TakeEvaluated(),
            (Scripts{"SNAPSHOT", "SPVFD(0, 0.500000)", "SMMFD(144, 60, 100)", "SPVFD(1, 0.250000)", kJsReadyAckScript,
                     "OPENED 1"}));
  EXPECT_EQ(editor.mDelegate.PendingScriptCount(), 0u);
  EXPECT_EQ(editor.mDocumentId, "doc1");

  editor.mDelegate.EvaluateOrQueueScript("SPVFD(2, 1.000000)");
  EXPECT_EQ(editor.TakeEvaluated(), Scripts{"SPVFD(2, 1.000000)"}) << "a ready page gets calls at once";
}

TEST(ReadinessHandshake, TwentyPingsOfOneDocumentMakeOneStart)
{
  MacEditorFixture editor;
  editor.OpenReady("doc1");
  // The count starts at 1 because OpenReady has already sent the first ping: 1 + 19 = 20.
  for (int ping = 1; ping < 20; ++ping)
    editor.Ping("doc1");
  EXPECT_EQ(editor.mOwner.mSnapshots, 1);
  EXPECT_EQ(editor.mOwner.mOpened, 1);
  EXPECT_EQ(editor.TakeEvaluated(), (Scripts{"SNAPSHOT", kJsReadyAckScript, "OPENED 1"}));
}

// Each row: what happens, then what the page receives because of it.
struct HandshakeStep
{
  enum Kind
  {
    Navigate,   // a new navigation starts and commits (a reload)
    Ping,       // "JSREADY" with the identity (empty: none)
    Call,       // a page call
  } mKind;
  // The identity for a Ping and the script for a Call; Navigate ignores it.
  std::string mText;
  // The complete list, in order. An empty one requires that the page receives nothing in this
  // step.
  Scripts mReceived;
};

// Plays the steps on one editor, so each row builds on the state left by the rows before it. A
// failed ASSERT leaves only this function; the calling test goes on with its own checks.
void RunHandshake(MacEditorFixture& editor, const std::vector<HandshakeStep>& steps)
{
  for (size_t row = 0; row < steps.size(); ++row)
  {
    const HandshakeStep& step = steps[row];
    switch (step.mKind)
    {
    case HandshakeStep::Navigate:
      // Follows WebKit's order: the policy question, the provisional start, then the commit. A
      // refused reload would make the rest of the table meaningless, hence ASSERT.
      ASSERT_TRUE(editor.Host().DecideNavigationAction({kEditorDocumentAddress, true, NavigationType::Reload}));
      editor.Host().ProvisionalNavigationStarted(true);
      editor.CommitAndFinishNavigation();
      break;
    case HandshakeStep::Ping:
      editor.Ping(step.mText);
      break;
    case HandshakeStep::Call:
      editor.mDelegate.EvaluateOrQueueScript(step.mText);
      break;
    }
    // Reading after every row empties the record, so a call that arrives too early or too late is
    // reported at its own row.
    EXPECT_EQ(editor.TakeEvaluated(), step.mReceived) << "row " << row;
  }
}

TEST(ReadinessHandshake, ReloadsAndDocumentIdentities)
{
  MacEditorFixture editor;
  editor.OpenReady("doc1");
  // Drops the start made by OpenReady, which would otherwise be counted for row 0.
  editor.TakeEvaluated();
  // The call queued in row 6 goes out with the ping without identity in row 7. Row 8 therefore
  // sends a new snapshot but not that call again.
  RunHandshake(editor, {
    // A reload: calls wait for the new document, which gets a complete start.
    {HandshakeStep::Navigate, "", {}},
    {HandshakeStep::Call, "SPVFD(3, 0.100000)", {}},
    {HandshakeStep::Ping, "doc2", {"SNAPSHOT", "SPVFD(3, 0.100000)", kJsReadyAckScript, "OPENED 2"}},
    {HandshakeStep::Ping, "doc2", {}},
    // The bridge layer's own "JSREADY" without identity changes nothing now.
    {HandshakeStep::Ping, "", {}},
    // Another reload whose identity-less "JSREADY" comes first: it serves the
    // snapshot at once without a new opening (the plug-in's editor is still
    // open); the first ping with the identity then makes a complete start.
    {HandshakeStep::Navigate, "", {}},
    {HandshakeStep::Call, "SPVFD(4, 0.200000)", {}},
    {HandshakeStep::Ping, "", {"SNAPSHOT", "SPVFD(4, 0.200000)", kJsReadyAckScript}},
    {HandshakeStep::Ping, "doc3", {"SNAPSHOT", kJsReadyAckScript, "OPENED 3"}},
    {HandshakeStep::Ping, "doc3", {}},
    {HandshakeStep::Call, "SPVFD(5, 0.300000)", {"SPVFD(5, 0.300000)"}},
  });
  // doc1, doc2 and doc3 opened once each; the pings without identity added none.
  EXPECT_EQ(editor.mOwner.mOpened, 3);
  EXPECT_EQ(editor.mDocumentId, "doc3");
}

TEST(ReadinessHandshake, ClosingDiscardsQueuedCallsAndReopeningLoadsAgain)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  editor.StartDocumentNavigation();
  editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.500000)");
  editor.mDelegate.CloseEditor();
  EXPECT_EQ(editor.mDelegate.PendingScriptCount(), 0u);
  EXPECT_EQ(editor.mOwner.mClosed, 0) << "the plug-in's editor never opened";

  editor.OpenReady("doc9");
  // One load for each opening, although the first never became ready.
  EXPECT_EQ(editor.mDocumentLoads, 2);
  // The mark is "OPENED 1" because the first editor was closed before its page was ready.
  EXPECT_EQ(editor.TakeEvaluated(), (Scripts{"SNAPSHOT", kJsReadyAckScript, "OPENED 1"}))
    << "nothing of the first editor reaches the second";
}

TEST(ReadinessHandshake, APageThatNeverBecomesReadyKeepsOnlyTheNewestCalls)
{
  MacEditorFixture editor;
  editor.mDelegate.OpenEditor(editor.Parent());
  editor.StartDocumentNavigation();
  // 100 calls more than the queue holds, so "call 0" to "call 99" must be dropped.
  const size_t made = MacEditorDelegate::kMaxPendingScripts + 100;
  for (size_t i = 0; i < made; ++i)
    editor.mDelegate.EvaluateOrQueueScript("call " + std::to_string(i));
  EXPECT_EQ(editor.mDelegate.PendingScriptCount(), MacEditorDelegate::kMaxPendingScripts);
  ASSERT_EQ(editor.mWorkspace.mLog.size(), 1u) << "the dropping is logged once";

  editor.CommitAndFinishNavigation();
  editor.Ping("doc1");
  const Scripts evaluated = editor.TakeEvaluated();
  // The three extra entries are the snapshot, the acknowledgement and the opening. ASSERT guards
  // the indexing below.
  ASSERT_EQ(evaluated.size(), MacEditorDelegate::kMaxPendingScripts + 3);
  // Index 0 is the snapshot, so the kept calls fill index 1 to kMaxPendingScripts, and the last of
  // them is the newest one made.
  EXPECT_EQ(evaluated[1], "call 100") << "the oldest gave way";
  EXPECT_EQ(evaluated[MacEditorDelegate::kMaxPendingScripts], "call " + std::to_string(made - 1));
}

// Without a web view there is no page that could ever take the calls, so they must not pile up,
// whether the editor was never opened or has been closed.
TEST(ReadinessHandshake, CallsWithoutAWebViewAreDroppedNotQueued)
{
  MacEditorFixture editor;
  for (int i = 0; i < 100; ++i)
    editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.500000)");
  EXPECT_EQ(editor.mDelegate.PendingScriptCount(), 0u) << "never opened";

  editor.OpenReady("doc1");
  editor.mDelegate.CloseEditor();
  for (int i = 0; i < 100; ++i)
    editor.mDelegate.EvaluateOrQueueScript("SPVFD(0, 0.500000)");
  EXPECT_EQ(editor.mDelegate.PendingScriptCount(), 0u) << "closed";

  // Opening alone is enough for queueing to begin; no navigation has started yet.
  editor.mDelegate.OpenEditor(editor.Parent());
  editor.mDelegate.EvaluateOrQueueScript("SPVFD(1, 0.500000)");
  EXPECT_EQ(editor.mDelegate.PendingScriptCount(), 1u) << "held between the web view's creation and readiness";
}

} // namespace
} // namespace ostrilon::mac::testing
