// The editor document of the macOS deliverable with the web view's injected
// scripts around it, as WebKit injects them, in headless Chromium: the page
// keeps working, its readiness pings carry one document identity, and the
// viewport script's two globals meet nothing of the document's own.

#include "mac/injected_scripts.h"
#include "editor/editor_document_chunks.h"
#include "editor/editor_document_decoding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace ostrilon::mac {
namespace {

// The page's channel to the plug-in, recording into a DOM attribute that the
// dumped DOM shows; and the page's errors.
constexpr char kRecorder[] =
  "window.macPosts = []; window.macErrors = [];"
  "window.addEventListener('error', function(e) { window.macErrors.push(String(e.message)); });"
  "window.webkit = { messageHandlers: { callback: { postMessage: function(m) {"
  "  window.macPosts.push(m);"
  "  document.documentElement.setAttribute('data-mac-posts', JSON.stringify(window.macPosts));"
  "} } } };";

// Runs after the document's own scripts, before the viewport script. A global
// declared with var or function is a property of the window; one declared
// with let or const would make the viewport script fail (recorded as an error).
constexpr char kGlobalsProbe[] =
  "document.documentElement.setAttribute('data-mac-globals', ('meta' in window) + ',' + ('head' in window));";

constexpr char kAfterViewport[] =
  "document.documentElement.setAttribute('data-mac-viewports',"
  " String(document.head.querySelectorAll('meta[name=viewport]').length));"
  "document.documentElement.setAttribute('data-mac-errors', JSON.stringify(window.macErrors));";

std::string Script(const std::string& text)
{
  return "<script>" + text + "</script>";
}

// The document with the scripts that WebKit injects at its start (before the
// first element) and its end (after the last), as this web view configures them.
std::string InjectedPage()
{
  std::string document = DecodeEditorDocument(kEditorDocumentMac).text;
  const std::string start = Script(std::string(kRecorder) + kMessageFunctionScript + "\n" + kJsReadyPingScript);
  const size_t head = document.find("<head>");
  EXPECT_NE(head, std::string::npos) << "the document has a head";
  document.insert(head == std::string::npos ? 0 : head + 6, start);
  const std::string end = Script(kGlobalsProbe) + Script(kViewportMetaScript) + Script(kAfterViewport);
  const size_t body = document.rfind("</body>");
  document.insert(body == std::string::npos ? document.size() : body, end);
  return document;
}

std::string Attribute(const std::string& dom, const std::string& name)
{
  const std::string key = name + "=\"";
  const size_t at = dom.find(key);
  if (at == std::string::npos)
    return {};
  const size_t end = dom.find('"', at + key.size());
  std::string value = dom.substr(at + key.size(), end - at - key.size());
  for (size_t quote; (quote = value.find("&quot;")) != std::string::npos;)
    value.replace(quote, 6, "\"");
  return value;
}

// A path quoted for the shell.
std::string Quoted(const std::string& text)
{
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TEST(EditorDocumentInWebKitsScripts, PingsCarryOneIdentityAndTheViewportScriptClashesWithNothing)
{
  // The page, the browser's profile, and the home, configuration and cache
  // folders the browser would otherwise take from the user's are one folder
  // of this test's.
  std::string pattern = (std::filesystem::temp_directory_path() / "ostrilon-mac-page-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path scratch = pattern;
  const std::filesystem::path page = scratch / "page.html";
  const std::filesystem::path home = scratch / "home";
  std::filesystem::create_directory(home);
  std::ofstream(page) << InjectedPage();
  // The browser's engine without windows of its own, in virtual time: the
  // first ping and three repetitions 500 ms apart.
  const std::string command = "HOME=" + Quoted(home.string()) + " XDG_CONFIG_HOME=" +
                              Quoted((scratch / "config").string()) + " XDG_CACHE_HOME=" +
                              Quoted((scratch / "cache").string()) +
                              " chromium-headless-shell --headless --no-sandbox --disable-gpu --user-data-dir=" +
                              Quoted((scratch / "profile").string()) + " --virtual-time-budget=1700 --dump-dom " +
                              Quoted("file://" + page.string()) + " 2>/dev/null";
  std::string dom;
  if (FILE* pipe = popen(command.c_str(), "r"))
  {
    // The browser's processes share its output: the end of it comes when the
    // last of them has ended.
    char buffer[65536];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      dom.append(buffer, read);
    EXPECT_EQ(pclose(pipe), 0) << "chromium-headless-shell must be installed (scripts/setup.sh)";
  }
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "the browser wrote into the home folder it was given";
  // A file system may report a folder busy for a moment after its last user.
  std::error_code removal;
  for (int attempt = 0; attempt < 100 && std::filesystem::exists(scratch); ++attempt)
  {
    if (std::filesystem::remove_all(scratch, removal) == static_cast<std::uintmax_t>(-1))
      ::usleep(50000);
  }
  EXPECT_FALSE(std::filesystem::exists(scratch)) << removal.message();
  ASSERT_FALSE(dom.empty()) << "the browser did not run";

  EXPECT_EQ(Attribute(dom, "data-mac-globals"), "false,false")
    << "the document defines no global named meta or head";
  EXPECT_EQ(Attribute(dom, "data-mac-viewports"), "2") << "the document's own viewport and the injected one";
  EXPECT_EQ(Attribute(dom, "data-mac-errors"), "[]");

  const nlohmann::json posts = nlohmann::json::parse(Attribute(dom, "data-mac-posts"), nullptr, false);
  ASSERT_TRUE(posts.is_array());
  std::string documentId;
  int pings = 0;
  for (const nlohmann::json& post : posts)
  {
    if (!post.is_object() || post.value("msg", "") != "JSREADY" || !post.contains("documentId"))
      continue;
    ++pings;
    if (documentId.empty())
      documentId = post["documentId"].get<std::string>();
    EXPECT_EQ(post["documentId"], documentId);
  }
  EXPECT_FALSE(documentId.empty());
  // Nobody acknowledges here, so the ping repeats every 500 ms: about four in
  // the budget, one more or less depending on when the page's parsing ends.
  EXPECT_GE(pings, 3) << "the ping repeats without an acknowledgement";
  EXPECT_LE(pings, 5) << "one ping every 500 ms, not more often";
}

} // namespace
} // namespace ostrilon::mac
