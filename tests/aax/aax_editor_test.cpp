// The AAX module's editor in a host window, opened by the host's calls on the
// GUI the module registers, in the WebView2 runtime (here its fake) with the
// data folder both Windows deliverables share and the real document: start-up
// in order, the snapshot, navigation kept to the document, tear-down with
// every object and registration given back (also before the runtime has
// answered, with nothing more asked of the host's window), and the ways it
// can fail. The host wakes the instance on a thread of its own; the fake
// records any call of its objects off this thread, the UI thread, as
// unexpected.

#include "editor/editor_document_decoding.h"
#include "framework/core/user_data_folder.h"
#include "host/hosting/aax_headless_host.h"
#include "tests/framework/platform/windows/fake_webview2/abandoned_creation.h"
#include "tests/framework/platform/windows/fake_webview2/fake_runtime.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrilon::test {
namespace {

const std::wstring kNoRuntime = L"This editor needs the Microsoft Edge WebView2 Runtime, which is not installed.";

// Runs this thread's message loop, as the host's main thread does, until
// done() holds; false when a guard timer of ten seconds ended it first.
template <typename Done>
bool DispatchUntil(Done done)
{
  const UINT_PTR guard = SetTimer(nullptr, 0, 10000, nullptr);
  MSG message;
  bool held = done();
  while (!held && GetMessageW(&message, nullptr, 0, 0) > 0)
  {
    if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == guard)
      break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    held = done();
  }
  KillTimer(nullptr, guard);
  return held;
}

// One instance of the loaded module in the headless host, with a host window
// for its editor; the runtime's record is taken away again at the end.
class AaxModuleEditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NE(mWindow, nullptr) << "no window could be created (error " << GetLastError() << ")";
    mFake.Register();
    mFake.Configure();
    std::string error;
    mPlugin = AaxRegisteredPlugin::Load(OSTRILON_AAX_MODULE_PATH, &error);
    ASSERT_TRUE(mPlugin) << error;
    mHost = AaxHeadlessHost::Create(*mPlugin, {}, &error);
    ASSERT_TRUE(mHost) << error;
    ASSERT_EQ(mHost->CreateGui(), AAX_SUCCESS);
  }
  void TearDown() override
  {
    mHost.reset();
    mFake.CompleteAll();
    PumpMessages();
    if (mPlugin)
    {
      EXPECT_EQ(mPlugin->Module().CanUnloadNow(), ACF_OK) << "an instance outlived its host";
    }
    EXPECT_EQ(mFake.LiveObjects(), 0) << "the editor kept references to the runtime's objects";
    EXPECT_EQ(mFake.Registrations(), 0);
    EXPECT_TRUE(mFake.Lines("unexpected").empty()) << mFake.Lines("unexpected").front();
    DestroyWindow(mWindow);
    PumpMessages();
    mFake.Unregister();
  }

  const ScopedDataHome mHome; // the runtime's data folder goes into the product's folder
  FakeRuntime& mFake = FakeRuntime::Installed();
  const HWND mWindow = MakeHostWindow();
  std::unique_ptr<AaxRegisteredPlugin> mPlugin;
  std::unique_ptr<AaxHeadlessHost> mHost;
};

TEST_F(AaxModuleEditorTest, TheHostsGuiCallsStartTheEditorInTheRuntimeAndCloseItTwice)
{
  const DecodedEditorDocument document = DecodeEditorDocument(kEditorDocumentWindows);
  const std::string dataFolder = UserDataFolderPath("VaskorOstrilon") + "\\WebView2";
  std::optional<AAX_Point> size = mHost->GuiViewSize();
  ASSERT_TRUE(size);
  EXPECT_EQ(size->horz, 800.0f);
  EXPECT_EQ(size->vert, 656.0f);

  for (int cycle = 0; cycle < 2; ++cycle)
  {
    const std::string what = "cycle " + std::to_string(cycle);
    mFake.CompleteAll(); // what the last cycle's page calls left to complete
    mFake.Configure();
    ASSERT_EQ(mHost->ShowGui(mWindow), AAX_SUCCESS) << what;
    ASSERT_TRUE(mFake.CompleteNext()) << what;
    ASSERT_TRUE(mFake.CompleteNext()) << what;
    // The screen has 144 DPI: the first opening scales 800 x 656 by 1.5 and
    // asks the host's container for it; the second opens at that size again.
    std::vector<std::string> expected = {
      "CreateWebViewEnvironmentWithOptionsInternal 1 0 " + dataFolder + " no-options",
      "Environment.CreateCoreWebView2Controller parent=window",
    };
    for (const std::string& call : ControllerSetUpCalls(1200, 984, Wide(document.text).size(), document.text.substr(0, 15)))
      expected.push_back(call);
    EXPECT_EQ(mFake.Log(), expected) << what;
    ASSERT_EQ(mHost->ViewSizeRequests().size(), 1u) << what;
    EXPECT_EQ(mHost->ViewSizeRequests()[0].horz, 1200.0f);
    EXPECT_EQ(mHost->ViewSizeRequests()[0].vert, 984.0f);
    size = mHost->GuiViewSize();
    ASSERT_TRUE(size) << what;
    EXPECT_EQ(size->horz, 1200.0f) << what;
    EXPECT_EQ(size->vert, 984.0f) << what;

    // The document's own load is allowed and its completion sends the
    // snapshot; every other navigation is cancelled.
    EXPECT_EQ(mFake.FireNavigationStarting(L"about:blank"), 0) << what;
    mFake.FireNavigationCompleted(true);
    const size_t afterNavigation = mFake.Lines("WebView.ExecuteScript").size();
    EXPECT_GT(afterNavigation, 354u) << what << ": the snapshot and the start-up messages with every value";
    ASSERT_FALSE(mFake.Lines("WebView.ExecuteScript SAMFD(-1, ").empty()) << what;
    EXPECT_EQ(mFake.FireNavigationStarting(L"file:///C:/secret.txt"), 1) << what;
    mFake.FireWebMessage(L"{\"msg\":\"JSREADY\"}");
    EXPECT_EQ(mFake.Lines("WebView.ExecuteScript").size(), 2 * afterNavigation) << what << ": JSREADY opens it again";
    mFake.CompleteAll();

    // The host's wake-ups, the instance's on a thread of the host's own, with
    // a value of the host's waiting for the page: every page call still comes
    // on this thread, and the sequencer frames keep coming.
    const int steps = mHost->FindParameter("Steps 3");
    mHost->SetParameterPlain(steps, 9.0 + cycle);
    mHost->ProcessBlock(16);
    const size_t beforeTick = mFake.Lines("WebView.ExecuteScript SAMFD(-1, ").size();
    EXPECT_GT(mHost->AdvanceUiTime(300), 5);
    EXPECT_TRUE(DispatchUntil([&] { return mFake.Lines("WebView.ExecuteScript SAMFD(-1, ").size() > beforeTick; }))
      << what;
    EXPECT_TRUE(mFake.Lines("unexpected").empty()) << mFake.Lines("unexpected").front();

    ASSERT_EQ(mHost->HideGui(), AAX_SUCCESS) << what;
    EXPECT_EQ(mFake.Lines("remove_").size(), 4u) << what;
    EXPECT_EQ(mFake.Lines("Controller.Close"), std::vector<std::string>{"Controller.Close registrations=0"}) << what;
    EXPECT_EQ(mFake.LiveObjects(), 0) << what;
    EXPECT_EQ(mFake.Registrations(), 0) << what;
    EXPECT_EQ(mFake.FireWebMessage(L"{\"msg\":\"JSREADY\"}"), -1) << what << ": nothing reaches a closed editor";
  }
}

TEST_F(AaxModuleEditorTest, WithoutARuntimeTheHostsWindowSaysWhatIsMissing)
{
  mFake.Unregister();
  ASSERT_EQ(mHost->ShowGui(mWindow), AAX_SUCCESS);
  mFake.CompleteAll();
  PumpMessages();
  EXPECT_EQ(NoticeIn(mWindow), kNoRuntime);
  ASSERT_EQ(mHost->HideGui(), AAX_SUCCESS);
  EXPECT_EQ(NoticeIn(mWindow), L"") << "taking the container away removes the notice";
}

TEST_F(AaxModuleEditorTest, AContainerWithoutAWindowOpensNothing)
{
  EXPECT_EQ(mHost->ShowGui(nullptr), AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_TRUE(mFake.Log().empty());
  EXPECT_TRUE(mHost->ViewSizeRequests().empty());
  EXPECT_EQ(mHost->HideGui(), AAX_SUCCESS);
}

// The container taken away before the runtime has answered, at every stage,
// the host's window kept or destroyed; a new container comes meanwhile.
TEST_F(AaxModuleEditorTest, TheContainerTakenAwayBeforeTheRuntimeAnswersLeavesTheHostsWindowAlone)
{
  CheckAbandonedCreations(
    mFake, [this](HWND window) { ASSERT_EQ(mHost->ShowGui(window), AAX_SUCCESS); },
    [this] { ASSERT_EQ(mHost->HideGui(), AAX_SUCCESS); });
}

TEST_F(AaxModuleEditorTest, TheEditorClosesWhenTheHostLetsGoInAnotherOrder)
{
  // The GUI released while its container is still in place.
  ASSERT_EQ(mHost->ShowGui(mWindow), AAX_SUCCESS);
  mFake.CompleteAll();
  mFake.FireNavigationCompleted(true);
  mHost->ReleaseGui(false);
  EXPECT_EQ(mFake.Lines("Controller.Close"), std::vector<std::string>{"Controller.Close registrations=0"});
  EXPECT_EQ(mFake.LiveObjects(), 0);

  // The instance let go of while its editor is open: the GUI keeps it, the
  // editor answers the page until the container goes, then the instance goes
  // with the GUI.
  mFake.Configure();
  ASSERT_EQ(mHost->CreateGui(), AAX_SUCCESS);
  ASSERT_EQ(mHost->ShowGui(mWindow), AAX_SUCCESS);
  mFake.CompleteAll();
  mFake.FireNavigationCompleted(true);
  mHost->ReleaseInstance();
  EXPECT_EQ(mPlugin->Module().CanUnloadNow(), ACF_FALSE);
  const size_t before = mFake.Lines("WebView.ExecuteScript").size();
  mFake.FireWebMessage(L"{\"msg\":\"JSREADY\"}");
  EXPECT_GT(mFake.Lines("WebView.ExecuteScript").size(), before + 354);
  const size_t frames = mFake.Lines("WebView.ExecuteScript SAMFD(-1, ").size();
  EXPECT_TRUE(DispatchUntil([&] { return mFake.Lines("WebView.ExecuteScript SAMFD(-1, ").size() > frames; }))
    << "the editor runs on";
  ASSERT_EQ(mHost->HideGui(), AAX_SUCCESS);
  EXPECT_EQ(mFake.LiveObjects(), 0);
  mHost->ReleaseGui();
  EXPECT_EQ(mPlugin->Module().CanUnloadNow(), ACF_OK);
}

// With no GUI at all the UI thread's own timer runs the plug-in's UI work: a
// link group's members come into step.
TEST_F(AaxModuleEditorTest, WithoutAGuiTheUiThreadsTimerKeepsLinkedInstancesInStep)
{
  mHost->ReleaseGui();
  std::string error;
  std::unique_ptr<AaxHeadlessHost> other = AaxHeadlessHost::Create(*mPlugin, {}, &error);
  ASSERT_TRUE(other) << error;
  const int rate = mHost->FindParameter("Rate 3");
  for (AaxHeadlessHost* host : {mHost.get(), other.get()})
  {
    host->SetParameterPlain(host->FindParameter("Link group"), 4);
    host->SetParameterPlain(rate, host == other.get() ? 2 : 48);
    host->ProcessBlock(16);
  }
  mHost->AdvanceUiTime(300);
  other->AdvanceUiTime(300);
  // The group takes its values from the first member to join it.
  EXPECT_TRUE(DispatchUntil([&] { return other->ParameterNormalized(rate) == mHost->ParameterNormalized(rate); }));
}

} // namespace
} // namespace ostrilon::test
