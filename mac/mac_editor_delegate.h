#pragma once

#include "mac/mac_platform.h"
#include "mac/mac_web_view_host.h"
#include "mac/navigation_diagnostics.h"
#include "mac/overlay_layout.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ostrilon::mac {

// The editor delegate's state that the shared editor bridge reads and writes
// too (page messages, the document load); the macOS editor keeps it in the
// delegate's own members and works on them through these references.
struct MacEditorState
{
  std::function<void()>& mEditorInitFunc;
  bool& mContentLoaded;
  bool& mEditorInitDone;
  bool& mUIOpened;
  bool& mHelperAttached;
  bool& mWebViewReady;
  std::string& mDocumentId;
};

// What the macOS editor asks of the plug-in side of the editor delegate.
class MacEditorOwner
{
public:
  virtual ~MacEditorOwner() = default;

  virtual int EditorWidth() const = 0;
  virtual int EditorHeight() const = 0;
  virtual void ApplyEditorSize(int width, int height, bool informHost) = 0;
  // Builds the parameter snapshot and sends it as a page call (which reaches
  // EvaluateOrQueueScript).
  virtual void PostParameterSnapshot() = 0;
  virtual void HandleEditorOpened() = 0;
  virtual void HandleEditorClosed() = 0;
  // One page message, as JSON text; "JSREADY" ends in OnJsReady.
  virtual void HandleEditorMessage(const std::string& message) = 0;
  // Where the web view reports: the owner's own hooks, which end in the
  // editor's bodies, so that an owner's override of a hook is honoured; null
  // sends the reports to the editor directly.
  virtual MacWebViewHooks* WebViewHooks() { return nullptr; }
};

struct MacPlatform
{
  IMacWebKit& mWebKit;
  IMacViews& mViews;
  IMacWorkspace& mWorkspace;
};

// The macOS bodies of the web-view editor delegate: the editor's root view in
// the host's view, the document load deferred until the web view exists and
// the root view is attached, the page calls held until the page reports
// readiness, the readiness handshake with document identities, and the
// (switched-off) loading overlay. Main thread only.
class MacEditorDelegate : public MacWebViewHooks
{
public:
  MacEditorDelegate(MacEditorOwner& owner, MacEditorState state, MacPlatform platform);
  // Closes the editor without calling the owner (which is going away).
  ~MacEditorDelegate() override;

  MacEditorDelegate(const MacEditorDelegate&) = delete;
  MacEditorDelegate& operator=(const MacEditorDelegate&) = delete;

  // Editor window.
  void* OpenEditor(void* parent);
  void CloseEditor();
  void ResizeEditor(int width, int height);
  void HandleParentResize(int width, int height);

  // Web view hooks.
  void OnEditorViewReady() override;
  void ResetEditorDocument() override;
  void SendParameterSnapshot() override;
  void OnWebViewNavigationCommitted() override;
  void OnWebViewNavigationFinished() override;
  void OnWebViewNavigationFailed(const char* domain, int code, bool provisional) override;
  void OnWebViewContentProcessTerminated() override;
  void HandleEditorMessage(const std::string& message) override;

  // "JSREADY" with the page's document identity (empty when it sent none).
  void OnJsReady(const std::string& documentId);
  void TryLoadEditorDocument();
  // Every page call comes here: evaluated when the page is ready, held while
  // a web view exists but its page is not ready (the newest kMaxPendingScripts
  // of them), dropped without a web view.
  void EvaluateOrQueueScript(const std::string& script);
  static constexpr size_t kMaxPendingScripts = 4096;
  void FlushPendingScripts();
  size_t PendingScriptCount() const;

  // What the root view asks of its delegate.
  void* OpenWebView(void* parent, float x, float y, float width, float height, float scale);
  int EditorWidth() const { return mOwner.EditorWidth(); }
  int EditorHeight() const { return mOwner.EditorHeight(); }
  bool NativeOverlayEnabled() const { return mNativeOverlayEnabled; }
  std::string FormatLoadingDebugText() const;

  MacWebViewHost& WebView() { return mWebView; }
  IMacRootView* HelperView() { return mHelperView.get(); }
  int NativeLoadingState() const { return mNativeLoadingState; }
  const NavigationDiagnostics& Diagnostics() const { return mDiagnostics; }
  // The overlay is off in the product; tests of the overlay switch it on.
  void SetNativeOverlayEnabledForTesting(bool enabled) { mNativeOverlayEnabled = enabled; }

private:
  struct ShownDocument
  {
    bool mContentLoaded = false;
    std::string mDocumentId;
  };

  void CloseEditorSteps(bool notifyOwner);
  void SetNativeLoadingState(int64_t state, const char* details);
  void ResetReadiness();

  MacEditorOwner& mOwner;
  MacEditorState mState;
  MacPlatform mPlatform;
  MacWebViewHost mWebView;
  std::unique_ptr<IMacRootView> mHelperView;

  mutable std::mutex mPendingScriptsMutex;
  std::deque<std::string> mPendingScripts;
  // Calls dropped from the full queue since it was last emptied.
  size_t mDroppedScripts = 0;

  bool mNativeOverlayEnabled = false;
  int mLoadingTimeoutMs = kNativeLoadingTimeoutMs;
  int mNativeLoadingState = 0;
  NavigationDiagnostics mDiagnostics;

  // The readiness of the document still shown while a new one is on its way:
  // a navigation that fails before it replaces the page gives it back.
  std::optional<ShownDocument> mShownDocument;
  // A failed navigation gave the shown page its readiness back while another
  // navigation may still replace the page.
  bool mReadinessGivenBack = false;
  // The document was loaded again after its content process ended and has
  // not become ready since: a second end does not load it again.
  bool mReloadedAfterTermination = false;
};

} // namespace ostrilon::mac
