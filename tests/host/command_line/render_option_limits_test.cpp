// The edges of what the render command accepts, read without rendering.
#include "host/command_line/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrilon {
namespace {

// The message of the BadInput the arguments after "render" raise; empty when accepted.
std::string Refusal(std::vector<std::string> args)
{
  args.insert(args.begin(), "render");
  try
  {
    ParseRenderOptions(args);
  }
  catch (const BadInput& bad)
  {
    return bad.Message();
  }
  return {};
}

TEST(RenderOptionLimits, HeldNoteListsAreNumbersSeparatedByCommasAndNothingElse)
{
  const RenderOptions options = ParseRenderOptions({"render", "--hold", "0,127", "--hold", "64"});
  EXPECT_EQ(options.mHeld, (std::vector<int>{0, 127, 64}));
  for (const std::string list : {"60,", "60,61,", "", ",60", "60,,61"})
    EXPECT_NE(Refusal({"--hold", list}), "") << "'" << list << "'";
  EXPECT_EQ(Refusal({"--hold", "60,"}), "--hold: expects note numbers separated by commas, got '60,'");
}

// At 60 BPM and 50000 Hz a beat is 50000 samples: the shortest render is one
// sample, the longest 100000000.
TEST(RenderOptionLimits, TheRenderLastsFromOneSampleToTheLongest)
{
  const auto samples = [](const std::string& beats) {
    return ParseRenderOptions({"render", "--tempo", "60", "--sample-rate", "50000", "--beats", beats}).Samples();
  };
  EXPECT_EQ(samples("0.00002"), 1);
  EXPECT_EQ(samples("2000"), 100'000'000);
  for (const std::string beats : {"0.000009", "2000.00002", "0"})
    EXPECT_NE(Refusal({"--tempo", "60", "--sample-rate", "50000", "--beats", beats}), "") << beats;
}

} // namespace
} // namespace ostrilon
