// The editor's operating-system calls on real windows: the space key posted
// into the host's message queue, the screen's scale on first opening, and
// what may be handed to the system to open. The windows belong to this
// thread, so their messages wait in its queue until the test takes them.

#include "framework/platform/windows/windows_platform_services.h"
#include "tests/bridge/test_delegate.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

LRESULT CALLBACK PlainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(window, message, wParam, lParam);
}

// A host's windows: its main window, a floating plug-in window it owns (a
// pop-up, as hosts make them) and the container inside that the editor is put in.
class HostWindows
{
public:
  HostWindows()
  {
    static const ATOM windowClass = [] {
      WNDCLASSW description{};
      description.lpfnWndProc = PlainWindowProcedure;
      description.hInstance = GetModuleHandleW(nullptr);
      description.lpszClassName = L"OstrilonTestHostWindow";
      return RegisterClassW(&description);
    }();
    const auto make = [](DWORD style, HWND parent) {
      return CreateWindowExW(0, L"OstrilonTestHostWindow", L"", style, 0, 0, 640, 480, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    };
    if (windowClass == 0)
      return;
    mMain = make(WS_OVERLAPPEDWINDOW, nullptr);
    mFloating = make(WS_POPUP | WS_CAPTION, mMain);
    mContainer = make(WS_CHILD, mFloating);
  }
  ~HostWindows()
  {
    if (mMain)
      DestroyWindow(mMain); // takes the windows it owns and their children with it
    DiscardQueuedMessages();
  }
  HostWindows(const HostWindows&) = delete;
  HostWindows& operator=(const HostWindows&) = delete;

  bool Exist() const { return mMain && mFloating && mContainer; }

  struct Message
  {
    HWND mWindow;
    UINT mMessage;
    WPARAM mWParam;
    LPARAM mLParam;
  };
  // The key messages waiting in this thread's queue, for any window, taken out.
  static std::vector<Message> TakeKeyMessages()
  {
    std::vector<Message> taken;
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
      taken.push_back({message.hwnd, message.message, message.wParam, message.lParam});
    return taken;
  }
  static void DiscardQueuedMessages()
  {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
    }
  }

  HWND mMain = nullptr;
  HWND mFloating = nullptr;
  HWND mContainer = nullptr;
};

std::string SpaceKeyMessage(bool up)
{
  return std::string(R"({"msg":"SKPFUI","keyCode":32,"utf8":" ","S":false,"C":false,"A":false,"isUp":)") +
         (up ? "true" : "false") + "}";
}

class WindowsPlatformServicesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Windows need a display driver; the test command's Wine prefix uses its null driver.
    ASSERT_TRUE(mHost.Exist()) << "no window could be created (error " << GetLastError() << ")";
    HostWindows::DiscardQueuedMessages();
    mEditor.SetWebViewPlatform(nullptr, &mServices);
  }

  WindowsPlatformServices mServices;
  HostWindows mHost;
  TestDelegate mEditor;
};

TEST_F(WindowsPlatformServicesTest, TheSpaceKeyTypedInTheEditorWaitsInTheQueueOfTheHostsMainWindow)
{
  mEditor.OpenEditor(mHost.mContainer);
  std::shared_ptr<RecordingWebView> webView = mEditor.mBackend.CompleteCreation();
  webView->CompleteDocumentLoad();
  ASSERT_EQ(mServices.RootOwnerWindow(mHost.mContainer), mHost.mMain);

  webView->FireWebMessage(SpaceKeyMessage(false));
  webView->FireWebMessage(SpaceKeyMessage(true));
  webView->FireWebMessage(R"({"msg":"SKPFUI","keyCode":65,"utf8":"a","S":false,"C":false,"A":false,"isUp":false})");

  // The standard keyboard's scan code of the space bar, from the current layout.
  const LPARAM scanCode = LPARAM{kSpaceScanCode} << 16;
  const std::vector<HostWindows::Message> posted = HostWindows::TakeKeyMessages();
  ASSERT_EQ(posted.size(), 2u) << "exactly the space bar's press and release, nothing for the A key";
  EXPECT_EQ(posted[0].mWindow, mHost.mMain);
  EXPECT_EQ(posted[0].mMessage, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(posted[0].mWParam, static_cast<WPARAM>(VK_SPACE));
  EXPECT_EQ(posted[0].mLParam, scanCode | 1);
  EXPECT_EQ(posted[1].mWindow, mHost.mMain);
  EXPECT_EQ(posted[1].mMessage, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(posted[1].mWParam, static_cast<WPARAM>(VK_SPACE));
  EXPECT_EQ(posted[1].mLParam, scanCode | LPARAM{0xC0000001});
}

TEST_F(WindowsPlatformServicesTest, AHostWindowThatIsGoneGetsNothing)
{
  mEditor.OpenEditor(mHost.mContainer);
  mEditor.mBackend.CompleteCreation()->CompleteDocumentLoad();
  DestroyWindow(mHost.mMain);
  mHost.mMain = nullptr;

  EXPECT_EQ(mServices.RootOwnerWindow(mHost.mContainer), nullptr);
  EXPECT_EQ(mServices.WindowDpiScale(mHost.mContainer), 1.0);
  EXPECT_EQ(mServices.WindowDpiScale(nullptr), 1.0);
  const EditorKeyEvent space = MakeEditorKeyEvent(kVirtualKeySpace, " ", false, false, false);
  EXPECT_TRUE(mEditor.HandleKeyDown(space));
  EXPECT_TRUE(mEditor.HandleKeyUp(space));
  // A stale or null window must not turn into a message for this thread itself.
  mServices.PostKeyMessage(nullptr, WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_TRUE(HostWindows::TakeKeyMessages().empty());
}

TEST_F(WindowsPlatformServicesTest, TheFirstOpeningOnA144DpiScreenScalesTheEditorOnce)
{
  // The test command's Wine prefix has a screen of 144 DPI (scale 1.5).
  const HDC screen = GetDC(nullptr);
  const int screenDpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(screenDpi, 144) << "the test needs a screen of 144 DPI";

  EXPECT_EQ(mServices.WindowDpiScale(mHost.mContainer), 1.5);
  mEditor.OpenEditor(mHost.mContainer);
  EXPECT_EQ(mEditor.GetEditorWidth(), 1200);
  EXPECT_EQ(mEditor.GetEditorHeight(), 984);
  ASSERT_EQ(mEditor.mHostResizes.size(), 1u);
  EXPECT_EQ(mEditor.mHostResizes[0].mWidth, 1200);
  EXPECT_EQ(mEditor.mHostResizes[0].mHeight, 984);
  EXPECT_EQ(mEditor.mBackend.CompleteCreation()->mBounds, (WebViewBounds{0, 0, 1200, 984}));

  mEditor.CloseEditor();
  mEditor.OpenEditor(mHost.mContainer);
  EXPECT_EQ(mEditor.mBackend.CompleteCreation()->mBounds, (WebViewBounds{0, 0, 1200, 984}));
  EXPECT_EQ(mEditor.mHostResizes.size(), 1u) << "scaled again";
}

TEST_F(WindowsPlatformServicesTest, OnlyWebAddressesAreHandedToTheSystemToOpen)
{
  // A script the system would happily start if it were asked to open it.
  const std::filesystem::path script = std::filesystem::temp_directory_path() / "ostrilon-open-test.cmd";
  std::ofstream(script) << "@exit /b 0\r\n";
  const std::string scriptPath = Utf8(script);
  for (const std::string& refused :
       {scriptPath, "file:///" + scriptPath, std::string("cmd"), std::string("javascript:alert(1)"),
        std::string("ms-settings:privacy"), std::string("https://example.invalid/\" --gpu-launcher=\"cmd"),
        std::string("https://example.invalid/a b"), std::string("https://\xff"), std::string("https://"),
        std::string()})
  {
    EXPECT_FALSE(mServices.OpenUrlInBrowser(refused, mHost.mMain)) << refused;
  }
  std::filesystem::remove(script);
}

} // namespace
