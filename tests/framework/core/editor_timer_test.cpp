#include "framework/core/editor_timer.h"
#include "tests/framework/wrappers/vst3/test_plugin.h"

#include <gtest/gtest.h>

#include <thread>

namespace ostrilon {
namespace {

TEST(EditorTimer, TicksOncePerPeriodOnlyWhileRunning)
{
  int ticks = 0;
  EditorTimer timer(50, [&ticks] { ++ticks; });
  EXPECT_EQ(EditorTimer::RunDueTimers(200), 0) << "created stopped";
  timer.Start();
  EXPECT_EQ(EditorTimer::RunDueTimers(120), 2);
  EXPECT_EQ(EditorTimer::RunDueTimers(30), 1) << "the 20 ms left over count";
  timer.Stop();
  EXPECT_EQ(EditorTimer::RunDueTimers(500), 0);
  EXPECT_EQ(ticks, 3);
}

// A clock keeps the timer's time: drivers that call every 30 ms, late, or with
// their own idea of the time passed only wake it.
TEST(EditorTimer, WithAClockItTicksOncePerPeriodWhateverItsDriversDo)
{
  int64_t now = 0;
  int ticks = 0;
  EditorTimer timer(50, [&ticks] { ++ticks; });
  timer.UseClock([&now] { return now; });
  EXPECT_EQ(timer.Wake(), 0) << "created stopped";
  timer.Start();
  for (now = 30; now <= 600; now += 30)
    timer.Wake();
  EXPECT_EQ(ticks, 12) << "twenty wake-ups in 600 ms";

  // 400 ms late: one tick, and the next a period later, not at once.
  now = 1000;
  EXPECT_EQ(timer.Wake(), 1);
  EXPECT_EQ(timer.Wake(), 0);
  now = 1030;
  EXPECT_EQ(timer.Wake(), 0);
  now = 1050;
  EXPECT_EQ(timer.Wake(), 1);

  now = 1060;
  EXPECT_EQ(EditorTimer::RunDueTimers(500), 0) << "the time the driver says passed does not count";
  now = 1100;
  EXPECT_EQ(timer.Advance(10), 1);
  now = 1200;
  int firedElsewhere = -1;
  std::thread([&] { firedElsewhere = timer.Wake(); }).join();
  EXPECT_EQ(firedElsewhere, 0) << "woken on another thread than its own";
  timer.Stop();
  now = 2000;
  EXPECT_EQ(timer.Wake(), 0);
  EXPECT_EQ(ticks, 15);
}

TEST(EditorTimer, FiresOnlyOnTheThreadThatCreatedIt)
{
  int ticks = 0;
  EditorTimer timer(50, [&ticks] { ++ticks; });
  timer.Start();
  int firedElsewhere = -1;
  std::thread other([&firedElsewhere] { firedElsewhere = EditorTimer::RunDueTimers(1000); });
  other.join();
  EXPECT_EQ(firedElsewhere, 0);
  EXPECT_EQ(ticks, 0);
}

// A plug-in whose construction and destruction pump the UI thread's timers,
// as a message loop run from inside them would.
class PumpingPlugin final : public IPlugVST3
{
public:
  static inline int sPumpsDuringConstruction = 0;
  static inline int sPumpsDuringDestruction = 0;

  PumpingPlugin() : IPlugVST3(InstanceInfo{}, PluginConfig{})
  {
    sPumpsDuringConstruction += EditorTimer::RunDueTimers(500);
    StartEditorTimer();
  }
  ~PumpingPlugin() override
  {
    StopEditorTimer();
    sPumpsDuringDestruction += EditorTimer::RunDueTimers(500);
  }
  void RenderBlock(double**, double**, int) override {}
  void RunUiPump() override { ++mPumps; }

  int mPumps = 0;
};

TEST(EditorTimer, NeverTicksDuringConstructionOrDestructionOfItsOwner)
{
  auto* plugin = new PumpingPlugin;
  EXPECT_EQ(PumpingPlugin::sPumpsDuringConstruction, 0);
  EXPECT_EQ(EditorTimer::RunDueTimers(100), 2);
  EXPECT_EQ(plugin->mPumps, 2);
  static_cast<vst3::IComponent*>(plugin)->release();
  EXPECT_EQ(PumpingPlugin::sPumpsDuringDestruction, 0);
  EXPECT_EQ(EditorTimer::RunDueTimers(100), 0);
}

} // namespace
} // namespace ostrilon
