/*
 * Runs block processing on an audio thread while the UI thread restores states and loads a preset,
 * then checks that the instance ends with the preset's values. The preset is saved before the
 * audio thread starts, and each round restores another state before loading it again.
 */
#include "host/hosting/state_stream.h"
#include "plugin/parameter_ids.h"
#include "plugin_session.h"
#include "tests/support/scoped_data_home.h"

#include <atomic>
#include <string>
#include <thread>

namespace ostrilon {
namespace {

std::string StateDocument(int steps, int beats, int solo)
{
  return R"({"params":[{"name":"Steps 0","value":)" + std::to_string(steps) + R"(},{"name":"Beats 0","value":)" +
         std::to_string(beats) + R"(},{"name":"Solo 1","value":)" + std::to_string(solo) +
         R"(},{"name":"Seq. On 1","value":1}]})";
}

TEST(PersistenceConcurrency, StateRestoresAndPresetLoadsBesideTheAudioThread)
{
  test::ScopedDataHome home;
  PluginSession session; // created on this thread, the UI thread
  VaskorOstrilon& plugin = session.Plugin();
  plugin.LoadPreferences();
  std::string preset = "Beside";
  session.Host().RestoreState(StateStreamForDocument(StateDocument(6, 5, 1)));
  ASSERT_TRUE(plugin.SavePreset(preset));

  std::atomic<bool> done{false};
  std::thread audio([&] {
    session.Host().SetPlaying(true);
    for (int block = 0; block < 300; ++block)
      session.Host().ProcessBlock();
    done.store(true);
  });

  int rounds = 0;
  while (!done.load() || rounds < 50)
  {
    // Steps run from 2 to 32 and beats from 1 to the step count, so no document asks for more
    // beats than steps: round 33 gives 4 steps and 2 beats.
    const int steps = 2 + rounds % 31;
    const std::string document = StateDocument(steps, 1 + rounds % steps, rounds % 2);
    EXPECT_TRUE(session.Host().RestoreState(StateStreamForDocument(document)));
    std::string name = preset;
    EXPECT_TRUE(plugin.LoadPreset(name));
    session.Host().AdvanceUiTime(50);
    ++rounds;
  }
  audio.join();
  EXPECT_TRUE(session.Host().Ledger().Holds());
  // Each round ends with the preset load, so its 6 steps, 5 beats and solo on the first lane must
  // remain.
  EXPECT_EQ(plugin.mEngine.mSteps[0].load(), 6);
  EXPECT_EQ(plugin.mEngine.mBeats[0].load(), 5);
  EXPECT_EQ(plugin.mEngine.mSoloMask.load(), 1u);
}

} // namespace
} // namespace ostrilon
