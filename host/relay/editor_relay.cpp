/*
 * Runs the plug-in in a headless host, drives it by JSON command lines and writes its answers and
 * events as JSON. RunEditorRelay parses the arguments, builds an EditorRelay and loops: each line
 * goes to Handle, which lets Dispatch run it and emits the answer after the events it caused. With
 * --real-time the same loop also moves the editor timer and the audio blocks along by the wall
 * clock; otherwise they move only by tick and render. Unusable input is thrown as RelayError,
 * which ends the program while parsing arguments but only fails the one command later on.
 */
#include "host/relay/editor_relay.h"

#include "bridge/web_view_editor_delegate_mac.h"
#include "framework/core/base64.h"
#include "interfaces/vst3/plug_view.h"
#include "host/hosting/headless_host.h"
#include "host/relay/mac_web_view_relay.h"
#include "host/relay/relay_channel.h"
#include "host/relay/relay_host_records.h"
#include "host/relay/relay_web_view.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrilon {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// One period of the editor timer, the step of the tick command and of the real-time clock alike.
constexpr int kUiPeriodMs = 50;
// The host's window the editor goes into (an X11 window id on this platform).
void* const kParentWindow = reinterpret_cast<void*>(uintptr_t{0x5A17});

constexpr char kUsage[] =
  "ostrilon-host editor [--host NAME] [--sample-rate HZ] [--block N] [--scale S] [--offline]\n"
  "                     [--max-document-bytes N] [--real-time] [--play] [--tempo BPM] [--loop START,END] [--mac]\n"
  "  Runs the plug-in with its editor relayed to a browser over standard input and output\n"
  "  (one JSON object per line; see host/relay/editor_relay.h). --scale is the host window's DPI\n"
  "  scale, --offline reports no internet connection, --real-time runs the clock and the\n"
  "  transport in real time, --loop repeats the transport between two positions in quarter notes.\n"
  "  --mac shows the editor as the macOS deliverable does (its WKWebView played by the browser;\n"
  "  see host/relay/mac_web_view_relay.h).\n";

// A command line or an argument the relay cannot use; nothing was changed.
struct RelayError : std::runtime_error
{
  using std::runtime_error::runtime_error;
};

// What the command line chose; the initial values hold for options left out. mHost is passed to
// the headless host as it is, the rest is used by the relay itself.
struct RelayOptions
{
  HeadlessHost::Options mHost;
  double mScale = 1.0;
  bool mConnected = true;
  // 2097152 bytes, handed to the web view backend as its document limit.
  size_t mMaxDocumentBytes = 2 * 1024 * 1024;
  bool mRealTime = false;
  bool mPlay = false;
  double mTempo = 120.0;
  // START and END in quarter notes, END being the greater; empty when the transport does not loop.
  std::optional<std::pair<double, double>> mLoop;
  bool mMac = false;
};

// Reads the whole of text as a number from low to high, both ends allowed. strtod stops at the
// first character it cannot use, so "48k" leaves end on the k and is refused; infinity and NaN are
// refused too.
double NumberOption(const std::string& name, const std::string& text, double low, double high)
{
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value < low || value > high)
    throw RelayError(name + " takes a number from " + Json(low).dump() + " to " + Json(high).dump() + ", not '" +
                     text + "'");
  return value;
}

// Walks the arguments from index 1, since index 0 is not an option, and throws at the first one it
// cannot use.
RelayOptions ParseOptions(const std::vector<std::string>& args)
{
  RelayOptions options;
  std::vector<std::string> seen;
  for (size_t i = 1; i < args.size(); ++i)
  {
    // "--tempo=100" as well as "--tempo 100".
    std::string name = args[i];
    std::optional<std::string> attached;
    if (name.rfind("--", 0) == 0 && name.find('=') != std::string::npos)
    {
      attached = name.substr(name.find('=') + 1);
      name.erase(name.find('='));
    }
    // Names are compared without their attached value, so "--tempo 100 --tempo=90" counts as given
    // twice.
    for (const std::string& before : seen)
      if (before == name)
        throw RelayError(name + " is given twice");
    seen.push_back(name);
    bool attachedTaken = false;
    // Called only for options that take a value. It uses the attached text if there is one;
    // otherwise it steps i on to the next argument, so that the loop does not read that one as an
    // option.
    const auto value = [&]() -> std::string {
      if (attached)
      {
        attachedTaken = true;
        return *attached;
      }
      if (i + 1 >= args.size())
        throw RelayError(name + " needs a value");
      return args[++i];
    };
    if (name == "--host")
      options.mHost.mHostName = value();
    else if (name == "--sample-rate")
      options.mHost.mSampleRate = NumberOption(name, value(), 8000, 384000);
    else if (name == "--block")
      options.mHost.mBlockSize = static_cast<int>(NumberOption(name, value(), 1, 8192));
    else if (name == "--scale")
      options.mScale = NumberOption(name, value(), 0.5, 4);
    else if (name == "--max-document-bytes")
      options.mMaxDocumentBytes = static_cast<size_t>(NumberOption(name, value(), 0, 1 << 30));
    else if (name == "--tempo")
      options.mTempo = NumberOption(name, value(), 3.57628, 1000);
    else if (name == "--loop")
    {
      // "0,16" gives start 0 and end 16. A second comma stays in the END text, where NumberOption
      // refuses it.
      const std::string text = value();
      const size_t comma = text.find(',');
      if (comma == std::string::npos)
        throw RelayError("--loop takes START,END in quarter notes");
      const double start = NumberOption(name, text.substr(0, comma), -1e6, 1e6);
      const double end = NumberOption(name, text.substr(comma + 1), -1e6, 1e6);
      if (end <= start)
        throw RelayError("--loop needs an END after its START");
      options.mLoop = {start, end};
    }
    else if (name == "--offline")
      options.mConnected = false;
    else if (name == "--real-time")
      options.mRealTime = true;
    else if (name == "--play")
      options.mPlay = true;
    else if (name == "--mac")
      options.mMac = true;
    else
      throw RelayError("unknown option '" + name + "'");
    // A switch does not call value(), so text still untaken here, as in "--play=1", is an error.
    if (attached && !attachedTaken)
      throw RelayError(name + " takes no value, not '" + args[i] + "'");
  }
  return options;
}

// Typed access to a command's members; anything else is a RelayError.
class Command
{
public:
  // Keeps only a reference: the JSON value must outlive the Command, as the one in Handle does.
  explicit Command(const Json& json) : mJson(json) {}

  bool Has(const char* key) const { return mJson.contains(key); }
  const Json& Raw() const { return mJson; }

  // The fallback stands in for a missing key only. A member that is present but of the wrong type
  // or out of range still throws.
  int64_t Integer(const char* key, int64_t low, int64_t high, std::optional<int64_t> fallback = std::nullopt) const
  {
    if (!Has(key) && fallback)
      return *fallback;
    const Json& value = Member(key);
    if (!value.is_number_integer())
      throw RelayError(std::string("\"") + key + "\" must be an integer");
    // A number above INT64_MAX is held as unsigned and would turn negative as int64_t. Pinned to
    // INT64_MAX, it fails the range check of the callers here, whose upper limits all lie lower.
    const int64_t number = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t{INT64_MAX}
                             ? INT64_MAX
                             : value.get<int64_t>();
    if (number < low || number > high)
      throw RelayError(std::string("\"") + key + "\" must lie in " + std::to_string(low) + " .. " +
                       std::to_string(high));
    return number;
  }

  // Takes integers as well as fractions, both ends of the range included. There is no fallback, so
  // callers with an optional member ask Has first.
  double Number(const char* key, double low, double high) const
  {
    const Json& value = Member(key);
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < low ||
        value.get<double>() > high)
      throw RelayError(std::string("\"") + key + "\" must be a number in " + Json(low).dump() + " .. " +
                       Json(high).dump());
    return value.get<double>();
  }

  bool Boolean(const char* key, std::optional<bool> fallback = std::nullopt) const
  {
    if (!Has(key) && fallback)
      return *fallback;
    const Json& value = Member(key);
    if (!value.is_boolean())
      throw RelayError(std::string("\"") + key + "\" must be true or false");
    return value.get<bool>();
  }

  // The reference points into the command's JSON and is valid only as long as that is.
  const std::string& Text(const char* key) const
  {
    const Json& value = Member(key);
    if (!value.is_string())
      throw RelayError(std::string("\"") + key + "\" must be a text");
    return value.get_ref<const std::string&>();
  }

  const Json& Member(const char* key) const
  {
    const auto found = mJson.find(key);
    if (found == mJson.end())
      throw RelayError(std::string("\"") + key + "\" is missing");
    return *found;
  }

private:
  const Json& mJson;
};

// Checks the alphabet, the padding and the length before decoding, so that a damaged state is
// refused with an error instead of being decoded in part.
std::vector<uint8_t> DecodeBase64Strictly(const std::string& text)
{
  size_t data = text.size();
  // Takes at most two '=' off the end; a third stays within data and fails the alphabet check
  // below.
  while (data > 0 && text.size() - data < 2 && text[data - 1] == '=')
    --data;
  for (size_t i = 0; i < data; ++i)
  {
    const char c = text[i];
    const bool alphabet =
      (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!alphabet)
      throw RelayError("\"state\" is not base64");
  }
  if (text.size() % 4 != 0 || data % 4 == 1)
    throw RelayError("\"state\" is not base64");
  // Four characters give at most three bytes, so 8 characters need room for 6. The buffer is then
  // cut to the count Base64Decode returns, which is smaller when there is padding.
  std::vector<uint8_t> bytes(text.size() / 4 * 3);
  bytes.resize(Base64Decode(text, bytes.data(), bytes.size()));
  return bytes;
}

// Holds the hosted plug-in, its view while one is open, and the objects that report the plug-in's
// doings as events. Handle and RefuseLongLine take the input. StartRealTime must run before
// RealTimeWait and AdvanceRealTime, as it sets the times they count from.
class EditorRelay
{
public:
  // Creates the plug-in and connects it before a command can reach it: first the web view
  // platform, then the macOS host if asked for, the component handler and the transport. Throws
  // when the plug-in cannot be created.
  EditorRelay(const RelayOptions& options, std::ostream& out)
    : mOptions(options)
    , mEvents(out)
    , mBackend(mEvents, options.mMaxDocumentBytes)
    , mPlatform(mEvents, options.mScale, options.mConnected)
    , mHandler(new RelayComponentHandler(mEvents))
    , mFrame(new RelayPlugFrame(mEvents))
  {
    const vst3::Owned<vst3::IPluginFactory> factory(GetPluginFactory());
    std::string error;
    mHost = HeadlessHost::Create(*factory, options.mHost, &error);
    if (!mHost)
      throw std::runtime_error("the plug-in could not be created: " + error);
    // The cast is not checked at run time: it needs the factory's processor to be a
    // VaskorOstrilon.
    mPlugin = &static_cast<VaskorOstrilon&>(mHost->Processor());
    mPlugin->SetWebViewPlatform(&mBackend, &mPlatform);
    if (options.mMac)
    {
      mMacRelay = std::make_unique<MacWebViewRelay>(
        [this](const std::string& name, Json fields) { mEvents.Emit(name, std::move(fields)); });
      UseMacEditorHost(*mPlugin, mMacRelay->Platform());
    }
    mHost->Controller().setComponentHandler(mHandler.Get());
    mHost->SetTempo(options.mTempo);
    // A looping transport starts at START, so its first pass is a full one.
    if (options.mLoop)
      mHost->SetPosition(options.mLoop->first);
    mHost->SetPlaying(options.mPlay);
  }

  // The view is closed while the plug-in still lives, then the host goes, and the handler and
  // frame are detached while mEvents, which they were built on, still exists.
  ~EditorRelay()
  {
    CloseView();
    mHost.reset();
    mHandler->Detach();
    mFrame->Detach();
  }

  EditorRelay(const EditorRelay&) = delete;
  EditorRelay& operator=(const EditorRelay&) = delete;

  // A line too long to be a command: answered like any line that is not one.
  void RefuseLongLine()
  {
    mEvents.Emit("error", {{"seq", nullptr},
                           {"message", "a line longer than " + std::to_string(RelayLineReader::kMaxLineBytes) + " bytes"}});
    mEvents.Flush();
  }

  // One command line; false when the relay is to end.
  bool Handle(const std::string& line)
  {
    // With exceptions turned off, a malformed line gives a discarded value rather than a throw,
    // and is refused below.
    const Json json = Json::parse(line, nullptr, false);
    // Read ahead of the checks, so that an error answer can carry the number even when the rest of
    // the command is bad. It stays empty, and is answered as null, when missing or not an integer.
    std::optional<int64_t> seq;
    if (json.is_object())
    {
      const auto found = json.find("seq");
      if (found != json.end() && found->is_number_integer())
        seq = found->get<int64_t>();
    }
    try
    {
      if (json.is_discarded() || !json.is_object())
        throw RelayError("not a JSON object");
      if (!seq)
        throw RelayError("\"seq\" must be an integer");
      const Command command(json);
      const std::string& name = command.Text("cmd");
      Json done = Dispatch(name, command);
      done["seq"] = *seq;
      // Emitted once Dispatch has returned, so the events a command caused come before its answer.
      mEvents.Emit("done", std::move(done));
      mEvents.Flush();
      return name != "quit";
    }
    catch (const RelayError& error)
    {
      mEvents.Emit("error", {{"seq", seq ? Json(*seq) : Json(nullptr)}, {"message", error.what()}});
    }
    catch (const std::exception& error)
    {
      // Not a malformed command but a failure while running one, so it is logged to standard error
      // as well. The relay carries on either way.
      std::fprintf(stderr, "ostrilon-host editor: a command failed: %s\n", error.what());
      mEvents.Emit("error", {{"seq", seq ? Json(*seq) : Json(nullptr)}, {"message", error.what()}});
    }
    mEvents.Flush();
    return true;
  }

  // The real-time clock: the editor timer and the transport follow the wall clock.
  void AdvanceRealTime(Clock::time_point now)
  {
    // With the next tick at 50 ms and now at 120 ms, this fires for 50 and 100 and leaves the next
    // at 150. With now at 1300 ms it fires once, is still 1200 ms behind, and sets the next to
    // 1350.
    while (now >= mNextTick)
    {
      mHost->AdvanceUiTime(kUiPeriodMs);
      if (mMacRelay)
        mMacRelay->AdvanceMilliseconds(kUiPeriodMs);
      mNextTick += std::chrono::milliseconds(kUiPeriodMs);
      if (now - mNextTick > std::chrono::seconds(1)) // fell far behind: do not try to catch up
        mNextTick = now + std::chrono::milliseconds(kUiPeriodMs);
    }
    const double elapsed = std::chrono::duration<double>(now - mStart).count();
    // At 48000 Hz, 100 ms make 4800 samples due: blocks of 512 run until 4608 are rendered, and
    // the next waits for 5120. Counting from mStart keeps rounding errors from adding up. Unlike
    // ticks, late blocks are all made up for.
    const auto due = static_cast<int64_t>(elapsed * mHost->SampleRate());
    while (mRendered + mHost->BlockSize() <= due)
    {
      RenderBlock(mHost->BlockSize());
      mRendered += mHost->BlockSize();
    }
    mEvents.Flush();
  }

  // Sets the origin of both clocks: the first tick falls one period after now, and the first block
  // once its full length has passed.
  void StartRealTime(Clock::time_point now)
  {
    mStart = now;
    mNextTick = now + std::chrono::milliseconds(kUiPeriodMs);
    mRendered = 0;
  }

  // How long the real-time loop may wait for a command.
  std::chrono::milliseconds RealTimeWait(Clock::time_point now) const
  {
    // A block is due when its last sample is, which matches the test in AdvanceRealTime. With 4608
    // samples rendered at 48000 Hz and blocks of 512, that is about 106.7 ms after mStart.
    const double blockSeconds = mHost->BlockSize() / mHost->SampleRate();
    const auto nextBlock = mStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                      (static_cast<double>(mRendered) / mHost->SampleRate()) + blockSeconds));
    const auto next = std::min(nextBlock, mNextTick);
    // Cutting to whole milliseconds wakes the loop slightly early rather than late. A time already
    // past gives zero, not a negative wait.
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(next - now));
  }

private:
  // Runs one command and returns the members of its answer, to which Handle adds seq. A request
  // that is well formed but finds no view or page is answered with false; a malformed or unknown
  // one throws.
  Json Dispatch(const std::string& name, const Command& command)
  {
    if (name == "ping")
      return Json::object();
    if (name == "quit")
    {
      // Closed here rather than left to the destructor, so that the events of closing still come
      // before the answer to quit.
      CloseView();
      return Json::object();
    }
    if (name == "open")
      return Open();
    if (name == "close")
    {
      const bool wasOpen = static_cast<bool>(mView);
      CloseView();
      return {{"ok", wasOpen}};
    }
    if (name == "tick")
    {
      // The upper limit keeps the product within int: 1000000 periods of 50 ms are 50000000 ms.
      const int64_t count = command.Integer("count", 1, 1000000, 1);
      mHost->AdvanceUiTime(static_cast<int>(count * kUiPeriodMs));
      if (mMacRelay)
        mMacRelay->AdvanceMilliseconds(count * kUiPeriodMs);
      return Json::object();
    }
    if (name == "created")
    {
      const int id = ViewId(command);
      const bool ok = command.Boolean("ok", true);
      return {{"ok", mBackend.Complete(id, ok)}};
    }
    if (name == "navigation-starting")
    {
      const int id = ViewId(command);
      const std::string& uri = command.Text("uri");
      const auto page = mBackend.Find(id);
      // An id that names no page is no error: the answer says that nothing was delivered, and the
      // navigation is not allowed.
      if (!page)
        return {{"delivered", false}, {"allow", false}};
      // The handler is copied before it is called, so it stays valid even if the call closes the
      // view it belongs to. With no handler set, the navigation is allowed.
      const auto handler = page->mHandlers.mNavigationStarting;
      return {{"delivered", true}, {"allow", handler ? handler(uri) : true}};
    }
    if (name == "navigation-completed")
    {
      const int id = ViewId(command);
      const bool success = command.Boolean("success");
      const auto page = mBackend.Find(id);
      if (!page)
        return {{"delivered", false}};
      if (const auto handler = page->mHandlers.mNavigationCompleted)
        handler(success);
      return {{"delivered", true}};
    }
    if (name == "message")
    {
      const int id = ViewId(command);
      const std::string& message = command.Text("json");
      const auto page = mBackend.Find(id);
      if (!page)
        return {{"delivered", false}};
      if (const auto handler = page->mHandlers.mWebMessageReceived)
        handler(message);
      return {{"delivered", true}};
    }
    if (name == "new-window")
    {
      const int id = ViewId(command);
      const std::string& uri = command.Text("uri");
      const auto page = mBackend.Find(id);
      if (!page)
        return {{"delivered", false}, {"handled", false}};
      // With no handler set, the answer is that the new window was not handled, the reverse of the
      // default for navigation.
      const auto handler = page->mHandlers.mNewWindowRequested;
      return {{"delivered", true}, {"handled", handler ? handler(uri) : false}};
    }
    if (name == "midi")
      return Midi(command);
    if (name == "render")
      return Render(command);
    if (name == "transport")
      return Transport(command);
    if (name == "param")
      return Param(command);
    if (name == "params")
      return Params();
    if (name == "save-state")
    {
      const std::vector<uint8_t> state = mHost->SaveState();
      // An empty state counts as a failure to save.
      return {{"ok", !state.empty()}, {"state", Base64Encode(state.data(), state.size())}};
    }
    if (name == "restore-state")
    {
      // Throws on bad base64 before the plug-in's state is touched.
      const std::vector<uint8_t> state = DecodeBase64Strictly(command.Text("state"));
      return {{"ok", mHost->RestoreState(state)}};
    }
    if (name == "host-key")
      return HostKey(command);
    if (name == "host-resize")
    {
      const auto width = static_cast<int32_t>(command.Integer("width", 0, 100000));
      const auto height = static_cast<int32_t>(command.Integer("height", 0, 100000));
      // Checked after the sizes, so a malformed command is an error whether or not a view is open.
      if (!mView)
        return {{"ok", false}};
      vst3::ViewRect rect{0, 0, width, height};
      return {{"ok", mView->onSize(&rect) == vst3::kResultOk}};
    }
    // Asked last, so the relay's own command names take precedence. An empty answer means the
    // macOS relay does not know the name either.
    if (mMacRelay)
      if (std::optional<Json> answer = mMacRelay->HandleCommand(command.Raw()))
        return *answer;
    throw RelayError("unknown command '" + name + "'");
  }

  // View ids start at 1, so 0 or a negative number is refused as malformed rather than looked up.
  static int ViewId(const Command& command)
  {
    return static_cast<int>(command.Integer("view", 1, std::numeric_limits<int>::max()));
  }

  Json Open()
  {
    if (mView)
      return {{"ok", false}, {"reason", "the editor is open"}};
    vst3::IPlugView* view = mHost->Controller().createView("editor");
    if (!view)
      return {{"ok", false}, {"reason", "the plug-in made no editor view"}};
    mView = Owned<vst3::IPlugView>(view);
    // Set before attached, so that the view already has its frame while it is being attached.
    mView->setFrame(mFrame.Get());
    const vst3::tresult attached = mView->attached(kParentWindow, vst3::kPlatformTypeX11EmbedWindowID);
    return {{"ok", attached == vst3::kResultOk}, {"parent", WindowText(kParentWindow)}};
  }

  // Undoes Open in reverse: the view is removed from the window, loses its frame and is then
  // released. Without a view it does nothing, so close, quit and the destructor can each call it.
  void CloseView()
  {
    if (!mView)
      return;
    mView->removed();
    mView->setFrame(nullptr);
    mView.Reset();
  }

  // Checks the three bytes and the offset before sending anything. The offset counts samples and
  // must lie within one block.
  Json Midi(const Command& command)
  {
    const Json& data = command.Member("data");
    if (!data.is_array() || data.size() != 3)
      throw RelayError("\"data\" must be three bytes");
    uint8_t bytes[3] = {};
    for (size_t i = 0; i < 3; ++i)
    {
      // A number above INT64_MAX turns negative in this conversion, so it is refused as well.
      if (!data[i].is_number_integer() || data[i].get<int64_t>() < 0 || data[i].get<int64_t>() > 255)
        throw RelayError("\"data\" must be three bytes");
      bytes[i] = static_cast<uint8_t>(data[i].get<int64_t>());
    }
    const auto offset = static_cast<int>(command.Integer("offset", 0, mHost->BlockSize() - 1, 0));
    mHost->SendMidi(offset, bytes[0], bytes[1], bytes[2]);
    return Json::object();
  }

  // Renders a length given in samples or in blocks, one block if neither is named, and answers
  // with the sample time before and after.
  Json Render(const Command& command)
  {
    if (command.Has("blocks") && command.Has("samples"))
      throw RelayError("\"blocks\" or \"samples\", not both");
    int64_t samples = 0;
    if (command.Has("samples"))
      samples = command.Integer("samples", 0, 100000000);
    else
      samples = command.Integer("blocks", 0, 1000000, 1) * mHost->BlockSize();
    const int64_t start = mHost->SampleTime();
    while (samples > 0)
    {
      // 1000 samples with a block size of 512 are rendered as 512 and then 488.
      const int frames = static_cast<int>(std::min<int64_t>(samples, mHost->BlockSize()));
      RenderBlock(frames);
      samples -= frames;
    }
    return {{"from", start}, {"to", mHost->SampleTime()}, {"position", mHost->Position()}};
  }

  // Shared by the render command and the real-time clock. frames may be less than the block size,
  // as in the last part of a render.
  void RenderBlock(int frames)
  {
    // Tested only between blocks: a block that starts just before END is not split, and the jump
    // to START comes ahead of the following one. A stopped transport is left where it is.
    if (mOptions.mLoop && mHost->Playing() && mHost->Position() >= mOptions.mLoop->second)
      mHost->SetPosition(mOptions.mLoop->first);
    mHost->ProcessBlock(frames);
    for (const TimedMidi& midi : mHost->Output())
      mEvents.Emit("midi-out", {{"sample", midi.mSample}, {"data", {midi.mStatus, midi.mData1, midi.mData2}}});
    // Emptied after reporting, so that the next block does not send the same MIDI again.
    mHost->ClearOutput();
  }

  // Members left out keep their present value, and the answer gives the transport as it stands
  // afterwards.
  Json Transport(const Command& command)
  {
    // Every member is checked before anything changes.
    const std::optional<double> tempo =
      command.Has("tempo") ? std::optional<double>(command.Number("tempo", 3.57628, 1000)) : std::nullopt;
    const std::optional<double> position =
      command.Has("position") ? std::optional<double>(command.Number("position", -1e6, 1e6)) : std::nullopt;
    const std::optional<bool> playing =
      command.Has("playing") ? std::optional<bool>(command.Boolean("playing")) : std::nullopt;
    if (tempo)
      mHost->SetTempo(*tempo);
    if (position)
      mHost->SetPosition(*position);
    if (playing)
      mHost->SetPlaying(*playing);
    return {{"playing", mHost->Playing()}, {"tempo", mHost->Tempo()}, {"position", mHost->Position()}};
  }

  Json Param(const Command& command)
  {
    int id = -1;
    if (command.Has("name"))
    {
      // When both name and id are given, the name decides and the id is not read.
      id = mHost->FindParameter(command.Text("name"));
      if (id < 0)
        throw RelayError("no parameter is named '" + command.Text("name") + "'");
    }
    else
    {
      id = static_cast<int>(command.Integer("id", 0, mPlugin->NParams() - 1));
    }
    // The two are equal when both are present and when both are missing; either case is refused.
    if (command.Has("value") == command.Has("plain"))
      throw RelayError("give \"value\" (normalised) or \"plain\"");
    // Supplies the parameter's own range, which bounds a plain value; a normalised one always lies
    // in 0 to 1.
    const IParam& param = *mPlugin->GetParam(id);
    if (command.Has("value"))
      mHost->SetParameterNormalized(id, command.Number("value", 0.0, 1.0));
    else
      mHost->SetParameterPlain(id, command.Number("plain", param.GetMin(), param.GetMax()));
    return {{"id", id}};
  }

  // Lists the parameters by index; that index is the id the param command takes.
  Json Params()
  {
    Json params = Json::array();
    for (int i = 0; i < mPlugin->NParams(); ++i)
    {
      const IParam& param = *mPlugin->GetParam(i);
      params.push_back({{"id", i}, {"name", param.GetName()}, {"plain", param.Value()}, {"normalized", param.GetNormalized()}});
    }
    return {{"params", std::move(params)}};
  }

  // The members are checked before the view is, so a malformed key is an error even with no editor
  // open. In the answer, ok says only that there was a view to ask, and result is what the view
  // returned for the key.
  Json HostKey(const Command& command)
  {
    const bool down = command.Boolean("down");
    const auto key = static_cast<char16_t>(command.Integer("key", 0, 0xFFFF, 0));
    const auto keyCode = static_cast<int16_t>(command.Integer("keyCode", INT16_MIN, INT16_MAX));
    const auto modifiers = static_cast<int16_t>(command.Integer("modifiers", INT16_MIN, INT16_MAX, 0));
    if (!mView)
      return {{"ok", false}};
    const vst3::tresult result = down ? mView->onKeyDown(key, keyCode, modifiers) : mView->onKeyUp(key, keyCode, modifiers);
    return {{"ok", true}, {"result", result}};
  }

  RelayOptions mOptions;
  // Declared ahead of the backend, platform, handler and frame, which are all built on it, so it
  // is destroyed after them.
  RelayEvents mEvents;
  RelayWebViewBackend mBackend;
  RelayPlatformServices mPlatform;
  // The macOS editor host's platform (--mac); outlives the plug-in.
  std::unique_ptr<MacWebViewRelay> mMacRelay;
  Owned<RelayComponentHandler> mHandler;
  Owned<RelayPlugFrame> mFrame;
  std::unique_ptr<HeadlessHost> mHost;
  // Points into mHost, so it is valid only while that exists.
  VaskorOstrilon* mPlugin = nullptr;
  // Empty while no editor is open; Open and CloseView are what change it.
  Owned<vst3::IPlugView> mView;

  Clock::time_point mStart;
  Clock::time_point mNextTick;
  // Samples rendered by the real-time clock since mStart. Those of a render command are not
  // counted, so they come on top of the clock's own.
  int64_t mRendered = 0;
};

} // namespace

// Returns 0 after help or a normal end, 2 for a bad command line and 1 when the plug-in could not
// be set up. Errors before the loop go to err as plain text, not as events.
int RunEditorRelay(const std::vector<std::string>& args, int inputFd, std::ostream& out, std::ostream& err)
{
  if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h"))
  {
    out << kUsage;
    return 0;
  }
  RelayOptions options;
  try
  {
    options = ParseOptions(args);
  }
  catch (const RelayError& error)
  {
    err << "ostrilon-host editor: " << error.what() << "\n" << kUsage;
    return 2;
  }
  std::unique_ptr<EditorRelay> relay;
  try
  {
    relay = std::make_unique<EditorRelay>(options, out);
  }
  catch (const std::exception& error)
  {
    err << "ostrilon-host editor: " << error.what() << "\n";
    return 1;
  }

  RelayLineReader reader(inputFd);
  std::string line;
  if (options.mRealTime)
    relay->StartRealTime(Clock::now());
  for (;;)
  {
    // Stays empty without --real-time, when there is no clock to wake up for.
    std::optional<std::chrono::milliseconds> wait;
    if (options.mRealTime)
      wait = relay->RealTimeWait(Clock::now());
    const RelayLineReader::Result result = reader.Next(line, wait);
    if (result == RelayLineReader::Result::kEnd)
      break;
    if (result == RelayLineReader::Result::kLine && !relay->Handle(line))
      break;
    if (result == RelayLineReader::Result::kTooLong)
      relay->RefuseLongLine();
    // Runs after each command as well as after a wait that brought no line, so a steady flow of
    // commands does not hold up the clock.
    if (options.mRealTime)
      relay->AdvanceRealTime(Clock::now());
  }
  // Destroyed before the flush, so that events from closing a view that is still open are written
  // out too.
  relay.reset();
  out.flush();
  return 0;
}

} // namespace ostrilon
