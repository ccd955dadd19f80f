// The editor timer in a Windows host, which offers no run loop: the UI
// thread's own system timer, delivered by that thread's message loop. The
// loop here runs until the ticks arrive or a guard timer of its own ends it.

#include "tests/framework/wrappers/vst3/test_plugin.h"

#include "framework/platform/windows/windows_ui_timer.h"
#include "host/hosting/host_application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace ostrilon {
namespace {

using namespace vst3;

constexpr UINT kGuardMs = 10000;
// Four of the editor timer's periods: long enough for several ticks of a timer that should be gone.
constexpr UINT kQuietMs = 4 * IPlugAPIBase::kEditorTimerPeriodMs;

struct Dispatched
{
  int mTicks = 0;
  int mThreadTimerMessages = 0; // of thread timers other than the guard
};

// Runs this thread's message loop until ticks() reaches wanted or the guard
// timer of guardMs fires.
template <typename Ticks>
Dispatched DispatchUntil(Ticks ticks, int wanted, UINT guardMs)
{
  Dispatched dispatched;
  const UINT_PTR guard = SetTimer(nullptr, 0, guardMs, nullptr);
  MSG message;
  while (ticks() < wanted && GetMessageW(&message, nullptr, 0, 0) > 0)
  {
    if (message.message == WM_TIMER && message.hwnd == nullptr)
    {
      if (message.wParam == guard)
        break;
      ++dispatched.mThreadTimerMessages;
    }
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, guard);
  dispatched.mTicks = ticks();
  return dispatched;
}

int Pumps(const RecordingPlugin& plugin)
{
  return static_cast<int>(std::count(plugin.mCalls.begin(), plugin.mCalls.end(), "pump"));
}

TEST(WindowsUiTimer, WithoutARunLoopTheEditorTimerTicksFromTheUiThreadsMessageLoopUntilTerminated)
{
  auto* plugin = new RecordingPlugin;
  ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
  plugin->mCalls.clear();
  EXPECT_EQ(DispatchUntil([&] { return Pumps(*plugin); }, 3, kGuardMs).mTicks, 3);

  ASSERT_EQ(plugin->terminate(), kResultOk);
  plugin->mCalls.clear();
  const Dispatched after = DispatchUntil([&] { return Pumps(*plugin); }, 1, kQuietMs);
  EXPECT_EQ(after.mTicks, 0);
  EXPECT_EQ(after.mThreadTimerMessages, 0) << "the system timer outlived the component";
  static_cast<IComponent*>(plugin)->release();
}

TEST(WindowsUiTimer, AHostThatOffersARunLoopKeepsTheEditorTimerOnIt)
{
  auto* plugin = new RecordingPlugin;
  Owned<HostApplication> context(new HostApplication("REAPER"));
  ASSERT_EQ(plugin->initialize(static_cast<IHostApplication*>(context.Get())), kResultOk);
  EXPECT_EQ(context->TimerCount(), 1);
  plugin->mCalls.clear();
  const Dispatched dispatched = DispatchUntil([&] { return Pumps(*plugin); }, 1, kQuietMs);
  EXPECT_EQ(dispatched.mTicks, 0) << "ticked by the run loop and the system both";
  EXPECT_EQ(context->AdvanceTime(IPlugAPIBase::kEditorTimerPeriodMs), 1);
  EXPECT_EQ(Pumps(*plugin), 1);
  plugin->terminate();
  static_cast<IComponent*>(plugin)->release();
}

TEST(WindowsUiTimer, DetachedOnAnotherThreadItNeverTicksAgainAndItsSystemTimerEnds)
{
  int ticks = 0;
  EditorTimer timer(IPlugAPIBase::kEditorTimerPeriodMs, [&] { ++ticks; });
  timer.Start();
  WindowsUiTimer systemTimer(timer);
  ASSERT_TRUE(systemTimer.Attach());
  EXPECT_TRUE(systemTimer.Attach()) << "attached once";
  EXPECT_EQ(DispatchUntil([&] { return ticks; }, 2, kGuardMs).mTicks, 2);

  std::thread([&] { systemTimer.Detach(); }).join();
  EXPECT_FALSE(systemTimer.IsAttached());
  ticks = 0;
  const Dispatched after = DispatchUntil([&] { return ticks; }, 1, kQuietMs);
  EXPECT_EQ(after.mTicks, 0);
  // The first message after the detach ends the timer on its own thread.
  EXPECT_LE(after.mThreadTimerMessages, 1);
}

} // namespace
} // namespace ostrilon
