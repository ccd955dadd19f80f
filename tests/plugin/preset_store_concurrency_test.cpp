/*
 * Saves, loads and lists a single preset from three threads at once. The saver alternates between
 * two complete states, and the other two threads check that they see one of these whole and
 * exactly one preset in the folder.
 */
#include "plugin/preset_store.h"

#include "framework/core/user_data_folder.h"
#include "plugin/state_document.h"
#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace ostrilon {
namespace {

using Assignments = std::vector<ParamAssignment>;

TEST(PresetStoreConcurrency, SavingLoadingAndListingOnePresetTogetherAlwaysLoadsAWholeFile)
{
  const test::ScopedDataHome home;
  const std::string folder = PresetsFolderPath(UserDataFolderPath("VaskorOstrilon"));
  const ParameterNames names(std::vector<std::string>{"Steps 0", "Beats 0"});
  const NamedValue first[] = {{"Steps 0", 8.0}, {"Beats 0", 5.0}};
  const NamedValue second[] = {{"Steps 0", 16.0}, {"Beats 0", 3.0}};
  const std::string texts[] = {*BuildStateText(first), *BuildStateText(second)};
  const Assignments expected[] = {{{0, 8.0}, {1, 5.0}}, {{0, 16.0}, {1, 3.0}}};

  std::string name = "Shared";
  // The preset has to exist before the threads start, or an early load or listing would count as a
  // failure.
  ASSERT_TRUE(SavePresetFile(folder, name, texts[0]));

  constexpr int kRounds = 150;
  // Each counter is changed by one thread and read after the joins, so none needs to be atomic.
  int failedSaves = 0;
  int failedLoads = 0;
  int badLists = 0;
  std::thread saver([&] {
    for (int i = 0; i < kRounds; ++i)
    {
      // A fresh string per round, because the call may rewrite the name it is given.
      std::string asked = "Shared";
      if (!SavePresetFile(folder, asked, texts[i % 2]))
        ++failedSaves;
    }
  });
  std::thread loader([&] {
    for (int i = 0; i < kRounds; ++i)
    {
      std::string asked = "Shared";
      const std::optional<Assignments> values = LoadPresetValues(folder, asked, names);
      // A mixture such as 8 steps with 3 beats matches neither state and counts as failed.
      if (!values || (*values != expected[0] && *values != expected[1]))
        ++failedLoads;
    }
  });
  std::thread lister([&] {
    for (int i = 0; i < kRounds; ++i)
      if (ListPresets(folder) != std::vector<std::string>{"Shared"})
        ++badLists;
  });
  saver.join();
  loader.join();
  lister.join();

  EXPECT_EQ(failedSaves, 0);
  EXPECT_EQ(failedLoads, 0);
  EXPECT_EQ(badLists, 0);
}

} // namespace
} // namespace ostrilon
