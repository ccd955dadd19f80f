/*
 * Compares the plan from MakeWebViewConfigurationPlan with literal expectations for two sets of
 * inputs, then checks the injected scripts by what they do when Node runs them. For the second
 * part the script texts go to a temporary folder, a harness runs as a child process, and its
 * standard output is parsed as JSON. The two InjectedScripts tests read that one result through a
 * function-local static. Either of them can therefore run first, or alone, and the process is
 * started once.
 */
#include "mac/injected_scripts.h"
#include "mac/web_view_configuration.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace ostrilon::mac {
namespace {

TEST(WebViewConfiguration, ThreeMainFrameScriptsAndNoKeyThatWidensThePagesReach)
{
  const WebViewConfigurationPlan plan = MakeWebViewConfigurationPlan(true, false, "");
  EXPECT_EQ(plan.mMessageHandlerName, "callback");
  EXPECT_TRUE(plan.mConfigurationKeys.empty()) << "no universal access from file addresses";
  EXPECT_TRUE(plan.mPreferenceKeys.empty()) << "no developer extras, no pasteboard access from scripts";
  EXPECT_TRUE(plan.mCustomScheme.empty()) << "no URL scheme handler";
  EXPECT_TRUE(plan.mWebViewKeys.empty()) << "an opaque web view keeps drawing its background";
  EXPECT_FALSE(plan.mAllowsMagnification);
  // This is an ASSERT because the lines below index the vector, which would be undefined for a
  // shorter list.
  ASSERT_EQ(plan.mUserScripts.size(), 3u);
  EXPECT_EQ(plan.mUserScripts[0], (UserScriptPlan{kMessageFunctionScript, InjectionTime::DocumentStart, true}));
  EXPECT_EQ(plan.mUserScripts[1], (UserScriptPlan{kViewportMetaScript, InjectionTime::DocumentEnd, true}));
  EXPECT_EQ(plan.mUserScripts[2], (UserScriptPlan{kJsReadyPingScript, InjectionTime::DocumentStart, true}));

  // With both flags flipped and a scheme given, the preference and web view lists that were empty
  // above hold exactly one entry each, and the scheme comes back unchanged.
  const WebViewConfigurationPlan other = MakeWebViewConfigurationPlan(false, true, "ostrilon");
  EXPECT_EQ(other.mPreferenceKeys, (std::vector<KeySetting>{{"developerExtrasEnabled", true}}));
  EXPECT_EQ(other.mCustomScheme, "ostrilon");
  EXPECT_EQ(other.mWebViewKeys, (std::vector<KeySetting>{{"drawsBackground", false}}));
}

std::string RunHarnessOnce();

// What the harness printed, run once for all tests.
const nlohmann::json& HarnessResult()
{
  // With exceptions turned off, output that is empty or not JSON parses to a discarded value. Its
  // is_object() is false, so the tests stop at their first ASSERT instead of throwing.
  static const nlohmann::json result = nlohmann::json::parse(RunHarnessOnce(), nullptr, false);
  return result;
}

std::string RunHarnessOnce()
{
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("ostrilon-injected-scripts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto write = [&folder](const char* name, const char* text) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path reaches the command line.
    std::ofstream(folder / name) << text;
    return (folder / name).string();
  };
  const std::string command = "node " OSTRILON_INJECTED_SCRIPTS_HARNESS " " +
                              write("message.js", kMessageFunctionScript) + " " + write("ping.js", kJsReadyPingScript) +
                              " " + write("viewport.js", kViewportMetaScript);
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r"))
  {
    char buffer[4096];
    size_t read = 0;
    // Reading on until fread returns 0 drains the pipe before pclose waits for the child to exit.
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      output.append(buffer, read);
    // EXPECT is needed here, since ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(pclose(pipe), 0) << "node must be installed (scripts/setup.sh)";
  }
  std::filesystem::remove_all(folder);
  return output;
}

TEST(InjectedScripts, TheReadinessPingInDocuments)
{
  const nlohmann::json& result = HarnessResult();
  ASSERT_TRUE(result.is_object()) << "the harness did not run";

  // Both start events fire: one series of 20 pings, 500 ms apart, one identity.
  std::vector<int> times;
  // The expected times run 0, 500, 1000 and so on up to 9500.
  for (int i = 0; i < 20; ++i)
    times.push_back(i * 500);
  EXPECT_EQ(result["bothEvents"]["times"].get<std::vector<int>>(), times);
  const std::string id = result["bothEvents"]["documentId"].get<std::string>();
  EXPECT_GE(id.size(), 9u);
  ASSERT_EQ(result["bothEvents"]["messages"].size(), 1u) << "every ping carries the same message";
  EXPECT_EQ(nlohmann::json::parse(result["bothEvents"]["messages"][0].get<std::string>()),
            (nlohmann::json{{"msg", "JSREADY"}, {"documentId", id}}));
  EXPECT_EQ(result["loadOnly"], 20);
  EXPECT_EQ(result["notStarted"], 0) << "nothing before the document has loaded";
  EXPECT_EQ(result["ackedBefore"]["sent"], 0);
  EXPECT_EQ(result["ackedBefore"]["timers"], 0);
  EXPECT_EQ(result["ackedAfterThree"], 3);
  EXPECT_NE(result["secondDocumentId"].get<std::string>(), id);
  // Twenty pings have 19 gaps between them, hence 19 timers.
  EXPECT_EQ(result["throwingSender"]["timers"], 19) << "a ping that throws still counts";
}

TEST(InjectedScripts, TheViewportScriptAddsItsMetaElementToTheHead)
{
  const nlohmann::json& result = HarnessResult();
  ASSERT_TRUE(result.is_object()) << "the harness did not run";
  // Both sides are parsed JSON, so key order and spacing in the literal do not matter, while the
  // order of array elements does.
  EXPECT_EQ(result["viewport"]["appended"],
            nlohmann::json::parse(R"([{"tag":"meta","name":"viewport","content":"width=device-width, initial-scale=1.0, )"
                                  R"(maximum-scale=1.0, user-scalable=no, shrink-to-fit=YES"}])"));
  // Kept as the page has always had it: the script leaves two globals behind.
  EXPECT_EQ(result["viewport"]["globals"], nlohmann::json::parse(R"(["head","meta"])"));
}

} // namespace
} // namespace ostrilon::mac
