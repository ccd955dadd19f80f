/*
 * Turns platform calls for web views and their root view into JSON events, and turns incoming
 * commands back into calls on the web view's owner. CreateWebView builds a numbered view and a
 * shared companions record; teardown calls on the view clear flags in that record, and
 * HandleCommand reads them to decide whether the owner still hears a command. Script evaluations
 * stay pending in their view until a command reports them done. The clock moves only through
 * AdvanceMilliseconds, which then runs due timers. Views, root views and their callbacks hold
 * plain references to the relay, so the relay must outlive them.
 */
#include "host/relay/mac_web_view_relay.h"

#include "mac/editor_root_view.h"
#include "mac/mac_web_view_host.h"
#include "mac/navigation_policy.h"
#include "mac/web_view_configuration.h"

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include <unistd.h>

namespace ostrilon {

using nlohmann::json;

namespace {

json Frame(const mac::MacRect& rect)
{
  return {{"x", rect.mX}, {"y", rect.mY}, {"width", rect.mWidth}, {"height", rect.mHeight}};
}

json Keys(const std::vector<mac::KeySetting>& settings)
{
  json keys = json::object();
  for (const mac::KeySetting& setting : settings)
    keys[setting.mKey] = setting.mValue;
  return keys;
}

// An unlisted name throws. HandleCommand converts the name while it builds the action, before the
// owner is asked, so a bad type ends the command with no decision taken.
mac::NavigationType NavigationTypeNamed(const std::string& name)
{
  static const std::map<std::string, mac::NavigationType> kTypes = {
    {"link", mac::NavigationType::LinkActivated},  {"form", mac::NavigationType::FormSubmitted},
    {"back-forward", mac::NavigationType::BackForward}, {"reload", mac::NavigationType::Reload},
    {"resubmit", mac::NavigationType::FormResubmitted}, {"other", mac::NavigationType::Other},
  };
  const auto found = kTypes.find(name);
  if (found == kTypes.end())
    throw std::invalid_argument("unknown navigation type \"" + name + "\"");
  return found->second;
}

const char* DecisionName(mac::ResponseDecision decision)
{
  switch (decision)
  {
  case mac::ResponseDecision::Cancel: return "cancel";
  case mac::ResponseDecision::Allow: return "allow";
  case mac::ResponseDecision::Download: return "download";
  }
  // Reached only for a value outside the enumerators; it then refuses the response.
  return "cancel";
}

} // namespace

// One web view in the browser: every call goes out as an event; evaluations
// wait for the browser to report that they ran.
class MacWebViewRelay::RelayWebView final : public mac::IMacWebView
{
public:
  RelayWebView(MacWebViewRelay& relay, int id, std::weak_ptr<Companions> companions)
    : mRelay(relay), mId(id), mCompanions(std::move(companions))
  {
    // The entry lets HandleCommand deliver finished evaluations and lets the root view look up
    // this view's frame. The destructor erases it, so the map holds no pointer to a destroyed
    // view.
    mRelay.mWebViews[mId] = this;
  }
  ~RelayWebView() override { mRelay.mWebViews.erase(mId); }

  void* Handle() override { return this; }
  void LoadHtmlString(const std::string& html) override
  {
    mRelay.Emit({{"event", "mac-load-html"}, {"view", mId}, {"html", html}});
  }
  // Ids count up from 1 within each view. The callback is stored before the event goes out, so a
  // completion report for this id finds it even if it arrives while the event is being sent.
  void EvaluateScript(const std::string& script, std::function<void(const mac::ScriptOutcome&)> done) override
  {
    const int64_t id = ++mEvaluations;
    mUnfinished.emplace(id, std::move(done));
    mRelay.Emit({{"event", "mac-evaluate"}, {"view", mId}, {"id", id}, {"script", script}});
  }
  void SetFrame(const mac::MacRect& frame) override
  {
    // Kept as well as sent, because the root surface reads it back through CurrentFrame when it is
    // asked for its first subview's frame.
    mFrame = frame;
    mRelay.Emit({{"event", "mac-web-view-frame"}, {"view", mId}, {"frame", Frame(frame)}});
  }
  void SetPageZoom(double zoom) override
  {
    mRelay.Emit({{"event", "mac-page-zoom"}, {"view", mId}, {"zoom", zoom}});
  }
  void DetachDelegates() override
  {
    // The lock fails once the navigation delegate handed out by CreateWebView has been released.
    // There is then no flag left to clear, but the event still goes out.
    if (const std::shared_ptr<Companions> companions = mCompanions.lock())
      companions->mDelegatesAttached = false;
    mRelay.Emit({{"event", "mac-detach-delegates"}, {"view", mId}});
  }
  void StopLoading() override { mRelay.Emit({{"event", "mac-stop-loading"}, {"view", mId}}); }
  void RemoveScriptMessageHandler(const std::string& name) override
  {
    // This flag is separate from the delegates' one: clearing it stops page messages, while
    // navigation commands still reach the owner.
    if (const std::shared_ptr<Companions> companions = mCompanions.lock())
      companions->mHandlerAttached = false;
    mRelay.Emit({{"event", "mac-remove-message-handler"}, {"view", mId}, {"name", name}});
  }
  void RemoveFromSuperview() override { mRelay.Emit({{"event", "mac-remove-from-superview"}, {"view", mId}}); }

  // The browser ran every evaluation up to through; failures carry the error.
  void FinishEvaluations(int64_t through, const std::map<int64_t, std::string>& failures)
  {
    while (!mUnfinished.empty() && mUnfinished.begin()->first <= through)
    {
      auto [id, done] = std::move(*mUnfinished.begin());
      // Removed before its callback runs, so a callback that starts another evaluation or causes
      // another report cannot meet this entry again. The loop takes begin() afresh each time and
      // keeps no iterator across the call.
      mUnfinished.erase(mUnfinished.begin());
      const auto failure = failures.find(id);
      mac::ScriptOutcome outcome;
      if (failure != failures.end())
      {
        outcome.mFailed = true;
        outcome.mError = failure->second;
      }
      if (done)
        done(outcome);
    }
  }

  const mac::MacRect& CurrentFrame() const { return mFrame; }

private:
  MacWebViewRelay& mRelay;
  const int mId;
  std::weak_ptr<Companions> mCompanions;
  mac::MacRect mFrame;
  int64_t mEvaluations = 0;
  std::map<int64_t, std::function<void(const mac::ScriptOutcome&)>> mUnfinished;
};

// One-shot timers on the relay's clock.
class MacWebViewRelay::RelayTimers final : public mac::IMacTimers
{
public:
  // The due time is counted from the clock as of the last Advance, with fractions of a millisecond
  // cut off. At 1000 ms, a delay of 0.25 s is due at 1250: advancing to 1249 leaves it waiting,
  // advancing to 1250 fires it.
  TimerId ScheduleOneShot(double seconds, std::function<void(TimerId)> fired) override
  {
    const TimerId id = ++mLast;
    mDue.emplace(id, Due{mNowMs + static_cast<int64_t>(seconds * 1000.0), std::move(fired)});
    return id;
  }
  void Invalidate(TimerId timer) override { mDue.erase(timer); }

  // Visits the timers in the order they were scheduled, not by due time: if timer 1 is due at 300
  // and timer 2 at 200, one advance to 400 fires 1 first. The clock is set before any callback
  // runs, so a timer scheduled inside a callback counts from the new time. It also gets a higher
  // id, so this same pass still looks at it.
  void Advance(int64_t nowMs)
  {
    mNowMs = nowMs;
    for (auto due = mDue.begin(); due != mDue.end();)
    {
      if (due->second.mAtMs > nowMs)
      {
        ++due;
        continue;
      }
      const TimerId id = due->first;
      // Moved out and erased before the call, so the function is not destroyed while it runs if
      // the callback invalidates its own timer.
      std::function<void(TimerId)> fired = std::move(due->second.mFired);
      mDue.erase(due);
      fired(id);
      // The callback may have scheduled or cancelled timers.
      due = mDue.upper_bound(id);
    }
  }

private:
  struct Due
  {
    int64_t mAtMs = 0;
    std::function<void(TimerId)> mFired;
  };

  std::map<TimerId, Due> mDue;
  TimerId mLast = 0;
  int64_t mNowMs = 0;
};

namespace {

// The overlay's views, as events: the browser draws nothing over the page.
class RelayOverlayViews final : public mac::IMacOverlayViews
{
public:
  explicit RelayOverlayViews(std::function<void(json)> emit) : mEmit(std::move(emit)) {}

  void SetOverlayHidden(bool hidden) override { Send("overlayHidden", hidden); }
  void SetSpinnerRunning(bool running) override { Send("spinnerRunning", running); }
  void SetSpinnerHidden(bool hidden) override { Send("spinnerHidden", hidden); }
  void SetTitle(const std::string& text) override { Send("title", text); }
  void SetMessage(const std::string& text) override { Send("message", text); }
  void SetMessageHidden(bool hidden) override { Send("messageHidden", hidden); }
  void SetDebugText(const std::string& text) override { Send("debugText", text); }
  void SetDebugHidden(bool hidden) override { Send("debugHidden", hidden); }
  void SetButtonHidden(bool hidden) override { Send("buttonHidden", hidden); }
  // Only the overlay's own rectangle is reported; the other six are ignored, since the browser
  // does not draw those parts.
  void SetFrames(const mac::MacRect& overlay, const mac::MacRect&, const mac::MacRect&, const mac::MacRect&,
                 const mac::MacRect&, const mac::MacRect&, const mac::MacRect&) override
  {
    Send("frame", Frame(overlay));
  }

private:
  // Each change becomes one event holding a single field named after what changed:
  // SetTitle("Loading") sends mac-overlay with title "Loading".
  void Send(const char* what, json value) { mEmit({{"event", "mac-overlay"}, {what, std::move(value)}}); }

  std::function<void(json)> mEmit;
};

// The root view's NSView: its frame, its web view and its place in the host's view.
class RelayRootSurface final : public mac::IMacRootViewSurface
{
public:
  RelayRootSurface(std::function<void(json)> emit, std::function<const mac::MacRect*(void*)> webViewFrame)
    : mEmit(std::move(emit)), mWebViewFrame(std::move(webViewFrame))
  {
  }

  void* Handle() override { return this; }
  // The size of the frame with its origin at zero: a frame at 10, 20 measuring 800 by 600 has
  // bounds 0, 0, 800, 600. Before the first SetFrame it reflects the default rectangle.
  mac::MacRect Bounds() const override { return {0.0, 0.0, mFrame.mWidth, mFrame.mHeight}; }
  void SetFrame(const mac::MacRect& frame) override
  {
    mFrame = frame;
    mEmit({{"event", "mac-root-view"}, {"action", "frame"}, {"frame", Frame(frame)}});
  }
  void AddSubview(void* view) override { mSubviews.push_back(view); }
  void AddToParent(void* parent) override
  {
    mParent = parent;
    mEmit({{"event", "mac-root-view"}, {"action", "attach"}});
  }
  // Reports a removal only while attached, so a second call sends nothing. AddToParent makes it
  // attached again.
  void Remove()
  {
    if (!mParent)
      return;
    mParent = nullptr;
    mEmit({{"event", "mac-root-view"}, {"action", "remove"}});
  }
  bool IsInWindow() const override { return mParent != nullptr; }
  // The stored handle is never dereferenced: the lookup compares it with the web views still
  // alive. With no subview, or one that is not a live web view, the result is a default rectangle.
  mac::MacRect FirstSubviewFrame() const override
  {
    const mac::MacRect* frame = mSubviews.empty() ? nullptr : mWebViewFrame(mSubviews.front());
    return frame ? *frame : mac::MacRect{};
  }
  std::unique_ptr<mac::IMacOverlayViews> BuildOverlayViews() override
  {
    return std::make_unique<RelayOverlayViews>(mEmit);
  }
  void LayOutNow() override {}

private:
  std::function<void(json)> mEmit;
  std::function<const mac::MacRect*(void*)> mWebViewFrame;
  mac::MacRect mFrame;
  void* mParent = nullptr;
  std::vector<void*> mSubviews;
};

class RelayRootView final : public mac::IMacRootView
{
public:
  RelayRootView(mac::MacEditorDelegate& delegate, MacWebViewRelay& relay, std::function<void(json)> emit,
                std::function<const mac::MacRect*(void*)> webViewFrame, mac::IMacTimers& timers)
    : mSurface(std::move(emit), std::move(webViewFrame))
    , mCore(delegate, mSurface, timers, relay)
  {
    // Opened in the body because by then both the surface and the core are fully constructed, and
    // opening may call back into either.
    mCore.Open();
  }

  void* Handle() override { return mSurface.Handle(); }
  void AddToParent(void* parent) override { mSurface.AddToParent(parent); }
  void SetFrame(const mac::MacRect& frame) override { mSurface.SetFrame(frame); }
  void RemoveFromSuperview() override
  {
    // The core is told first, while the surface still counts as being in a window; Remove then
    // clears the parent and reports it.
    mCore.WillRemoveFromSuperview();
    mSurface.Remove();
  }
  void UpdateNativeLoadingState(int64_t state, int64_t timeoutMs, const char* details) override
  {
    mCore.UpdateNativeLoadingState(state, timeoutMs, details);
  }

private:
  // Must stay declared before mCore, which is constructed with a reference to it. Members are
  // destroyed in reverse order, so the surface also outlives the core.
  RelayRootSurface mSurface;
  mac::EditorRootView mCore;
};

} // namespace

MacWebViewRelay::MacWebViewRelay(EventSink sink)
  : mSink(std::move(sink)), mTimers(std::make_unique<RelayTimers>())
{
}

// Defined here rather than in the header because destroying mTimers needs the complete RelayTimers
// type, which the header only declares.
MacWebViewRelay::~MacWebViewRelay() = default;

// Splits the event into its name and the remaining fields, as the sink takes them apart. The event
// must carry a string under "event". With an empty sink the call does nothing.
void MacWebViewRelay::Emit(json event)
{
  if (!mSink)
    return;
  const std::string name = event["event"].get<std::string>();
  event.erase("event");
  mSink(name, std::move(event));
}

mac::MacWebViewParts MacWebViewRelay::CreateWebView(const mac::MacRect& frame, const mac::WebViewConfigurationPlan& plan,
                                                    mac::MacWebViewHost& owner)
{
  const int id = ++mViews;
  json scripts = json::array();
  for (const mac::UserScriptPlan& script : plan.mUserScripts)
    scripts.push_back({{"source", script.mSource},
                       {"time", script.mTime == mac::InjectionTime::DocumentStart ? "start" : "end"},
                       {"mainFrameOnly", script.mMainFrameOnly}});
  Emit({{"event", "mac-web-view-create"},
        {"view", id},
        {"frame", Frame(frame)},
        {"messageHandler", plan.mMessageHandlerName},
        {"scripts", std::move(scripts)},
        {"configurationKeys", Keys(plan.mConfigurationKeys)},
        {"preferenceKeys", Keys(plan.mPreferenceKeys)},
        {"webViewKeys", Keys(plan.mWebViewKeys)},
        {"customScheme", plan.mCustomScheme},
        {"magnification", plan.mAllowsMagnification}});

  // The strong reference leaves in parts.mNavigationDelegate, while the relay and the view keep
  // only weak ones. The record therefore lives as long as whoever holds that delegate, and
  // commands stop reaching the owner once it is released. The owner itself is a raw pointer and
  // must stay valid while delegates or handler are attached.
  auto companions = std::make_shared<Companions>();
  companions->mOwner = &owner;
  mCompanions[id] = companions;
  mac::MacWebViewParts parts;
  parts.mView = std::make_unique<RelayWebView>(*this, id, companions);
  parts.mConfiguration = std::make_shared<json>(json::object());
  parts.mMessageHandler = std::make_shared<int>(id);
  parts.mNavigationDelegate = companions;
  parts.mUiDelegate = std::make_shared<int>(id);
  return parts;
}

std::unique_ptr<mac::IMacRootView> MacWebViewRelay::CreateRootView(mac::MacEditorDelegate& delegate)
{
  Emit({{"event", "mac-root-view"}, {"action", "create"}});
  auto emit = [this](json event) { Emit(std::move(event)); };
  // Matches by address against what RelayWebView::Handle returns, so a handle whose view has been
  // destroyed gives null.
  auto webViewFrame = [this](void* handle) -> const mac::MacRect* {
    for (const auto& [id, view] : mWebViews)
      if (view == handle)
        return &view->CurrentFrame();
    return nullptr;
  };
  return std::make_unique<RelayRootView>(delegate, *this, emit, webViewFrame, *mTimers);
}

void MacWebViewRelay::OpenUrl(const std::string& url)
{
  Emit({{"event", "mac-open-url"}, {"url", url}});
}

void MacWebViewRelay::Log(const std::string& line)
{
  Emit({{"event", "mac-log"}, {"line", line}});
}

void MacWebViewRelay::SetPasteboardString(const std::string& text)
{
  Emit({{"event", "mac-pasteboard"}, {"text", text}});
}

std::string MacWebViewRelay::TemporaryDirectory()
{
  return std::filesystem::temp_directory_path().string();
}

// Joins the process id and a counter, so successive calls differ: in process 4321 the first two
// are relay-4321-1 and relay-4321-2.
std::string MacWebViewRelay::NewUuid()
{
  return "relay-" + std::to_string(::getpid()) + "-" + std::to_string(++mUuids);
}

void MacWebViewRelay::CreateDirectories(const std::string& path)
{
  std::filesystem::create_directories(path);
}

int MacWebViewRelay::ProcessId()
{
  return static_cast<int>(::getpid());
}

// A zero or negative step leaves the clock where it is but still runs the timers that are already
// due, such as one scheduled with no delay.
void MacWebViewRelay::AdvanceMilliseconds(int64_t elapsedMs)
{
  if (elapsedMs > 0)
    mNowMs += elapsedMs;
  mTimers->Advance(mNowMs);
}

// Null both for a number never handed out and for a view whose record has been released. A missing
// or non-numeric "view" throws instead.
std::shared_ptr<MacWebViewRelay::Companions> MacWebViewRelay::Find(const json& command)
{
  const auto found = mCompanions.find(command.at("view").get<int>());
  return found == mCompanions.end() ? nullptr : found->second.lock();
}

std::optional<json> MacWebViewRelay::HandleCommand(const json& command)
{
  const std::string name = command.at("cmd").get<std::string>();
  // Tests for the prefix at position 0 only. Other commands return here before "view" is read, so
  // they need not have that field.
  if (name.rfind("mac-", 0) != 0)
    return std::nullopt;
  json answer = json::object();
  const int view = command.at("view").get<int>();
  // Held for the whole command, so the record survives even if the owner releases its delegate
  // during the call.
  const std::shared_ptr<Companions> companions = Find(command);
  // WebKit calls no delegate that was detached, and no handler that was removed.
  mac::MacWebViewHost* navigation = companions && companions->mDelegatesAttached ? companions->mOwner : nullptr;

  if (name == "mac-navigation-action")
  {
    // Every field is read before the owner is called, here and in the branches below, so a missing
    // or mistyped field throws before anything has happened. Without an attached delegate the
    // answer is a refusal.
    mac::NavigationAction action{command.at("url").get<std::string>(), command.at("mainFrame").get<bool>(),
                                 NavigationTypeNamed(command.at("type").get<std::string>())};
    answer["allow"] = navigation && navigation->DecideNavigationAction(action);
  }
  else if (name == "mac-navigation-response")
  {
    mac::NavigationResponse response{command.at("url").get<std::string>(), command.at("mimeType").get<std::string>()};
    const mac::ResponseDecision decision =
      navigation ? navigation->DecideNavigationResponse(response) : mac::ResponseDecision::Cancel;
    answer["decision"] = DecisionName(decision);
  }
  else if (name == "mac-provisional-start")
  {
    if (navigation)
      navigation->ProvisionalNavigationStarted(true);
  }
  else if (name == "mac-commit")
  {
    if (navigation)
      navigation->NavigationCommitted();
  }
  else if (name == "mac-finish")
  {
    if (navigation)
      navigation->NavigationFinished();
  }
  else if (name == "mac-fail")
  {
    const json& domainValue = command.at("domain");
    // Null and an empty domain stay distinct: null reaches the owner as a null pointer, "" as an
    // empty string. The text belongs to this local and is valid only during the call.
    const std::string domain = domainValue.is_null() ? std::string() : domainValue.get<std::string>();
    const int code = command.at("code").get<int>();
    const bool provisional = command.at("provisional").get<bool>();
    if (navigation)
      navigation->NavigationFailed(domainValue.is_null() ? nullptr : domain.c_str(), code, provisional);
  }
  else if (name == "mac-content-process-terminated")
  {
    if (navigation)
      navigation->ContentProcessTerminated();
  }
  else if (name == "mac-script-message")
  {
    const std::string messageName = command.at("name").get<std::string>();
    const json& body = command.at("body");
    // The platform writes only objects and arrays as JSON text, pretty-printed.
    std::string text;
    // A body such as {"a":1} arrives as indented text, while a bare string, number or null arrives
    // as a null pointer. Invalid UTF-8 is replaced when writing, since the default handling would
    // throw.
    const bool writable = body.is_object() || body.is_array();
    if (writable)
      text = body.dump(2, ' ', false, json::error_handler_t::replace);
    if (companions && companions->mHandlerAttached)
      companions->mOwner->ScriptMessageReceived(messageName, writable ? &text : nullptr);
  }
  else if (name == "mac-scripts-done")
  {
    const int64_t through = command.at("through").get<int64_t>();
    std::map<int64_t, std::string> failures;
    // "failures" may be left out, which means that every evaluation succeeded. If an id is listed
    // twice, the last error wins.
    for (const json& failure : command.value("failures", json::array()))
      failures[failure.at("id").get<int64_t>()] = failure.at("error").get<std::string>();
    // Looks up the view itself, not its companions, so pending evaluations still complete after
    // the delegates are detached.
    const auto webView = mWebViews.find(view);
    if (webView != mWebViews.end())
      webView->second->FinishEvaluations(through, failures);
  }
  else if (name == "mac-new-window")
  {
    const json& url = command.at("url");
    const std::string address = url.is_null() ? std::string() : url.get<std::string>();
    if (navigation)
      navigation->NewWindowRequested(url.is_null() ? nullptr : &address);
  }
  else
  {
    throw std::invalid_argument("unknown command \"" + name + "\"");
  }
  return answer;
}

} // namespace ostrilon
