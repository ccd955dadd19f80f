/*
 * Runs the host's render command in-process, with several plugin instances at once, and checks its
 * exit status, its two output streams and the MIDI files it leaves. A shared fixture gives each
 * test an empty scratch directory, and a helper feeds arguments to the command and captures what
 * it prints. Per-instance lines are expected on the output stream, while the closing summary
 * shares the error stream with warnings and refusals. After each test the fixture also requires
 * the process-wide link state to be empty.
 */
#include "host/command_line/render_command.h"
#include "plugin/link_group_store.h"
#include "plugin/link_registry.h"
#include "plugin/plugin_factory.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

using namespace vst3;

namespace fs = std::filesystem;

class RenderInstancesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Naming the directory after the running test keeps tests apart; clearing it first drops
    // leftovers from a run that never reached TearDown.
    mDir = fs::temp_directory_path() /
           ("render-instances-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(mDir);
    fs::create_directories(mDir);
  }
  void TearDown() override
  {
    fs::remove_all(mDir);
    // Link state outlives a single command, so an instance that stayed registered would shift the
    // groups and lanes seen by later tests.
    EXPECT_EQ(LinkRegistrySize(), 0);
    EXPECT_TRUE(LinkGroupStoreEmpty());
  }

  int Run(std::vector<std::string> args)
  {
    args.insert(args.begin(), "render");
    // Both streams are emptied so that a test calling Run twice sees only the latest run's text.
    mOut.str("");
    mErr.str("");
    IPluginFactory* factory = GetPluginFactory();
    const int status = RunHostCommand(args, *factory, mOut, mErr);
    factory->release();
    return status;
  }

  std::vector<std::string> Files() const
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mDir))
      names.push_back(test::Utf8(entry.path().filename()));
    // Directory iteration order is unspecified, so names are sorted before tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path mDir;
  std::ostringstream mOut;
  std::ostringstream mErr;
};

TEST_F(RenderInstancesTest, EachInstanceTellsItsGroupAndLaneAndWritesItsOwnFile)
{
  const std::string pattern = test::Utf8(mDir / "take-%d.mid");
  ASSERT_EQ(Run({"--instances", "3", "--host", "Ableton Live", "--beats", "4", "--set", "Seq. On 1=1", "--set",
                 "Seq. On 2=1", "--out", pattern}),
            0)
    << mErr.str();
  EXPECT_EQ(mOut.str(), "instance 1: link group 1, output lane 1, 16 note-ons, 16 note-offs, 0 controller messages\n"
                        "instance 2: link group 1, output lane 2, 16 note-ons, 16 note-offs, 0 controller messages\n"
                        "instance 3: link group 1, output lane 3, 16 note-ons, 16 note-offs, 0 controller messages\n");
  // The totals are sums over instances: 3 × 16 = 48. Matching the whole stream also proves that no
  // warning preceded the summary.
  EXPECT_EQ(mErr.str(), "rendered 4 beats (96000 samples) on 3 instances: 48 note-ons, 48 note-offs, 0 controller "
                        "messages\n")
    << "every instance found a free lane";
  EXPECT_EQ(Files(), (std::vector<std::string>{"take-1.mid", "take-2.mid", "take-3.mid"}));
}

TEST_F(RenderInstancesTest, AnInstanceThatSendsNothingSaysWhyItsTakeIsEmpty)
{
  // The third instance outputs lane 2, which is off.
  const std::string pattern = test::Utf8(mDir / "take-%d.mid");
  // A silent instance is a warning, not a failure: the status stays 0, its file is still written,
  // and the total is 16 + 16 + 0 = 32.
  ASSERT_EQ(Run({"--instances", "3", "--host", "Ableton Live", "--beats", "4", "--set", "Seq. On 1=1", "--out",
                 pattern}),
            0)
    << mErr.str();
  EXPECT_NE(mOut.str().find("instance 3: link group 1, output lane 3, 0 note-ons,"), std::string::npos);
  EXPECT_EQ(mErr.str(), "ostrilon-host: instance 3 sent no MIDI (" + test::Utf8(mDir / "take-3.mid") +
                          " holds no notes): output lane 3 is lane 2, which is off (Seq. On 2 is 0)\n"
                          "rendered 4 beats (96000 samples) on 3 instances: 32 note-ons, 32 note-offs, 0 controller "
                          "messages\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"take-1.mid", "take-2.mid", "take-3.mid"}));
}

TEST_F(RenderInstancesTest, OtherHostsLinkNothing)
{
  ASSERT_EQ(Run({"--instances", "2", "--host", "REAPER", "--beats", "1"}), 0) << mErr.str();
  // Zero for both group and lane marks an unlinked instance; linked ones count from 1.
  EXPECT_NE(mOut.str().find("instance 1: link group 0, output lane 0,"), std::string::npos) << mOut.str();
  EXPECT_NE(mOut.str().find("instance 2: link group 0, output lane 0,"), std::string::npos) << mOut.str();
}

TEST_F(RenderInstancesTest, BadCountsAndPatternsAreRefusedBeforeAnythingIsWritten)
{
  const auto in = [this](const char* name) { return test::Utf8(mDir / name); };
  // Covers zero, fractional, too large, non-numeric and absent counts, then patterns without
  // exactly one %d for two instances. The last case shows that a stray conversion is refused even
  // without --instances.
  const std::vector<std::vector<std::string>> cases = {
    {"--instances", "0"},
    {"--instances", "1.5"},
    {"--instances", "1025"},
    {"--instances", "many"},
    {"--instances"},
    {"--instances", "2", "--out", in("plain.mid")},
    {"--instances", "2", "--out", in("x-%d-%d.mid")},
    {"--instances", "2", "--out", in("x-%s.mid")},
    {"--instances", "2", "--out", in("x-%n%d.mid")},
    {"--out", in("x-%x.mid")},
  };
  for (const auto& args : cases)
  {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(Run(args), 2);
    EXPECT_NE(mErr.str().find("--"), std::string::npos) << "the message names the option";
    EXPECT_TRUE(mOut.str().empty());
    // An empty directory after every case shows that refusal comes before any output file is
    // created.
    EXPECT_TRUE(Files().empty());
  }
}

TEST_F(RenderInstancesTest, OneInstanceKeepsAPlainFileName)
{
  ASSERT_EQ(Run({"--beats", "1", "--out", test::Utf8(mDir / "one.mid")}), 0) << mErr.str();
  // An explicit count of 1 still fills in %d, giving solo-1.mid.
  ASSERT_EQ(Run({"--instances", "1", "--beats", "1", "--out", test::Utf8(mDir / "solo-%d.mid")}), 0) << mErr.str();
  EXPECT_EQ(Files(), (std::vector<std::string>{"one.mid", "solo-1.mid"}));
}

} // namespace
} // namespace ostrilon
