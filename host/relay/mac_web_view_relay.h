#pragma once

#include "mac/mac_editor_delegate.h"
#include "mac/mac_platform.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ostrilon {

// The macOS editor host's platform played by a browser at the other end of
// the relay: what WebKit and AppKit would be asked (make the web view with its
// configuration and injected scripts, load the document, evaluate scripts,
// frames, teardown; the root view in the host's view; URLs to open, log lines)
// goes out as events, and what WebKit would report (navigation actions and
// responses, provisional start, commit, finish, failure, the end of the content
// process, page messages, new-window requests, finished evaluations) comes in
// as commands and reaches the editor through the same calls the macOS
// classes make. UI thread only.
//
// Events ("event" names the kind; "view" is the web view's number, 1 for the
// first one made):
//   mac-web-view-create  view, frame {x,y,width,height}, messageHandler,
//                        scripts [{source, time "start"|"end", mainFrameOnly}],
//                        configurationKeys, preferenceKeys, webViewKeys
//                        (objects of key: bool), customScheme, magnification
//   mac-load-html        view, html (loaded with no base address: about:blank)
//   mac-evaluate         view, id (1, 2, ... per view), script
//   mac-web-view-frame   view, frame;  mac-page-zoom  view, zoom
//   mac-detach-delegates, mac-stop-loading, mac-remove-from-superview  view
//   mac-remove-message-handler  view, name
//   mac-root-view        action "create"|"attach"|"frame"|"remove", frame
//   mac-open-url  url;   mac-log  line
// Commands ("cmd" names the kind; a command for a web view that is gone, or
// whose delegate or handler was detached, changes nothing, as WebKit calls no
// detached delegate); what the command answers goes into its "done":
//   mac-navigation-action    view, url, mainFrame, type ("link", "form",
//                            "back-forward", "reload", "resubmit", "other")
//                            -> allow
//   mac-navigation-response  view, url, mimeType -> decision ("cancel",
//                            "allow", "download")
//   mac-provisional-start, mac-commit, mac-finish, mac-content-process-terminated  view
//   mac-fail                 view, domain (or null), code, provisional
//   mac-script-message       view, name, body (any JSON; only an object or an
//                            array can be written as JSON text by the platform)
//   mac-scripts-done         view, through (the last id evaluated), failures
//                            [{id, error}]
//   mac-new-window           view, url (or null)
class MacWebViewRelay final : public mac::IMacWebKit, public mac::IMacViews, public mac::IMacWorkspace
{
public:
  // Sends one event: its name and its fields (the relay's RelayEvents::Emit).
  using EventSink = std::function<void(const std::string& name, nlohmann::json fields)>;

  explicit MacWebViewRelay(EventSink sink);
  ~MacWebViewRelay() override;

  MacWebViewRelay(const MacWebViewRelay&) = delete;
  MacWebViewRelay& operator=(const MacWebViewRelay&) = delete;

  // The platform to hand to UseMacEditorHost.
  mac::MacPlatform Platform() { return mac::MacPlatform{*this, *this, *this}; }

  // Carries out a command whose name starts with "mac-" and gives the fields
  // of its answer; nothing for any other command (left to the caller). A malformed mac command (a field missing or
  // of the wrong type, an unknown name) throws std::exception and changes
  // nothing.
  std::optional<nlohmann::json> HandleCommand(const nlohmann::json& command);

  // The relay's clock: runs the one-shot timers that are due.
  void AdvanceMilliseconds(int64_t elapsedMs);

  // IMacWebKit
  mac::MacWebViewParts CreateWebView(const mac::MacRect& frame, const mac::WebViewConfigurationPlan& plan,
                                     mac::MacWebViewHost& owner) override;
  bool HasPageZoom() const override { return true; }
  bool HasDownloadResponses() const override { return true; }

  // IMacViews
  std::unique_ptr<mac::IMacRootView> CreateRootView(mac::MacEditorDelegate& delegate) override;

  // IMacWorkspace
  void OpenUrl(const std::string& url) override;
  void Log(const std::string& line) override;
  void SetPasteboardString(const std::string& text) override;
  std::string TemporaryDirectory() override;
  std::string NewUuid() override;
  void CreateDirectories(const std::string& path) override;
  std::string ProcessName() override { return "ostrilon-host"; }
  int ProcessId() override;
  std::string OperatingSystemVersion() override { return "relay"; }
  int64_t SteadyMilliseconds() override { return mNowMs; }

  class RelayWebView;
  class RelayTimers;

private:
  // The companions WebKit would hold: each reaches the web view's owner while
  // it is attached.
  struct Companions
  {
    mac::MacWebViewHost* mOwner = nullptr;
    bool mDelegatesAttached = true;
    bool mHandlerAttached = true;
  };

  void Emit(nlohmann::json event);
  // The companions of the web view the command names, when it still exists.
  std::shared_ptr<Companions> Find(const nlohmann::json& command);

  EventSink mSink;
  std::unique_ptr<RelayTimers> mTimers;
  int64_t mNowMs = 0;
  int mViews = 0;
  int mUuids = 0;
  // Every web view still alive, by number.
  std::map<int, std::weak_ptr<Companions>> mCompanions;
  std::map<int, RelayWebView*> mWebViews;
};

} // namespace ostrilon
