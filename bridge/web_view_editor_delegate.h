#pragma once

#include "framework/core/editor_key_event.h"
#include "framework/core/ieditor_delegate.h"
#include "framework/core/iweb_view.h"
#include "interfaces/vst3/edit_controller.h"
#include "interfaces/vst3/owned.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ostrilon {

namespace vst3 {
class IPlugView;
} // namespace vst3

// Message tags of the arbitrary messages between the plug-in and its editor.
inline constexpr int kMsgJson = -1;
inline constexpr int kMsgPluginInfo = -2;
// The four characters "VST3" read as a big-endian number: the host context the
// VST 3 view hands over (never accepted from the page).
inline constexpr int kMsgHostContext = 0x56535433;

// The editor delegate that shows its editor in a web view: owns the web view
// while the editor is open, keeps the page's load and readiness state, runs the
// editor-init function once per opened editor, carries the page calls and page
// messages of the editor protocol, and hands the space key back to the host.
// UI thread only.
class WebViewEditorDelegate : public IEditorDelegate, public IWebView
{
public:
  static constexpr int32_t kDefaultMaxJSStringLength = 1048576;

  explicit WebViewEditorDelegate(int paramCount);
  ~WebViewEditorDelegate() override;

  // Editor window.
  void* OpenEditor(void* parent) override;
  void CloseEditor() override;
  void HandleParentResize(int width, int height) override;
  // Resize asked for by the page, in CSS pixels.
  void ResizeEditor(int width, int height);

  // Keys: only the space bar is handed to the host's window.
  bool HandleKeyDown(const EditorKeyEvent& key) override;
  bool HandleKeyUp(const EditorKeyEvent& key) override;

  // The delegate's own editor-message operation: keeps the host context.
  bool HandleEditorRequest(int messageTag, int controlTag, int dataSize, const void* data) override;
  bool AcceptHostContext(int messageTag, int controlTag, int dataSize, const void* data);

  // Page calls.
  void PostControlValue(int controlTag, double value) override;
  void PostControlMessage(int controlTag, int messageTag, int dataSize, const void* data) override;
  void PostArbitraryMessage(int messageTag, int dataSize, const void* data) override;
  void PostMidiMessage(const MidiMessage& message) override;
  void PostSysexMessage(const void* data, int size) override;
  void PostParameterValue(int index, double value, bool normalized) override;
  // An editor message (tag kMsgJson), serialised compactly with sorted keys;
  // text that is not valid UTF-8 goes out with replacement characters.
  void PostJsonMessage(const nlohmann::json& value);
  // An editor message already serialised as compact JSON text (UTF-8).
  void PostJsonMessageText(const std::string& text);

  // The host's parameter menu (VST 3 only).
  void ShowHostParameterMenu(int index, float x, float y, float dpr) override;

  // IWebView hooks.
  void OnEditorViewReady() override;
  void ResetEditorDocument() override;
  void SendParameterSnapshot() override;
  // The navigation hooks matter to the macOS editor only; on Windows they do nothing.
  void OnWebViewNavigationCommitted() override;
  void OnWebViewNavigationFinished() override;
  void OnWebViewNavigationFailed(const char* domain, int code, bool provisional) override;
  void OnWebViewContentProcessTerminated() override;
  void HandleEditorMessage(const std::string& message) override;

  // VST 3 view hooks: the controller's view creation and the view's key events.
  vst3::IPlugView* CreateEditorView(const char* name);
  int32_t ViewKeyDown(char16_t key, int16_t keyCode, int16_t modifiers);
  int32_t ViewKeyUp(char16_t key, int16_t keyCode, int16_t modifiers);

  // macOS: the editor lives in a WKWebView inside a root view in the host's
  // view. Once the editor bridge has installed it (UseMacEditorHost), every
  // window, page-call and readiness operation of this delegate takes its
  // macOS body. The class is the editor bridge's; null until installed.
  class MacEditorHost;
  MacEditorHost* MacEditor() { return mMacEditor.get(); }

  // Read access for the format wrapper and tests.
  bool ContentLoaded() const { return mContentLoaded; }
  bool EditorInitDone() const { return mEditorInitDone; }
  bool UIOpened() const { return mUIOpened; }
  bool HelperAttached() const { return mHelperAttached; }
  bool WebViewReady() const { return mWebViewReady; }
  const std::string& DocumentId() const { return mDocumentId; }
  vst3::IComponentHandler* HostComponentHandler() const { return mHostComponentHandler.Get(); }
  vst3::IPlugView* HostPlugView() const { return mHostPlugView; }
  void* ParentWindow() const { return mParentWindow; }

protected:
  void OnWebViewControllerCreated(int32_t result, std::unique_ptr<IWebViewController> controller) override;

  // Makes html the page through the web view; only this load may navigate it.
  bool LoadEditorHtml(const std::string& html);
  // Hands a formatted page call to the web view, or drops it (and says so)
  // when it is longer than mMaxJSStringLength.
  void SendPageCall(const std::string& script);

  // The format wrapper's view for the editor (stored as its current view);
  // null when the plug-in has no editor or the format no views.
  virtual vst3::IPlugView* MakeEditorView() { return nullptr; }
  // The host's component handler as the VST 3 controller holds it.
  virtual vst3::IComponentHandler* ControllerComponentHandler() { return nullptr; }
  // Hands the host context (the component handler and the host's view, in the
  // form AcceptHostContext reads) to the plug-in's editor-message operation,
  // the one entry that keeps it.
  void SendHostContext(vst3::IComponentHandler* handler, vst3::IPlugView* view);
  // REAPER gets only the space key from the view's key events.
  virtual bool EditorHostIsReaper() const { return false; }

  // The host context as the format wrapper last handed it over: the wrapper
  // hands it over again whenever the controller's handler or current view
  // changes or goes. The handler is held; the view is not (the view holds the
  // plug-in), and the wrapper clears it before the view goes.
  vst3::Owned<vst3::IComponentHandler> mHostComponentHandler;
  vst3::IPlugView* mHostPlugView = nullptr;
  int32_t mMaxJSStringLength = kDefaultMaxJSStringLength;
  std::function<void()> mEditorInitFunc;
  void* mParentWindow = nullptr;
  bool mContentLoaded = false;
  bool mEditorInitDone = false;
  bool mUIOpened = false;
  bool mHelperAttached = false;
  bool mWebViewReady = false;
  std::string mDocumentId;
  bool mFirstOpen = true;

private:
  void PostArbitraryBytes(int messageTag, const void* data, size_t size);
  int32_t ViewKey(bool down, char16_t key, int16_t keyCode, int16_t modifiers);
  void PostSpaceKey(uint32_t message, int64_t flags);
  bool StartNavigation(const std::string& uri);
  void FinishNavigation(bool success);
  bool HandleNewWindowRequest(const std::string& uri);
  void ClearDelegateFlags();

  // What the macOS editor asks of this delegate; it installs the macOS editor.
  class MacEditorBodies;
  // Builds the parameter snapshot and sends it to the page.
  void PostParameterSnapshot();

  std::unique_ptr<MacEditorBodies> mMacBodies;
  std::unique_ptr<MacEditorHost> mMacEditor;

  // Navigation confinement: the editor document's own load is the only
  // navigation the web view may make.
  bool mDocumentLoadPending = false;
  bool mDocumentNavigating = false;
};

} // namespace ostrilon
