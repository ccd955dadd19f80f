#pragma once

// An editor closed before the runtime has answered its creation, under the
// fake runtime, whichever module opens and closes it: at every stage of the
// creation, with the host's window kept or destroyed right after the close,
// and a new editor opened before the old answers arrive. Windows only.

#include "tests/framework/platform/windows/fake_webview2/fake_runtime.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ostrilon::test {

// What this process (the modules it loaded share its C runtime) writes to the
// standard error while one lives, through a pipe rather than a file: the
// temporary folder's name may be one the narrow file functions cannot open.
// The pipe holds far more than a few lines, so a writer never waits.
class CapturedStandardError
{
public:
  CapturedStandardError()
  {
    std::fflush(stderr);
    if (_pipe(mPipe, 1 << 20, _O_BINARY) != 0)
      return;
    mSaved = _dup(2);
    _dup2(mPipe[1], 2);
  }
  ~CapturedStandardError() { Text(); }
  bool Capturing() const { return mSaved >= 0; }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // Stops capturing and gives what was written.
  std::string Text()
  {
    if (mSaved < 0)
      return mText;
    std::fflush(stderr);
    _dup2(mSaved, 2);
    _close(mSaved);
    mSaved = -1;
    _close(mPipe[1]);
    char buffer[4096];
    for (int read = 0; (read = _read(mPipe[0], buffer, sizeof(buffer))) > 0;)
      mText.append(buffer, static_cast<size_t>(read));
    _close(mPipe[0]);
    return mText;
  }

private:
  int mPipe[2] = {-1, -1};
  int mSaved = -1;
  std::string mText;
};

// How far the creation has come when the editor closes.
enum class ClosedWhile
{
  kOpening,            // at once, before a message of the thread is handled
  kEnvironmentPending, // the runtime has been asked for its environment
  kControllerPending,  // the environment came and a controller was asked for
};

struct AbandonedCreationCase
{
  const char* mName;
  ClosedWhile mStage;
  bool mRuntimeInstalled; // without it the creation fails before reaching the runtime
  bool mWindowDestroyed;  // by the host right after the close
};

inline std::vector<AbandonedCreationCase> AbandonedCreationCases()
{
  std::vector<AbandonedCreationCase> cases;
  for (const bool destroyed : {false, true})
  {
    cases.push_back({"at once", ClosedWhile::kOpening, true, destroyed});
    cases.push_back({"at once, no runtime", ClosedWhile::kOpening, false, destroyed});
    cases.push_back({"environment pending", ClosedWhile::kEnvironmentPending, true, destroyed});
    cases.push_back({"controller pending", ClosedWhile::kControllerPending, true, destroyed});
  }
  return cases;
}

// open puts an editor into a host's window, close takes it away. For each
// case: an editor opens in a window and closes at the case's stage; a new
// editor opens (in the same window when it was kept) before the runtime's
// late answers to the old one arrive; then everything the runtime still has
// to say is said. After the close nothing may name the old window but the new
// opening, no failure may be reported or shown, a late controller is closed
// without being shown, the new editor starts up as usual, and once it closes
// too every object of the runtime is given back.
inline void CheckAbandonedCreations(FakeRuntime& fake, const std::function<void(HWND)>& open,
                                    const std::function<void()>& close)
{
  for (const AbandonedCreationCase& c : AbandonedCreationCases())
  {
    const std::string what = std::string(c.mName) + (c.mWindowDestroyed ? ", window destroyed" : ", window kept");
    fake.Configure();
    if (c.mRuntimeInstalled)
      fake.Register();
    else
      fake.Unregister();
    const HWND old = MakeHostWindow();
    ASSERT_NE(old, nullptr) << what;
    open(old);
    if (c.mStage != ClosedWhile::kOpening)
      PumpMessages();
    if (c.mStage == ClosedWhile::kControllerPending)
    {
      ASSERT_TRUE(fake.CompleteNext()) << what;
      ASSERT_EQ(fake.Lines("Environment.CreateCoreWebView2Controller").size(), 1u) << what;
    }
    close();
    // Made while the old one still exists, so that it cannot get its handle.
    const HWND next = c.mWindowDestroyed ? MakeHostWindow() : old;
    ASSERT_NE(next, nullptr) << what;
    if (c.mWindowDestroyed)
      DestroyWindow(old);

    fake.Register();
    fake.Configure(); // the record starts at the close
    CapturedStandardError captured;
    ASSERT_TRUE(captured.Capturing()) << what;
    open(next);
    fake.CompleteAll();
    PumpMessages();
    fake.CompleteAll();
    const std::string printed = captured.Text();

    EXPECT_EQ(printed.find("WebView2"), std::string::npos) << what << ": " << printed;
    EXPECT_EQ(fake.CallsNaming(old), c.mWindowDestroyed ? 0 : 1) << what << ": only the new opening names it";
    EXPECT_EQ(fake.Lines("Environment.CreateCoreWebView2Controller").size(), 1u) << what;
    const bool lateController = c.mStage == ClosedWhile::kControllerPending && !c.mWindowDestroyed;
    const std::vector<std::string> controllerCalls = fake.Lines("Controller.");
    ASSERT_FALSE(controllerCalls.empty()) << what;
    EXPECT_EQ(controllerCalls.front() == "Controller.Close registrations=0", lateController)
      << what << ": a late controller is closed before anything else, " << controllerCalls.front();
    EXPECT_EQ(fake.Lines("Controller.Close").size(), lateController ? 1u : 0u) << what;
    EXPECT_EQ(fake.Lines("Controller.put_IsVisible"), std::vector<std::string>{"Controller.put_IsVisible 1"})
      << what << ": only the new editor is shown";
    EXPECT_EQ(fake.Lines("WebView.NavigateToString").size(), 1u) << what << ": the new editor gets its document";
    EXPECT_EQ(NoticeIn(next), L"") << what;

    close();
    EXPECT_EQ(fake.LiveObjects(), 0) << what;
    EXPECT_EQ(fake.Registrations(), 0) << what;
    DestroyWindow(next);
    PumpMessages();
  }
  EXPECT_TRUE(fake.Lines("unexpected").empty());
}

} // namespace ostrilon::test
