// The editor-init function: every opened editor gets the embedded editor
// document as its page, and the page is not live until it has been answered.

#include "tests/support/editor_session.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

// Reads the file in binary so that it can be compared byte for byte with what the web view
// received. A file that cannot be opened gives an empty string, which the size check in the test
// catches.
std::string BuiltDocument()
{
  std::ifstream in(OSTRILON_EDITOR_DOCUMENT, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectNotLive(EditorSession& session, const char* when)
{
  EXPECT_FALSE(session.Plugin().mEditorOpen.load()) << when;
  EXPECT_FALSE(session.Plugin().ContentLoaded()) << when;
}

// Takes the page live: the document load completes first, then the page reports readiness. A
// failed ASSERT here leaves only this helper, not the calling test.
void Answer(EditorSession& session, const std::shared_ptr<RecordingWebView>& webView)
{
  webView->CompleteDocumentLoad();
  session.PageMessage(R"({"msg":"JSREADY"})");
  ASSERT_TRUE(session.Plugin().mEditorOpen.load());
  ASSERT_TRUE(session.Plugin().ContentLoaded());
}

TEST(EditorDocumentLoading, OpeningClosingAndReopeningLoadsTheDocumentEachTime)
{
  ScopedDataHome home;
  EditorSession session;
  const std::string document = BuiltDocument();
  ASSERT_GT(document.size(), 100000u);

  for (const char* opening : {"first opening", "second opening", "third opening"})
  {
    const auto webView = session.OpenWebView();
    ASSERT_TRUE(webView);
    ASSERT_EQ(webView->mDocuments.size(), 1u) << opening;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both documents, each over 100000
    // bytes, on a mismatch.
    EXPECT_TRUE(webView->mDocuments[0] == document) << opening << ": the page is not the built document";
    ExpectNotLive(session, opening);
    Answer(session, webView);
    session.CloseEditor();
    EXPECT_TRUE(webView->mClosed);
    EXPECT_FALSE(session.Plugin().mEditorOpen.load());
  }
  // Each opening made its own web view; a closed one is not used again.
  EXPECT_EQ(session.Backend().WebViews().size(), 3u);
}

TEST(EditorDocumentLoading, LoadingADocumentIntoALivePageTakesItOutOfTheLiveState)
{
  ScopedDataHome home;
  EditorSession session;
  const auto webView = session.OpenWebView();
  Answer(session, webView);

  // The second load goes to the same web view, so it is recorded as document 1 beside the one from
  // opening.
  session.Plugin().LoadEditorDocument();
  ExpectNotLive(session, "right after the new load");
  ASSERT_EQ(webView->mDocuments.size(), 2u);
  EXPECT_TRUE(webView->mDocuments[1] == webView->mDocuments[0]);
}

} // namespace
