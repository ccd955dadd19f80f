// The macOS editor's platform over the relay: the real plug-in's editor with
// its macOS bodies, driven by commands as the browser sends them, answering
// with the events the browser acts on.

#include "host/relay/mac_web_view_relay.h"

#include "bridge/web_view_editor_delegate_mac.h"
#include "host/hosting/headless_host.h"
#include "mac/injected_scripts.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

using nlohmann::json;

// Joins a real plug-in instance to a relay and plays the browser's part: commands go in through
// Command, and the events they cause are read back with Take.
class MacRelaySession
{
public:
  MacRelaySession()
    : mRelay([this](const std::string& name, json fields) {
      // The name is stored inside the fields, so one json holds the whole event and can be
      // compared with a literal.
      fields["event"] = name;
      mEvents.push_back(std::move(fields));
    })
  {
    vst3::IPluginFactory* factory = GetPluginFactory();
    std::string error;
    mHost = HeadlessHost::Create(*factory, {}, &error);
    // The factory reference is given back before the check, so the throw below does not leak it.
    factory->release();
    if (!mHost)
      throw std::runtime_error("the plug-in could not be created: " + error);
    mPlugin = &static_cast<VaskorOstrilon&>(mHost->Processor());
    // This must come before OpenEditor, because the editor's events reach mEvents through this
    // platform.
    UseMacEditorHost(*mPlugin, mRelay.Platform());
  }
  // Closing emits events, so it happens here while the relay and mEvents still exist. A test may
  // have closed the editor itself, so CloseEditor has to accept a second call.
  ~MacRelaySession() { mPlugin->CloseEditor(); }

  // The command's answer (the fields of its "done").
  json Command(json command)
  {
    // A command that is not the web view's gives no value. That is recorded as a failure and
    // turned into a null json, so the empty optional is not read.
    std::optional<json> answer = mRelay.HandleCommand(command);
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(json());
  }
  // Leaves the list empty, so the next call returns just the events emitted in between.
  std::vector<json> Take() { return std::exchange(mEvents, {}); }
  // The kinds of the events taken, with the action of root-view events.
  static std::vector<std::string> Kinds(const std::vector<json>& events)
  {
    std::vector<std::string> kinds;
    for (const json& event : events)
      kinds.push_back(event["event"].get<std::string>() +
                      (event.contains("action") ? " " + event["action"].get<std::string>() : ""));
    return kinds;
  }
  static std::vector<std::string> Scripts(const std::vector<json>& events)
  {
    std::vector<std::string> scripts;
    for (const json& event : events)
      if (event["event"] == "mac-evaluate")
        scripts.push_back(event["script"].get<std::string>());
    return scripts;
  }
  // The browser's part of the document load, up to its first ping.
  void LoadDocument(int view, const std::string& documentId)
  {
    // The document's own load is a main-frame navigation to about:blank, and it has to be allowed
    // before the later steps make sense.
    EXPECT_EQ(Command({{"cmd", "mac-navigation-action"}, {"view", view}, {"url", "about:blank"}, {"mainFrame", true},
                       {"type", "other"}}),
              (json{{"allow", true}}));
    Command({{"cmd", "mac-provisional-start"}, {"view", view}});
    Command({{"cmd", "mac-commit"}, {"view", view}});
    // The ping script is injected at document start, so its message can arrive before mac-finish,
    // as it does here.
    Command({{"cmd", "mac-script-message"}, {"view", view}, {"name", "callback"},
             {"body", {{"msg", "JSREADY"}, {"documentId", documentId}}}});
    Command({{"cmd", "mac-finish"}, {"view", view}});
  }

  // Declared first, so it is in place before the plug-in is created and outlives it.
  test::ScopedDataHome mHome;
  // Declared before mRelay, whose callback writes to it.
  std::vector<json> mEvents;
  MacWebViewRelay mRelay;
  // Declared after mRelay, so the plug-in is destroyed while the relay it talks to still exists.
  std::unique_ptr<HeadlessHost> mHost;
  VaskorOstrilon* mPlugin = nullptr;
  int mParentView = 0;
};

TEST(MacWebViewRelay, OpeningAndTheFirstPingGoOutAsTheBrowserNeedsThem)
{
  MacRelaySession session;
  session.mPlugin->OpenEditor(&session.mParentView);
  std::vector<json> events = session.Take();
  // The order is part of the expectation: the web view is created between the root view's first
  // frame and its attachment, and the HTML is loaded last.
  EXPECT_EQ(MacRelaySession::Kinds(events),
            (std::vector<std::string>{"mac-root-view create", "mac-root-view frame", "mac-web-view-create",
                                      "mac-root-view attach", "mac-root-view frame", "mac-web-view-frame",
                                      "mac-page-zoom", "mac-load-html"}));
  const json& create = events[2];
  EXPECT_EQ(create["view"], 1);
  EXPECT_EQ(create["frame"], (json{{"x", 0.0}, {"y", 0.0}, {"width", 800.0}, {"height", 656.0}}));
  EXPECT_EQ(create["messageHandler"], "callback");
  // The ping script is listed after the message function although both run at document start.
  EXPECT_EQ(create["scripts"], (json::array({
    {{"source", mac::kMessageFunctionScript}, {"time", "start"}, {"mainFrameOnly", true}},
    {{"source", mac::kViewportMetaScript}, {"time", "end"}, {"mainFrameOnly", true}},
    {{"source", mac::kJsReadyPingScript}, {"time", "start"}, {"mainFrameOnly", true}},
  })));
  EXPECT_EQ(create["configurationKeys"], json::object());
  EXPECT_EQ(create["preferenceKeys"], json::object());
  EXPECT_NE(events.back()["html"].get<std::string>().find("<html"), std::string::npos);

  session.LoadDocument(1, "doc1");
  events = session.Take();
  const std::vector<std::string> scripts = MacRelaySession::Scripts(events);
  // This is an ASSERT because the lines below index into the list.
  ASSERT_GT(scripts.size(), 3u);
  // A result of 0 from rfind with position 0 means that the script starts with this text.
  EXPECT_EQ(scripts[0].rfind("SAMFD(-1, ", 0), 0u) << "the parameter snapshot first";
  EXPECT_EQ(scripts[1], mac::kJsReadyAckScript);
  EXPECT_TRUE(session.mPlugin->UIOpened());
  EXPECT_EQ(session.mPlugin->DocumentId(), "doc1");
}

TEST(MacWebViewRelay, NavigationsAwayAreRefusedAndWebAddressesGoToTheBrowser)
{
  MacRelaySession session;
  session.mPlugin->OpenEditor(&session.mParentView);
  session.LoadDocument(1, "doc1");
  session.Take();
  // One command has two effects: the answer keeps the page where it is, and an event, checked
  // below, passes the address to the browser.
  EXPECT_EQ(session.Command({{"cmd", "mac-navigation-action"}, {"view", 1}, {"url", "https://example.org/"},
                             {"mainFrame", true}, {"type", "link"}}),
            (json{{"allow", false}}));
  EXPECT_EQ(session.Command({{"cmd", "mac-navigation-response"}, {"view", 1}, {"url", "about:blank"},
                             {"mimeType", "application/zip"}}),
            (json{{"decision", "allow"}}))
    << "shown, never downloaded";
  // Three new-window requests follow, but just the mailto one may cause an event; the file address
  // and the null one are dropped.
  session.Command({{"cmd", "mac-new-window"}, {"view", 1}, {"url", "file:///etc/passwd"}});
  session.Command({{"cmd", "mac-new-window"}, {"view", 1}, {"url", nullptr}});
  session.Command({{"cmd", "mac-new-window"}, {"view", 1}, {"url", "mailto:someone@example.org"}});
  // The first entry comes from the refused navigation above, the second from the new-window
  // request.
  EXPECT_EQ(session.Take(), (std::vector<json>{
    {{"event", "mac-open-url"}, {"url", "https://example.org/"}},
    {{"event", "mac-open-url"}, {"url", "mailto:someone@example.org"}},
  }));
}

TEST(MacWebViewRelay, AClosedWebViewHearsNothingAndMalformedCommandsChangeNothing)
{
  MacRelaySession session;
  session.mPlugin->OpenEditor(&session.mParentView);
  session.Take();
  // HandleCommand is called directly here, since Command expects an answer and these calls throw.
  EXPECT_THROW(session.mRelay.HandleCommand({{"cmd", "mac-commit"}}), std::exception) << "no view";
  EXPECT_THROW(session.mRelay.HandleCommand({{"cmd", "mac-navigation-action"}, {"view", 1}, {"url", "about:blank"},
                                             {"mainFrame", true}, {"type", "teleport"}}),
               std::exception);
  EXPECT_THROW(session.mRelay.HandleCommand({{"cmd", "mac-unknown"}, {"view", 1}}), std::exception);
  // Unlike mac-unknown, which throws, a command outside the web view's set returns no value, so
  // the caller can handle it elsewhere.
  EXPECT_FALSE(session.mRelay.HandleCommand({{"cmd", "tick"}}).has_value()) << "not the web view's";
  EXPECT_TRUE(session.Take().empty());

  // A failing evaluation is written to the log; the next one runs.
  session.LoadDocument(1, "doc1");
  const std::vector<json> evaluations = session.Take();
  // The failure names evaluation 2, and its text comes back as one log line with "Error " in
  // front.
  session.Command({{"cmd", "mac-scripts-done"}, {"view", 1}, {"through", 2},
                   {"failures", {{{"id", 2}, {"error", "ReferenceError: SAMFD"}}}}});
  EXPECT_EQ(session.Take(), (std::vector<json>{{{"event", "mac-log"}, {"line", "Error ReferenceError: SAMFD"}}}));

  session.mPlugin->CloseEditor();
  // Delegates are detached before loading stops, and the message handler goes before the views are
  // removed.
  EXPECT_EQ(MacRelaySession::Kinds(session.Take()),
            (std::vector<std::string>{"mac-detach-delegates", "mac-stop-loading", "mac-remove-message-handler",
                                      "mac-remove-from-superview", "mac-root-view remove"}));
  // The view number is still accepted after closing: Command expects an answer, but the late ping
  // must not reopen the UI or set a document id.
  session.Command({{"cmd", "mac-script-message"}, {"view", 1}, {"name", "callback"},
                   {"body", {{"msg", "JSREADY"}, {"documentId", "late"}}}});
  session.Command({{"cmd", "mac-provisional-start"}, {"view", 1}});
  // The same address was allowed while the editor was open; a closed view refuses it.
  EXPECT_EQ(session.Command({{"cmd", "mac-navigation-action"}, {"view", 1}, {"url", "about:blank"},
                             {"mainFrame", true}, {"type", "reload"}}),
            (json{{"allow", false}}));
  EXPECT_TRUE(session.Take().empty());
  EXPECT_FALSE(session.mPlugin->UIOpened());
  EXPECT_TRUE(session.mPlugin->DocumentId().empty());
}

} // namespace
} // namespace ostrilon
