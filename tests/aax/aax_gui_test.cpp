// The AAX deliverable's editor as an AAX host shows it: the GUI the effect
// registers, initialised with the host's controller of an instance, opens the
// editor in the window of the host's view container, hands the editor's size
// changes to the container, lives on the host's wake-ups and closes when the
// container goes, whatever order the host lets go in. The plug-in is described
// in this program (not loaded), so its editor can be given a recording web
// view, which fails a test on any call off the thread that made it, and its
// editor timer the host's UI time as its clock. The host makes the instance's
// wake-ups on a thread of its own, the GUI's on this one, at irregular gaps.

#include "framework/wrappers/aax/aax_effect_parameters.h"
#include "framework/wrappers/aax/aax_library_entry.h"
#include "framework/core/base64.h"
#include "host/hosting/aax_headless_host.h"
#include "plugin/vaskor_ostrilon.h"
#include "tests/support/page_call_decoder.h"
#include "tests/support/recording_web_view.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ostrilon {

// Sizes in failure messages, height first as AAX orders them.
void PrintTo(const AAX_Point& size, std::ostream* out)
{
  *out << "{vert " << size.vert << ", horz " << size.horz << "}";
}

namespace test {
namespace {

void* HostWindow()
{
  return reinterpret_cast<void*>(0xA417);
}

// Height first, as AAX orders a size.
AAX_Point Size(float vert, float horz)
{
  return AAX_Point{vert, horz};
}

// A web view's bounds at the origin with a view's size.
WebViewBounds Bounds(const AAX_Point& size)
{
  return WebViewBounds{0, 0, static_cast<int32_t>(size.horz), static_cast<int32_t>(size.vert)};
}

// A host's view container of the test's own, around the host's window.
class WindowContainer final : public AAX_IViewContainer
{
public:
  int32_t GetType() override { return AaxHeadlessHost::kNativeViewType; }
  void* GetPtr() override { return HostWindow(); }
  AAX_Result SetViewSize(AAX_Point& size) override
  {
    mRequests.push_back(size);
    return AAX_SUCCESS;
  }

  std::vector<AAX_Point> mRequests;
};

class AaxGuiTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    mRegistered = AaxRegisteredPlugin::Describe(DescribeAaxEffects, &error);
    ASSERT_TRUE(mRegistered) << error;
    mHost = AaxHeadlessHost::Create(*mRegistered, {}, &error);
    ASSERT_TRUE(mHost) << error;
    mPlatform.mDpiScale = 1.5;
    Plugin().SetWebViewPlatform(&mBackend, &mPlatform);
    UseHostClock(*mHost);
  }

  // The instance's editor timer keeps the host's UI time.
  static void UseHostClock(AaxHeadlessHost& host)
  {
    dynamic_cast<VaskorOstrilon&>(host.Parameters()).GetEditorTimer().UseClock([&host] { return host.UiTimeMs(); });
  }
  void TearDown() override
  {
    mHost.reset();
    EXPECT_EQ(AAX_CEffectParameters::LiveObjects(), 0) << "an instance outlived its host";
  }

  VaskorOstrilon& Plugin() { return dynamic_cast<VaskorOstrilon&>(mHost->Parameters()); }

  // The page's request through the web view: "SAMFUI" with tag and data.
  void Request(RecordingWebView& webView, int tag, const std::string& data)
  {
    const nlohmann::json message = {
      {"msg", "SAMFUI"}, {"msgTag", tag}, {"ctrlTag", -1}, {"data", Base64Encode(data.data(), data.size())}};
    webView.FireWebMessage(message.dump());
  }

  // The page calls a web view got from script number `from` on.
  static std::vector<PageCall> CallsSince(const RecordingWebView& webView, size_t from)
  {
    return DecodePageCalls(std::vector<std::string>(webView.mScripts.begin() + static_cast<std::ptrdiff_t>(from),
                                                    webView.mScripts.end()));
  }

  static int Frames(const std::vector<PageCall>& calls)
  {
    return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [](const PageCall& call) { return call.Id() == "sequencer"; }));
  }

  // The host's UI time runs on a millisecond at a time until the page gets a
  // sequencer frame, for a second at most; the page calls made meanwhile.
  std::vector<PageCall> RunToNextFrame(const RecordingWebView& webView)
  {
    const size_t seen = webView.mScripts.size();
    for (int ms = 0; ms < 1000; ++ms)
    {
      mHost->AdvanceUiTime(1);
      if (webView.mScripts.size() > seen && Frames(CallsSince(webView, seen)) > 0)
        break;
    }
    return CallsSince(webView, seen);
  }

  ScopedDataHome mHome;
  RecordingWebViewBackend mBackend;
  RecordingPlatformServices mPlatform;
  std::unique_ptr<AaxRegisteredPlugin> mRegistered;
  std::unique_ptr<AaxHeadlessHost> mHost;
};

TEST_F(AaxGuiTest, TheHostsCallsOpenResizeTickAndCloseTheEditorTwice)
{
  ASSERT_EQ(mHost->CreateGui(), AAX_SUCCESS);
  EXPECT_EQ(mHost->GuiViewSize(), Size(656, 800)) << "the editor's size before it ever opened";

  struct Cycle
  {
    AAX_Point mOpenedAt;
    const char* mPageAsks; // CSS pixels, 1.5 device pixels each
    AAX_Point mResizedTo;
  };
  const Cycle cycles[] = {{Size(984, 1200), R"({"width":1000,"height":800})", Size(1200, 1500)},
                          {Size(1200, 1500), R"({"width":900,"height":700})", Size(1050, 1350)}};
  for (size_t cycle = 0; cycle < 2; ++cycle)
  {
    const Cycle& c = cycles[cycle];
    const std::string what = "cycle " + std::to_string(cycle);
    ASSERT_EQ(mHost->ShowGui(HostWindow()), AAX_SUCCESS) << what;
    ASSERT_EQ(mBackend.PendingCreations(), 1u) << what;
    EXPECT_EQ(mBackend.PendingParent(), HostWindow()) << what;
    // Only the first opening in the plug-in's life scales the editor for the
    // screen and asks the host's container for that size.
    ASSERT_EQ(mHost->ViewSizeRequests().size(), 1 + cycle) << what;
    EXPECT_EQ(mHost->ViewSizeRequests().front(), Size(984, 1200)) << what;
    EXPECT_EQ(mHost->GuiViewSize(), c.mOpenedAt) << what;

    const std::shared_ptr<RecordingWebView> webView = mBackend.CompleteCreation();
    EXPECT_EQ(webView->mBounds, Bounds(c.mOpenedAt)) << what;
    ASSERT_EQ(webView->mDocuments.size(), 1u) << what;
    webView->CompleteDocumentLoad();
    EXPECT_TRUE(Plugin().mEditorOpen.load()) << what;

    // The host's wake-ups make one pump pass a period: a sequencer frame, and
    // a value the host set reaches the page.
    const int steps = mHost->FindParameter("Steps 3");
    mHost->SetParameterPlain(steps, 11.0 + static_cast<double>(cycle));
    mHost->ProcessBlock(16);
    const std::vector<PageCall> calls = RunToNextFrame(*webView);
    EXPECT_EQ(Frames(calls), 1) << what;
    const double normalized = mHost->ParameterNormalized(steps);
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const PageCall& call) {
      return call.mKind == PageCall::kParameterValue && call.mIndex == steps && std::abs(call.mValue - normalized) < 1e-6;
    })) << what;

    // The page asks for a size in CSS pixels; the container gets device pixels.
    Request(*webView, 13, c.mPageAsks);
    ASSERT_EQ(mHost->ViewSizeRequests().size(), 2 + cycle) << what;
    EXPECT_EQ(mHost->ViewSizeRequests().back(), c.mResizedTo) << what;
    EXPECT_EQ(mHost->GuiViewSize(), c.mResizedTo) << what;
    EXPECT_EQ(webView->mBounds, Bounds(c.mResizedTo)) << what;

    ASSERT_EQ(mHost->HideGui(), AAX_SUCCESS) << what;
    EXPECT_TRUE(webView->mClosed) << what;
    EXPECT_FALSE(Plugin().mEditorOpen.load()) << what;
    EXPECT_EQ(mHost->GuiViewSize(), c.mResizedTo) << what << ": the next opening starts from the page's size";
  }
}

TEST_F(AaxGuiTest, ContainersTheEditorCannotOpenInAreRefusedAndNotKept)
{
  // Before the GUI is attached to an instance it opens nothing.
  AAX_IEffectGUI* raw = mRegistered->CreateEffectGUI();
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->SetViewContainer(nullptr), AAX_ERROR_NOT_INITIALIZED);
  raw->Release();

  ASSERT_EQ(mHost->CreateGui(), AAX_SUCCESS);
  struct Case
  {
    const char* mName;
    void* mWindow;
    int32_t mType;
  };
  for (const Case& c : {Case{"no window", nullptr, AaxHeadlessHost::kNativeViewType},
                        Case{"another platform's view", HostWindow(), AAX_eViewContainer_Type_UIView},
                        Case{"no view at all", HostWindow(), AAX_eViewContainer_Type_NULL}})
  {
    EXPECT_EQ(mHost->ShowGui(c.mWindow, c.mType), AAX_ERROR_INVALID_ARGUMENT) << c.mName;
    EXPECT_EQ(mBackend.PendingCreations(), 0u) << c.mName;
    EXPECT_TRUE(mHost->ViewSizeRequests().empty()) << c.mName;
    EXPECT_EQ(mHost->HideGui(), AAX_SUCCESS) << c.mName;
  }

  // A second GUI of the instance cannot take the editor the first one shows.
  ASSERT_EQ(mHost->ShowGui(HostWindow()), AAX_SUCCESS);
  AAX_IEffectGUI* second = mRegistered->CreateEffectGUI();
  ASSERT_EQ(second->Initialize(&mHost->ControllerReference()), AAX_SUCCESS);
  WindowContainer other;
  EXPECT_EQ(second->SetViewContainer(&other), AAX_ERROR_INVALID_ARGUMENT);
  second->Release();
  ASSERT_EQ(mBackend.PendingCreations(), 1u);
  EXPECT_FALSE(mBackend.CompleteCreation()->mClosed) << "the first GUI's editor stays open";
  EXPECT_TRUE(other.mRequests.empty());
}

TEST_F(AaxGuiTest, TheEditorClosesWhicheverWayTheHostLetsGo)
{
  ASSERT_EQ(mHost->CreateGui(), AAX_SUCCESS);

  // The container goes while the web view is still being made: the web view
  // that arrives later is closed unused.
  ASSERT_EQ(mHost->ShowGui(HostWindow()), AAX_SUCCESS);
  ASSERT_EQ(mHost->HideGui(), AAX_SUCCESS);
  EXPECT_TRUE(mBackend.PendingCancelled()) << "taking the container away cancels the creation";
  const std::shared_ptr<RecordingWebView> late = mBackend.CompleteCreation();
  EXPECT_TRUE(late->mClosed);
  EXPECT_TRUE(late->mDocuments.empty());
  EXPECT_FALSE(late->mHandlersSet);

  // The host lets go of the instance while its editor is open: the GUI keeps
  // it, and the editor works on until the container goes.
  ASSERT_EQ(mHost->ShowGui(HostWindow()), AAX_SUCCESS);
  const std::shared_ptr<RecordingWebView> open = mBackend.CompleteCreation();
  open->CompleteDocumentLoad();
  VaskorOstrilon& plugin = Plugin();
  mHost->ReleaseInstance();
  EXPECT_EQ(AAX_CEffectParameters::LiveObjects(), 1);
  const size_t seen = open->mScripts.size();
  open->FireWebMessage(R"({"msg":"JSREADY"})");
  EXPECT_GT(open->mScripts.size(), seen + 354) << "the page is answered as before";
  EXPECT_EQ(Frames(RunToNextFrame(*open)), 1) << "the editor runs on";
  EXPECT_TRUE(plugin.mEditorOpen.load());
  ASSERT_EQ(mHost->HideGui(), AAX_SUCCESS);
  EXPECT_TRUE(open->mClosed);
  EXPECT_EQ(AAX_CEffectParameters::LiveObjects(), 1);
  mHost->ReleaseGui();
  EXPECT_EQ(AAX_CEffectParameters::LiveObjects(), 0) << "the GUI took the instance with it";
}

TEST_F(AaxGuiTest, AGuiReleasedWithItsContainerInPlaceClosesTheEditor)
{
  for (const bool uninitialized : {false, true})
  {
    ASSERT_EQ(mHost->CreateGui(), AAX_SUCCESS);
    ASSERT_EQ(mHost->ShowGui(HostWindow()), AAX_SUCCESS);
    const std::shared_ptr<RecordingWebView> webView = mBackend.CompleteCreation();
    webView->CompleteDocumentLoad();
    if (uninitialized)
    {
      ASSERT_EQ(mHost->Gui()->Uninitialize(), AAX_SUCCESS);
      AAX_Point size;
      EXPECT_EQ(mHost->Gui()->GetViewSize(&size), AAX_ERROR_NOT_INITIALIZED);
    }
    mHost->ReleaseGui(false);
    EXPECT_TRUE(webView->mClosed) << uninitialized;
    EXPECT_FALSE(Plugin().mEditorOpen.load()) << uninitialized;
  }
}

// The GUI's Initialize gets the host's controller and asks it for the
// instance; Uninitialize takes the container away first, then gives the
// instance back.
TEST_F(AaxGuiTest, TheGuiFindsTheInstanceThroughTheHostsControllerAndGivesItBackOnUninitialize)
{
  // A controller that answers no effect parameters.
  struct Bare final : AAX_IACFUnknown
  {
    AAX_Result QueryInterface(uint32_t, void** object) override
    {
      *object = nullptr;
      return AAX_ERROR_UNIMPLEMENTED;
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
  } bare;
  AAX_IEffectGUI* gui = mRegistered->CreateEffectGUI();
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(gui->Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(gui->Initialize(&bare), AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(gui->SetViewContainer(nullptr), AAX_ERROR_NOT_INITIALIZED);

  ASSERT_EQ(gui->Initialize(&mHost->ControllerReference()), AAX_SUCCESS);
  EXPECT_EQ(gui->Initialize(&mHost->ControllerReference()), AAX_SUCCESS) << "the same instance again";
  WindowContainer container;
  ASSERT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
  const std::shared_ptr<RecordingWebView> webView = mBackend.CompleteCreation();
  webView->CompleteDocumentLoad();
  mHost->ReleaseInstance();
  EXPECT_EQ(AAX_CEffectParameters::LiveObjects(), 1) << "the GUI holds the instance";

  EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
  EXPECT_TRUE(webView->mClosed);
  EXPECT_EQ(AAX_CEffectParameters::LiveObjects(), 0) << "given back on Uninitialize, not on Release";
  gui->Release();
}

// The host wakes the instance on a thread of its own and the GUI on this one,
// every 12 to 90 ms: the page's frames come on this thread, no more than one
// a period of the host's time (none running fast), never two within half a
// period (none bunched after a late wake-up), and none kept waiting longer
// than the longest gap between wake-ups after it was due.
TEST_F(AaxGuiTest, ThePagesFramesKeepTheClocksPeriodWhateverTheWakeUpsDo)
{
  ASSERT_EQ(mHost->CreateGui(), AAX_SUCCESS);
  ASSERT_EQ(mHost->ShowGui(HostWindow()), AAX_SUCCESS);
  const std::shared_ptr<RecordingWebView> webView = mBackend.CompleteCreation();
  webView->CompleteDocumentLoad();
  const int steps = mHost->FindParameter("Steps 5");

  std::vector<int64_t> frames; // the host's time of each frame
  size_t seen = webView->mScripts.size();
  for (int ms = 1; ms <= 2000; ++ms)
  {
    if (ms % 10 == 0)
    {
      // The audio thread's queue has values for the editor timer to pass on.
      mHost->SetParameterPlain(steps, 2.0 + static_cast<double>(ms / 10 % 30));
      mHost->ProcessBlock(16);
    }
    mHost->AdvanceUiTime(1);
    const int made = Frames(CallsSince(*webView, seen));
    seen = webView->mScripts.size();
    for (int frame = 0; frame < made; ++frame)
      frames.push_back(mHost->UiTimeMs());
  }
  ASSERT_GE(frames.size(), 2000u / (50 + 90));
  EXPECT_LE(frames.size(), 2000u / 50);
  for (size_t i = 1; i < frames.size(); ++i)
  {
    EXPECT_GE(frames[i] - frames[i - 1], 25) << "frame " << i << " at " << frames[i];
    EXPECT_LE(frames[i] - frames[i - 1], 50 + 90) << "frame " << i << " at " << frames[i];
  }
}

// The pump runs once a period on the UI thread whether a GUI shows the editor
// or not: here GUIs without containers, whose wake-ups alone reach the UI
// thread on this platform, keep a link group's members in step.
TEST_F(AaxGuiTest, TheGuisWakeUpsKeepLinkedInstancesInStepWithTheEditorClosed)
{
  std::string error;
  std::unique_ptr<AaxHeadlessHost> other = AaxHeadlessHost::Create(*mRegistered, {}, &error);
  ASSERT_TRUE(other) << error;
  UseHostClock(*other);
  for (AaxHeadlessHost* host : {mHost.get(), other.get()})
  {
    ASSERT_EQ(host->CreateGui(), AAX_SUCCESS);
    host->SetParameterPlain(host->FindParameter("Link group"), 4);
    host->ProcessBlock(16);
    host->AdvanceUiTime(200);
  }
  const int rate = mHost->FindParameter("Rate 3");
  mHost->SetParameterPlain(rate, 48);
  mHost->ProcessBlock(16);
  EXPECT_NE(other->ParameterNormalized(rate), mHost->ParameterNormalized(rate));
  mHost->AdvanceUiTime(200);
  other->AdvanceUiTime(200);
  EXPECT_EQ(other->ParameterNormalized(rate), mHost->ParameterNormalized(rate));
  other.reset();
}

} // namespace
} // namespace test
} // namespace ostrilon
