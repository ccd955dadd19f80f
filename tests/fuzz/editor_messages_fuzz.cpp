// Messages from the editor page under any input: raw bytes as page messages,
// messages of every kind with any member values, requests of every tag with
// any data, navigations and new windows to any address, interleaved with
// editor timer ticks and rendered blocks while the host plays. Whatever the
// page sends, every page call the plug-in makes has the protocol's exact
// shape and fits the limit, the host context is never taken from the page,
// nothing but web addresses is opened and only the space key reaches the
// host's window, every parameter stays valid, nothing but presets and the
// preferences is written, and a queued preset operation is always answered.

#include "tests/fuzz/file_sandbox.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/editor_session.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

using namespace ostrilon;
using nlohmann::json;

namespace {

constexpr const char* kKinds[] = {"SPVFUI", "BPCFUI", "EPCFUI",  "SAMFUI", "SMMFUI", "SKPFUI", "CTXMFUI",
                                  "SPVFUI", "SAMFUI", "SKPFUI", "SSMFUI", "",       "JSREADY"};
constexpr int kTags[] = {8, 9, 10, 11, 12, 13, 14, 999, kMsgHostContext, 0, -1, -2};

json AnyValue(FuzzedDataProvider& data)
{
  switch (data.ConsumeIntegralInRange(0, 6))
  {
  case 0: return data.ConsumeIntegralInRange<int64_t>(-400, 400);
  case 1: return data.ConsumeIntegral<int64_t>();
  case 2:
  {
    const double value = fuzz::ConsumeAnyDouble(data);
    return std::isfinite(value) ? json(value) : json(nullptr);
  }
  case 3: return data.ConsumeBool();
  case 4: return data.ConsumeRandomLengthString(64);
  case 5: return json::array({data.ConsumeIntegral<int8_t>()});
  default: return nullptr;
  }
}

// A message of a known kind whose members each may be missing or anything.
std::string StructuredMessage(FuzzedDataProvider& data)
{
  json message = json::object();
  message["msg"] = kKinds[data.ConsumeIntegralInRange<size_t>(0, std::size(kKinds) - 1)];
  for (const char* key : {"paramIdx", "value", "msgTag", "ctrlTag", "data", "statusByte", "dataByte1", "dataByte2",
                          "keyCode", "utf8", "S", "C", "A", "isUp", "x", "y", "dpr", "documentId"})
  {
    if (data.ConsumeBool())
      message[key] = AnyValue(data);
  }
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A request: a tag the page uses (or another) with text or bytes as data.
void Request(test::EditorSession& session, FuzzedDataProvider& data)
{
  const int tag = data.ConsumeBool() ? kTags[data.ConsumeIntegralInRange<size_t>(0, std::size(kTags) - 1)]
                                     : data.ConsumeIntegral<int>();
  std::string payload;
  switch (data.ConsumeIntegralInRange(0, 3))
  {
  case 0: payload = data.ConsumeRandomLengthString(512); break;
  case 1: payload = AnyValue(data).dump(-1, ' ', false, json::error_handler_t::replace); break;
  case 2:
  {
    json object = json::object();
    for (const char* key : {"lane", "request", "width", "height", "dark", "tooltips", "action"})
    {
      if (data.ConsumeBool())
        object[key] = AnyValue(data);
    }
    payload = object.dump(-1, ' ', false, json::error_handler_t::replace);
    break;
  }
  default: payload = std::string(static_cast<size_t>(data.ConsumeIntegralInRange(0, 300)), 'n'); break;
  }
  session.Request(tag, payload, data.ConsumeIntegral<int>());
}

bool IsWebAddress(const std::string& uri)
{
  std::string head = uri.substr(0, 8);
  for (char& c : head)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// Messages are built only for a breach: a run checks thousands of calls.
#define EXPECT_CALL(condition, what)                                                                                   \
  do                                                                                                                   \
  {                                                                                                                    \
    if (!(condition))                                                                                                  \
      fuzz::Expect(false, std::string(what) + ": " + test::Describe(call));                                           \
  } while (false)

void CheckPageCalls(test::EditorSession& session, int& presetReplies)
{
  for (const test::PageCall& call : session.TakeCalls())
  {
    EXPECT_CALL(call.mKind == test::PageCall::kParameterValue || call.mKind == test::PageCall::kArbitrary ||
                  call.mKind == test::PageCall::kMidi,
                "a page call of another shape");
    EXPECT_CALL(call.mText.size() <= WebViewEditorDelegate::kDefaultMaxJSStringLength, "a page call over the limit");
    if (call.mKind == test::PageCall::kParameterValue)
      EXPECT_CALL(call.mIndex >= 0 && call.mIndex < kParamCount && call.mValue >= 0.0 && call.mValue <= 1.0,
                  "a value out of range");
    if (call.mKind == test::PageCall::kArbitrary)
    {
      EXPECT_CALL(call.mTag == kMsgJson || call.mTag == kMsgPluginInfo, "a message of another tag");
      EXPECT_CALL(call.mJson.is_object(), "an editor message that is no JSON object");
      EXPECT_CALL(call.mTag == kMsgPluginInfo || !call.Id().empty(), "an editor message without an id");
      if (call.Id() == "preset-operation")
        ++presetReplies;
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  fuzz::FileSandbox& sandbox = fuzz::FileSandbox::Get();
  sandbox.Empty();
  // One instance with one open editor for all runs (opening costs far more
  // than a run); a run that closed it opens it again.
  static std::unique_ptr<test::EditorSession> session = [] {
    HeadlessHost::Options options;
    options.mSampleRate = 8000.0;
    options.mBlockSize = 64;
    options.mVoicesPerNote = kLaneCount;
    auto made = std::make_unique<test::EditorSession>(options);
    made->Host().SetTempo(240.0);
    return made;
  }();
  VaskorOstrilon& plugin = session->Plugin();
  test::RecordingPlatformServices& platform = session->Platform();
  platform.mPostedKeys.clear();
  platform.mOpenedUrls.clear();
  int presetReplies = 0;
  if (!plugin.mEditorOpen.load() || !session->WebView())
  {
    session->CloseEditor();
    session->OpenAndLoad();
    CheckPageCalls(*session, presetReplies);
  }
  const std::shared_ptr<test::RecordingWebView> webView = session->WebView();
  webView->mScripts.clear();
  session->DropCalls();
  session->Host().SetPlaying(true);

  FuzzedDataProvider data(bytes, size);
  for (int step = 0; step < 32 && data.remaining_bytes() > 0; ++step)
  {
    // Readiness (which sends everything again) is the rarest step.
    switch (data.ConsumeIntegralInRange(0, 15))
    {
    case 0: session->PageMessage(data.ConsumeRandomLengthString(4096)); break;
    case 1: session->PageMessage(StructuredMessage(data)); break;
    case 2: Request(*session, data); break;
    case 3: session->Tick(data.ConsumeIntegralInRange(1, 3)); break;
    case 4: session->Host().ProcessBlock(); break;
    case 5:
    {
      const std::string uri = data.ConsumeRandomLengthString(128);
      const bool allowed = data.ConsumeBool() ? webView->FireNavigationStarting(uri)
                                              : !webView->FireNewWindowRequested(uri);
      fuzz::Expect(!allowed, "the page navigated or opened a window itself: " + uri);
      webView->FireNavigationCompleted(data.ConsumeBool());
      break;
    }
    case 15: session->PageMessage(R"({"msg":"JSREADY"})"); break;
    default: session->PageMessage(StructuredMessage(data)); break;
    }
    CheckPageCalls(*session, presetReplies);
  }

  // A preset operation still queued is answered by the next pass.
  if (plugin.mEditorOpen.load())
  {
    session->Tick();
    CheckPageCalls(*session, presetReplies);
    fuzz::Expect(plugin.mPendingPresetOp.load() == 0, "a queued preset operation was never run");
  }

  fuzz::Expect(plugin.HostComponentHandler() == nullptr && plugin.HostPlugView() == nullptr,
               "the page planted the host context");
  for (const std::string& url : platform.mOpenedUrls)
    fuzz::Expect(IsWebAddress(url), "opened something other than a web address: " + url);
  for (const auto& key : platform.mPostedKeys)
    fuzz::Expect(key.mWParam == 0x20 && (key.mMessage == 0x0100 || key.mMessage == 0x0101),
                 "a key other than space reached the host");
  fuzz::Expect(sandbox.FilesOutsidePresets({sandbox.DataFolder() / "preferences.json"}), "by the editor");
  fuzz::ExpectStoppedInstance(session->Host(), "after the editor's messages");
  return 0;
}
