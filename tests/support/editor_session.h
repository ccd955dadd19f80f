#pragma once

#include "host/hosting/headless_host.h"
#include "plugin/vaskor_ostrilon.h"
#include "tests/support/page_call_decoder.h"
#include "tests/support/recording_web_view.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrilon::test {

// One plug-in instance in the headless host with its editor shown in a
// recording web view: the host opens and closes the editor, the test plays
// the page (its messages and the web view's events) and reads back every
// page call the plug-in made, decoded.
class EditorSession
{
public:
  explicit EditorSession(HeadlessHost::Options options = {});
  ~EditorSession();

  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  HeadlessHost& Host() { return *mHost; }
  VaskorOstrilon& Plugin() { return *mPlugin; }
  RecordingWebViewBackend& Backend() { return mBackend; }
  RecordingPlatformServices& Platform() { return mPlatform; }

  // The host's window the editor goes into.
  static void* ParentWindow() { return reinterpret_cast<void*>(0x5A17); }

  // The host attaches the editor; the web view's creation completes later.
  void* OpenEditor() { return mPlugin->OpenEditor(ParentWindow()); }
  // OpenEditor, then the creation completes (the document is handed over).
  std::shared_ptr<RecordingWebView> OpenWebView();
  // OpenWebView, then the document's navigation completes: the page gets its
  // snapshot and the editor counts as open.
  std::shared_ptr<RecordingWebView> OpenAndLoad();
  void CloseEditor() { mPlugin->CloseEditor(); }
  // The web view in use (the latest created), or null.
  std::shared_ptr<RecordingWebView> WebView() const { return mBackend.Latest(); }

  // The page posts a message (JSON text) through the web view.
  void PageMessage(const std::string& json);
  // The page's request: "SAMFUI" with the tag and the data's base64.
  void Request(int tag, const std::string& data, int controlTag = -1);

  // Editor timer ticks of 50 ms each on the UI thread.
  void Tick(int ticks = 1) { mHost->AdvanceUiTime(50 * ticks); }

  // The page calls made since the last call of TakeCalls, decoded.
  std::vector<PageCall> TakeCalls();
  // Forgets the page calls made so far.
  void DropCalls() { TakeCalls(); }

private:
  RecordingWebViewBackend mBackend;
  RecordingPlatformServices mPlatform;
  std::unique_ptr<HeadlessHost> mHost;
  VaskorOstrilon* mPlugin = nullptr;
  // Per web view record, how many of its scripts TakeCalls has returned.
  std::vector<size_t> mTaken;
};

// Base64 of text, as the page's btoa makes it for byte strings.
std::string PageBase64(const std::string& text);

} // namespace ostrilon::test
