// The probe document that stands in for the editor document speaks the
// page's end of the protocol: the plug-in loads it, and the messages it sends
// on loading are ones the plug-in understands.

#include "plugin/editor_document.h"
#include "tests/support/editor_session.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

TEST(ProbeDocument, IsWhatThePluginLoadsAndDefinesThePageCalls)
{
  std::ifstream file(OSTRILON_PROBE_DOCUMENT, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  ASSERT_FALSE(text.str().empty());
  EXPECT_EQ(EditorDocumentText(), text.str());
  for (const char* function : {"function SPVFD(", "function SAMFD(", "function SMMFD(", "function SCVFD(",
                               "function SCMFD(", "msg: 'JSREADY'", "sendRequest(8, 'ready')"})
    EXPECT_NE(text.str().find(function), std::string::npos) << function;

  ScopedDataHome home;
  EditorSession session;
  const auto webView = session.OpenAndLoad();
  ASSERT_EQ(webView->mDocuments.size(), 1u);
  EXPECT_EQ(webView->mDocuments[0], text.str());
  // What the probe sends while it loads: the ready request, then readiness.
  session.Request(8, "ready");
  session.PageMessage(R"({"msg":"JSREADY"})");
  EXPECT_TRUE(session.Plugin().mEditorOpen.load());
}

} // namespace
