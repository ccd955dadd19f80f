// The editor in the WebView2 runtime, under a fake of the runtime's DLL laid
// out from the runtime's published slot numbers: finding the runtime, the
// start-up of a web view in a real window, page messages and page calls,
// navigation and new windows, closing at every stage with every reference
// given back and nothing more asked of the host's window, and every way
// creation fails. The fake is put where an
// installed runtime lives and named in this Wine prefix's registry.

#include "editor/editor_document_decoding.h"
#include "framework/core/user_data_folder.h"
#include "framework/platform/windows/webview2_backend.h"
#include "framework/platform/windows/webview2_runtime.h"
#include "interfaces/vst3/all.h"
#include "tests/bridge/test_delegate.h"
#include "tests/framework/platform/windows/fake_webview2/abandoned_creation.h"
#include "tests/framework/platform/windows/fake_webview2/fake_runtime.h"
#include "tests/support/loaded_instance.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

// The web-view editor delegate in a real host window, with the WebView2
// back-end over the fake runtime and recorded platform services.
class WebView2EditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mFake.Register();
    mFake.Configure();
    ASSERT_NE(mHost, nullptr) << "no window could be created (error " << GetLastError() << ")";
    mEditor.SetWebViewPlatform(&mBackend, nullptr);
  }
  void TearDown() override
  {
    mEditor.CloseEditor();
    mFake.CompleteAll();
    PumpMessages();
    EXPECT_EQ(mFake.LiveObjects(), 0) << "the editor kept references to the runtime's objects";
    EXPECT_EQ(mFake.Registrations(), 0);
    EXPECT_TRUE(mFake.Lines("unexpected").empty()) << mFake.Lines("unexpected").front();
    if (mHost && IsWindow(mHost))
      DestroyWindow(mHost);
    PumpMessages();
    // Later programs in this prefix must find no runtime.
    mFake.Unregister();
  }

  // Opens the editor and runs every completion: environment, controller, scripts.
  void OpenAndCreate()
  {
    mEditor.OpenEditor(mHost);
    mFake.CompleteAll();
    ASSERT_TRUE(mEditor.WebViewReady());
  }

  std::string DataFolder() const { return Narrow(mFake.Root()) + "\\data\\WebView2"; }

  FakeRuntime& mFake = FakeRuntime::Installed();
  HWND mHost = MakeHostWindow();
  std::string mFolder = DataFolder();
  WebView2Backend mBackend{[this] { return mFolder; }};
  TestDelegate mEditor;
};

TEST_F(WebView2EditorTest, StartsUpInTheRuntimeWithTheSettingsScriptsHandlersAndDocumentInOrder)
{
  mEditor.OpenEditor(mHost);
  EXPECT_EQ(mFake.Lines("CreateWebViewEnvironmentWithOptionsInternal"),
            std::vector<std::string>{"CreateWebViewEnvironmentWithOptionsInternal 1 0 " + mFolder + " no-options"});
  EXPECT_EQ(GetFileAttributesW(Wide(mFolder).c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD{FILE_ATTRIBUTE_DIRECTORY})
    << "the data folder is made before the runtime starts";
  ASSERT_TRUE(mFake.CompleteNext());
  EXPECT_EQ(mFake.Lines("Environment."), std::vector<std::string>{"Environment.CreateCoreWebView2Controller parent=window"});
  EXPECT_EQ(mEditor.mInitRuns, 0);
  mFake.Configure(); // forget the record so far
  ASSERT_TRUE(mFake.CompleteNext());

  EXPECT_EQ(mFake.Log(), ControllerSetUpCalls(800, 656, mEditor.mDocument.size(), "<!DOCTYPE html>"));
  EXPECT_EQ(mEditor.mInitRuns, 1);

  // The document's own load is allowed; its completion sends the snapshot.
  EXPECT_EQ(mFake.FireNavigationStarting(L"about:blank"), 0);
  mFake.FireNavigationCompleted(true);
  EXPECT_TRUE(mEditor.ContentLoaded());
  EXPECT_EQ(mEditor.mOpened, 1);
  ASSERT_FALSE(mFake.Lines("WebView.ExecuteScript SAMFD(-1, ").empty()) << "the snapshot went to the page";

  // Page calls reach the runtime in the order they were made.
  mFake.Configure();
  mEditor.PostParameterValue(0, 16, false);
  mEditor.PostMidiMessage(MidiMessage{0, 0x90, 60, 100});
  mEditor.PostParameterValue(1, 0.25, true);
  EXPECT_EQ(mFake.Lines("WebView.ExecuteScript"),
            (std::vector<std::string>{"WebView.ExecuteScript SPVFD(0, 0.466667)",
                                      "WebView.ExecuteScript SMMFD(144, 60, 100)",
                                      "WebView.ExecuteScript SPVFD(1, 0.250000)"}));
}

TEST_F(WebView2EditorTest, PageMessagesArriveAsUtf8WithTextOutsideAsciiAndSurrogatePairs)
{
  OpenAndCreate();
  // "Jürgen-" and U+1D11E (a surrogate pair in UTF-16), as the page posts them.
  const std::wstring id = L"J\u00fcrgen-\U0001D11E";
  EXPECT_EQ(mFake.FireWebMessage(L"{\"msg\":\"JSREADY\",\"documentId\":\"" + id + L"\"}"), 0);
  EXPECT_EQ(mEditor.DocumentId(), "J\xc3\xbcrgen-\xf0\x9d\x84\x9e");
  EXPECT_EQ(mEditor.mOpened, 1);
  // A value edit goes through as well.
  mFake.FireWebMessage(L"{\"msg\":\"SPVFUI\",\"paramIdx\":1,\"value\":0.5}");
  ASSERT_EQ(mEditor.mEdits.size(), 1u);
  EXPECT_EQ(mEditor.mEdits[0].mValue, 0.5);
}

TEST_F(WebView2EditorTest, ForeignNavigationsAreCancelledAndNewWindowsOpenOnlyWebAddresses)
{
  OpenAndCreate();
  ASSERT_EQ(mFake.FireNavigationStarting(L"about:blank"), 0);
  mFake.FireNavigationCompleted(true);

  struct Case
  {
    const wchar_t* mUri;
    bool mNewWindow;
    int mFlag; // cancelled or handled
    bool mOpened;
  };
  for (const Case c : {Case{L"https://example.org/manual", false, 1, true}, Case{L"file:///C:/secret.txt", false, 1, false},
                       Case{L"https://example.org/about", true, 1, true}, Case{L"file:///C:/evil.exe", true, 1, false}})
  {
    mEditor.mPlatform.mOpenedUrls.clear();
    const int flag = c.mNewWindow ? mFake.FireNewWindowRequested(c.mUri) : mFake.FireNavigationStarting(c.mUri);
    EXPECT_EQ(flag, c.mFlag) << Narrow(c.mUri);
    EXPECT_EQ(mEditor.mPlatform.mOpenedUrls, c.mOpened ? std::vector<std::string>{Narrow(c.mUri)} : std::vector<std::string>{})
      << Narrow(c.mUri);
  }
}

TEST_F(WebView2EditorTest, DownloadsAreCancelledWhereTheRuntimeReportsThem)
{
  for (const bool offered : {false, true})
  {
    mFake.Configure(S_OK, S_OK, S_OK, offered);
    OpenAndCreate();
    EXPECT_EQ(mFake.Lines("add_DownloadStarting").size(), offered ? 1u : 0u);
    EXPECT_EQ(mFake.FireDownloadStarting(), offered ? 1 : -1);
    mEditor.CloseEditor();
    EXPECT_EQ(mFake.Registrations(), 0);
    EXPECT_EQ(mFake.LiveObjects(), 0);
  }
}

TEST_F(WebView2EditorTest, TwoOpenCloseCyclesGiveBackEveryReferenceAndRegistration)
{
  for (int cycle = 0; cycle < 2; ++cycle)
  {
    mFake.Configure();
    OpenAndCreate();
    mFake.FireNavigationStarting(L"about:blank");
    mFake.FireNavigationCompleted(true);
    mFake.CompleteAll(); // the scripts' completions
    EXPECT_EQ(mFake.Registrations(), 4);
    mEditor.CloseEditor();
    EXPECT_EQ(mFake.Lines("remove_").size(), 4u) << cycle;
    EXPECT_EQ(mFake.Lines("Controller.Close"), std::vector<std::string>{"Controller.Close registrations=0"}) << cycle;
    EXPECT_EQ(mFake.LiveObjects(), 0) << cycle;
    EXPECT_EQ(mFake.Registrations(), 0) << cycle;
    // Nothing reaches a closed editor.
    EXPECT_EQ(mFake.FireWebMessage(L"{\"msg\":\"JSREADY\"}"), -1);
  }
  EXPECT_EQ(mEditor.mInitRuns, 2);
}

TEST_F(WebView2EditorTest, ClosingDuringCreationLeavesNothingBehind)
{
  for (const int completedBeforeClose : {0, 1})
  {
    mFake.Configure();
    mEditor.OpenEditor(mHost);
    for (int step = 0; step < completedBeforeClose; ++step)
      ASSERT_TRUE(mFake.CompleteNext());
    mEditor.CloseEditor();
    mFake.CompleteAll();
    PumpMessages();
    EXPECT_EQ(mEditor.mInitRuns, 0) << completedBeforeClose;
    EXPECT_FALSE(mEditor.HasWebViewController());
    EXPECT_TRUE(mFake.Lines("WebView.NavigateToString").empty());
    EXPECT_EQ(mFake.LiveObjects(), 0) << completedBeforeClose;
    EXPECT_EQ(NoticeIn(mHost), L"");
  }

  // The editor's owner goes away while the controller is being made: the
  // controller that arrives later is closed and given back, nothing else.
  mFake.Configure();
  {
    TestDelegate gone;
    gone.SetWebViewPlatform(&mBackend, nullptr);
    gone.OpenEditor(mHost);
    ASSERT_TRUE(mFake.CompleteNext());
  }
  mFake.CompleteAll();
  EXPECT_EQ(mFake.Lines("Controller."), std::vector<std::string>{"Controller.Close registrations=0"});
  EXPECT_EQ(mFake.LiveObjects(), 0);
}

TEST_F(WebView2EditorTest, AFailedCreationShowsWhyAndClosesCleanly)
{
  const std::wstring missing = L"This editor needs the Microsoft Edge WebView2 Runtime, which is not installed.";
  struct Case
  {
    const char* mName;
    std::function<void()> mArrange;
    std::wstring mNotice;
  };
  const std::vector<Case> cases = {
    {"no runtime", [this] { mFake.Unregister(); }, missing},
    {"a data folder that cannot be made",
     [this] {
       // A file stands where a folder above it would have to be.
       const std::wstring blocker = mFake.Root() + L"\\blocker";
       CloseHandle(CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
       mFolder = Narrow(blocker) + "\\WebView2";
     },
     L"The Microsoft Edge WebView2 Runtime could not show this editor (error 0x80070005)."},
    {"the runtime's export refuses", [this] { mFake.Configure(E_UNEXPECTED); },
     L"The Microsoft Edge WebView2 Runtime could not show this editor (error 0x8000FFFF)."},
    {"an environment failure", [this] { mFake.Configure(S_OK, E_FAIL); },
     L"The Microsoft Edge WebView2 Runtime could not show this editor (error 0x80004005)."},
  };
  for (const Case& c : cases)
  {
    mFake.Register();
    mFake.Configure();
    mFolder = DataFolder();
    c.mArrange();
    mEditor.OpenEditor(mHost);
    mFake.CompleteAll();
    PumpMessages();
    EXPECT_EQ(NoticeIn(mHost), c.mNotice) << c.mName;
    EXPECT_EQ(mEditor.mInitRuns, 0) << c.mName;
    EXPECT_FALSE(mEditor.WebViewReady()) << c.mName;
    mEditor.CloseEditor();
    EXPECT_EQ(NoticeIn(mHost), L"") << c.mName << ": closing removes the notice";
    EXPECT_EQ(mFake.LiveObjects(), 0) << c.mName;
  }
}

TEST_F(WebView2EditorTest, AParentWindowDestroyedBeforeTheControllerIsMadeFailsTheCreationOnly)
{
  mEditor.OpenEditor(mHost);
  ASSERT_TRUE(mFake.CompleteNext());
  DestroyWindow(mHost);
  mHost = nullptr;
  ASSERT_TRUE(mFake.CompleteNext());
  PumpMessages();
  EXPECT_EQ(mEditor.mInitRuns, 0);
  mEditor.CloseEditor();
  EXPECT_EQ(mFake.LiveObjects(), 0);
}

TEST_F(WebView2EditorTest, AThreadOfTheMultiThreadedApartmentGetsAFailureNotACrash)
{
  HRESULT result = S_OK;
  bool completed = false;
  bool hasPage = true;
  std::thread thread([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const HWND host = MakeHostWindow();
    mBackend.CreateWebView(host, [&](int32_t created, std::unique_ptr<IWebViewController> controller) {
      completed = true;
      result = created;
      hasPage = controller && controller->HasPage();
    });
    EXPECT_FALSE(completed) << "a creation completes later, never inside the call";
    PumpMessages();
    DestroyWindow(host);
    CoUninitialize();
  });
  thread.join();
  EXPECT_TRUE(completed);
  EXPECT_EQ(static_cast<uint32_t>(result), 0x80010106u);
  EXPECT_FALSE(hasPage);
  EXPECT_TRUE(mFake.Lines("CreateWebViewEnvironmentWithOptionsInternal").empty());
}

TEST_F(WebView2EditorTest, APageLongerThanTheRuntimeTakesIsRefusedNeverCut)
{
  ASSERT_EQ(WebView2Backend::MaxPageBytes(), 1572834u);
  for (const size_t extra : {0u, 1u})
  {
    mFake.Configure();
    mEditor.mDocument = std::string(WebView2Backend::MaxPageBytes() + extra, 'a');
    OpenAndCreate();
    EXPECT_EQ(mFake.Lines("WebView.NavigateToString").size(), extra == 0 ? 1u : 0u) << extra;
    mEditor.CloseEditor();
  }
}

TEST(WebView2Runtime, TheMachineRecordComesFirstThenTheUsersPassingOverOldOrIncompleteFolders)
{
  const std::wstring root = FakeRuntime::Installed().Root() + L"\\lookup";
  const auto install = [&](const std::wstring& name, bool withDll) {
    const std::wstring folder = root + L"\\" + name;
    MakeFolders(folder + L"\\EBWebView\\x64");
    if (withDll)
      CloseHandle(CreateFileW((folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll").c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, 0, nullptr));
    return folder;
  };
  const std::wstring machine = install(L"machine\\121.0.2277.83", true);
  const std::wstring user = install(L"user\\120.0.2210.91", true);
  const std::wstring old = install(L"old\\85.0.564.44", true);
  const std::wstring empty = install(L"empty\\121.0.2277.83", false);
  const std::wstring oldest = install(L"oldest\\86.0.616.0", true);
  const std::wstring renamed = install(L"renamed\\121.0.2277.83.old", true);
  const std::wstring dll = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  struct Case
  {
    std::wstring mMachine;
    std::wstring mUser;
    std::wstring mFound;
  };
  for (const Case& c : {Case{machine, user, machine + dll}, Case{L"", user, user + dll}, Case{old, user, user + dll},
                        Case{empty, user, user + dll}, Case{machine + L"\\", L"", machine + dll}, Case{old, L"", L""},
                        Case{L"", L"", L""}, Case{oldest, user, oldest + dll}, Case{renamed, user, user + dll},
                        Case{renamed, L"", L""}})
  {
    SetRuntimeRecord(HKEY_LOCAL_MACHINE, c.mMachine);
    SetRuntimeRecord(HKEY_CURRENT_USER, c.mUser);
    EXPECT_EQ(Narrow(FindWebView2RuntimeDll()), Narrow(c.mFound)) << Narrow(c.mMachine) << " | " << Narrow(c.mUser);
  }
  SetRuntimeRecord(HKEY_LOCAL_MACHINE, L"");
  SetRuntimeRecord(HKEY_CURRENT_USER, L"");
}

// The Windows module's editor in a host window: the VST 3 view attached to
// it, through the whole start-up and back, twice.
TEST(WebView2ModuleEditor, TheModulesEditorStartsUpInTheRuntimeAndClosesTwice)
{
  const ScopedDataHome home; // the runtime's data folder goes into the product's folder
  FakeRuntime& fake = FakeRuntime::Installed();
  fake.Register();
  LoadedInstance instance;
  const HWND host = MakeHostWindow();
  ASSERT_NE(host, nullptr);

  const DecodedEditorDocument document = DecodeEditorDocument(kEditorDocumentWindows);
  const size_t documentUnits = Wide(document.text).size();

  for (int cycle = 0; cycle < 2; ++cycle)
  {
    fake.Configure();
    vst3::IPlugView* view = instance.mController->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(host, vst3::kPlatformTypeHWND), vst3::kResultOk);
    ASSERT_TRUE(fake.CompleteNext());
    ASSERT_TRUE(fake.CompleteNext());
    // The runtime keeps its data beside the product's own files.
    EXPECT_EQ(fake.Lines("CreateWebViewEnvironmentWithOptionsInternal"),
              std::vector<std::string>{"CreateWebViewEnvironmentWithOptionsInternal 1 0 " +
                                       UserDataFolderPath("VaskorOstrilon") + "\\WebView2 no-options"});
    // The screen has 144 DPI: the first open scales 800 x 656 by 1.5, and the
    // second opens at that recorded size again (a host's resize of the view
    // does not change it).
    EXPECT_EQ(fake.Lines("Controller.put_Bounds"), std::vector<std::string>{"Controller.put_Bounds 0 0 1200 984"});
    EXPECT_EQ(fake.Lines("WebView.NavigateToString"),
              std::vector<std::string>{"WebView.NavigateToString units=" + std::to_string(documentUnits) +
                                       " start=" + document.text.substr(0, 15)});
    EXPECT_EQ(fake.FireNavigationStarting(L"about:blank"), 0);
    fake.FireNavigationCompleted(true);
    const size_t afterNavigation = fake.Lines("WebView.ExecuteScript").size();
    EXPECT_GT(afterNavigation, 354u) << "the snapshot and the start-up messages with every value";
    fake.FireWebMessage(L"{\"msg\":\"JSREADY\"}");
    EXPECT_EQ(fake.Lines("WebView.ExecuteScript").size(), 2 * afterNavigation) << "JSREADY opens the editor again";
    fake.CompleteAll();

    // The web view follows the host's resizes of the view.
    vst3::ViewRect size{0, 0, 1000 + cycle, 820};
    EXPECT_EQ(view->onSize(&size), vst3::kResultOk);
    EXPECT_EQ(fake.Lines("Controller.put_Bounds").back(), "Controller.put_Bounds 0 0 " + std::to_string(1000 + cycle) + " 820");

    EXPECT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_EQ(fake.Lines("Controller.Close"), std::vector<std::string>{"Controller.Close registrations=0"});
    EXPECT_EQ(fake.LiveObjects(), 0);
    view->release();
  }

  // Without a runtime the host's window says what is missing.
  fake.Unregister();
  vst3::IPlugView* view = instance.mController->createView("editor");
  ASSERT_EQ(view->attached(host, vst3::kPlatformTypeHWND), vst3::kResultOk);
  PumpMessages();
  EXPECT_EQ(NoticeIn(host), L"This editor needs the Microsoft Edge WebView2 Runtime, which is not installed.");
  EXPECT_EQ(view->removed(), vst3::kResultOk);
  EXPECT_EQ(NoticeIn(host), L"");
  view->release();
  DestroyWindow(host);
  PumpMessages();
  EXPECT_TRUE(fake.Lines("unexpected").empty());
}

// The module's editor view removed before the runtime has answered, at every
// stage, the host's window kept or destroyed; a new view opens meanwhile.
TEST(WebView2ModuleEditor, AViewRemovedBeforeTheRuntimeAnswersLeavesTheHostsWindowAlone)
{
  const ScopedDataHome home;
  FakeRuntime& fake = FakeRuntime::Installed();
  LoadedInstance instance;
  vst3::IPlugView* view = nullptr;
  CheckAbandonedCreations(
    fake,
    [&](HWND window) {
      view = instance.mController->createView("editor");
      ASSERT_NE(view, nullptr);
      ASSERT_EQ(view->attached(window, vst3::kPlatformTypeHWND), vst3::kResultOk);
    },
    [&] {
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->removed(), vst3::kResultOk);
      view->release();
      view = nullptr;
    });
  fake.Unregister();
}

} // namespace
