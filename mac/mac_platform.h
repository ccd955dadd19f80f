#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The few AppKit, WebKit and Foundation operations the macOS editor host
// makes, as C++ interfaces. Every decision of the host is made by the C++
// classes of this folder; the Objective-C++ files only implement these
// interfaces and forward WebKit's and AppKit's calls. Main thread only.

namespace ostrilon::mac {

struct WebViewConfigurationPlan;
class MacEditorDelegate;
class MacWebViewHost;

// A rectangle in view coordinates (origin at the lower left, y upwards).
struct MacRect
{
  double mX = 0.0;
  double mY = 0.0;
  double mWidth = 0.0;
  double mHeight = 0.0;

  friend bool operator==(const MacRect&, const MacRect&) = default;
};

// What a finished script evaluation reports: an error description, or the
// result as text.
struct ScriptOutcome
{
  bool mFailed = false;
  std::string mError;
  std::string mResult;
};

// One WKWebView (of the editor's web view class).
class IMacWebView
{
public:
  virtual ~IMacWebView() = default;

  // The view as an opaque platform handle (an NSView).
  virtual void* Handle() = 0;
  // loadHTMLString:baseURL: with a nil base address.
  virtual void LoadHtmlString(const std::string& html) = 0;
  // evaluateJavaScript:completionHandler:; done runs later, on the main thread.
  virtual void EvaluateScript(const std::string& script, std::function<void(const ScriptOutcome&)> done) = 0;
  virtual void SetFrame(const MacRect& frame) = 0;
  // setPageZoom: (macOS 11.0 and later only).
  virtual void SetPageZoom(double zoom) = 0;
  // Sets the navigation and UI delegates to nil.
  virtual void DetachDelegates() = 0;
  virtual void StopLoading() = 0;
  // Removes the script message handler of that name from the user content controller.
  virtual void RemoveScriptMessageHandler(const std::string& name) = 0;
  virtual void RemoveFromSuperview() = 0;
};

// A created web view and the objects that belong to it. The host holds the
// only strong references the editor keeps; dropping them releases the objects.
struct MacWebViewParts
{
  std::unique_ptr<IMacWebView> mView;
  std::shared_ptr<void> mConfiguration;
  std::shared_ptr<void> mMessageHandler;
  std::shared_ptr<void> mNavigationDelegate;
  std::shared_ptr<void> mUiDelegate;
};

// WebKit: makes web views and tells what the running system offers.
class IMacWebKit
{
public:
  virtual ~IMacWebKit() = default;

  // Builds the configuration as plan says, the script message handler and the
  // two delegates (each pointing at owner), and the web view with frame.
  virtual MacWebViewParts CreateWebView(const MacRect& frame, const WebViewConfigurationPlan& plan,
                                        MacWebViewHost& owner) = 0;
  // setPageZoom: exists (macOS 11.0 and later).
  virtual bool HasPageZoom() const = 0;
  // Navigation responses can become downloads (macOS 11.3 and later).
  virtual bool HasDownloadResponses() const = 0;
};

// Menus: the context menu the web view is about to show.
class IMacMenu
{
public:
  virtual ~IMacMenu() = default;

  virtual int ItemCount() const = 0;
  // The item's identifier; empty for an item without one.
  virtual std::string ItemIdentifier(int index) const = 0;
  virtual void RemoveItem(int index) = 0;
};

// Timers on the main run loop (common modes).
class IMacTimers
{
public:
  using TimerId = uint64_t;

  virtual ~IMacTimers() = default;

  // A one-shot timer; fired gets the timer's id. Ids are never 0.
  virtual TimerId ScheduleOneShot(double seconds, std::function<void(TimerId)> fired) = 0;
  virtual void Invalidate(TimerId timer) = 0;
};

// Workspace and process services: the default browser, the system log, the
// pasteboard, folders and facts about the running process.
class IMacWorkspace
{
public:
  virtual ~IMacWorkspace() = default;

  // NSWorkspace openURL:.
  virtual void OpenUrl(const std::string& url) = 0;
  // One line in the system log (NSLog).
  virtual void Log(const std::string& line) = 0;
  // Clears the general pasteboard and puts text on it as a plain string.
  virtual void SetPasteboardString(const std::string& text) = 0;
  // NSTemporaryDirectory, with a trailing separator or not.
  virtual std::string TemporaryDirectory() = 0;
  // A fresh NSUUID string.
  virtual std::string NewUuid() = 0;
  // Creates the folder with intermediate folders; throws when that fails.
  virtual void CreateDirectories(const std::string& path) = 0;
  virtual std::string ProcessName() = 0;
  virtual int ProcessId() = 0;
  virtual std::string OperatingSystemVersion() = 0;
  // Milliseconds on the steady clock.
  virtual int64_t SteadyMilliseconds() = 0;
};

// The overlay's views over the web view, once built.
class IMacOverlayViews
{
public:
  virtual ~IMacOverlayViews() = default;

  virtual void SetOverlayHidden(bool hidden) = 0;
  // Starts or stops the spinner; a stopped spinner is not displayed.
  virtual void SetSpinnerRunning(bool running) = 0;
  virtual void SetSpinnerHidden(bool hidden) = 0;
  virtual void SetTitle(const std::string& text) = 0;
  virtual void SetMessage(const std::string& text) = 0;
  virtual void SetMessageHidden(bool hidden) = 0;
  virtual void SetDebugText(const std::string& text) = 0;
  virtual void SetDebugHidden(bool hidden) = 0;
  virtual void SetButtonHidden(bool hidden) = 0;
  // Frames of the overlay, spinner, title, message, debug scroll view, debug
  // text and button.
  virtual void SetFrames(const MacRect& overlay, const MacRect& spinner, const MacRect& title, const MacRect& message,
                         const MacRect& debugScroll, const MacRect& debugText, const MacRect& button) = 0;
};

// The root view's own NSView operations.
class IMacRootViewSurface
{
public:
  virtual ~IMacRootViewSurface() = default;

  virtual void* Handle() = 0;
  virtual MacRect Bounds() const = 0;
  virtual void SetFrame(const MacRect& frame) = 0;
  virtual void AddSubview(void* view) = 0;
  // Adds the view to parent (an NSView) as a subview.
  virtual void AddToParent(void* parent) = 0;
  virtual bool IsInWindow() const = 0;
  // The size of the first subview (the web view); 0 × 0 without one.
  virtual MacRect FirstSubviewFrame() const = 0;
  // Builds the overlay's views (hidden, above every other subview).
  virtual std::unique_ptr<IMacOverlayViews> BuildOverlayViews() = 0;
  // setNeedsLayout: YES followed by layoutSubtreeIfNeeded.
  virtual void LayOutNow() = 0;
};

// The editor's root view as its delegate uses it.
class IMacRootView
{
public:
  virtual ~IMacRootView() = default;

  virtual void* Handle() = 0;
  // Adds the view to parent (the host's NSView) as a subview.
  virtual void AddToParent(void* parent) = 0;
  virtual void SetFrame(const MacRect& frame) = 0;
  virtual void RemoveFromSuperview() = 0;
  virtual void UpdateNativeLoadingState(int64_t state, int64_t timeoutMs, const char* details) = 0;
};

// Views: makes the editor's root view (initWithEditorDelegate:), which opens
// the delegate's web view inside itself.
class IMacViews
{
public:
  virtual ~IMacViews() = default;

  virtual std::unique_ptr<IMacRootView> CreateRootView(MacEditorDelegate& delegate) = 0;
};

} // namespace ostrilon::mac
