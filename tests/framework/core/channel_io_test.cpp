/*
 * Checks how a text such as "2.2-2 1-1.1" is parsed into configurations, with spaces between them,
 * a dash between inputs and outputs, and dots between buses.
 */
#include "framework/core/channel_io.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

TEST(ChannelIO, ConfigurationsOfBusesWithTheirChannelCounts)
{
  const ChannelIOConfigs one = ParseChannelIO("1-1");
  ASSERT_EQ(one.mConfigs.size(), 1u);
  EXPECT_EQ(one.mConfigs[0].mInputBuses, std::vector<int>{1});
  EXPECT_EQ(one.mConfigs[0].mOutputBuses, std::vector<int>{1});

  const ChannelIOConfigs noInput = ParseChannelIO("0-1");
  ASSERT_EQ(noInput.mConfigs.size(), 1u);
  // A 0 stands for no bus at all, not for a bus with zero channels.
  EXPECT_TRUE(noInput.mConfigs[0].mInputBuses.empty());
  EXPECT_EQ(noInput.mMaxInputChannels, 0);
  EXPECT_EQ(noInput.mMaxOutputChannels, 1);

  const ChannelIOConfigs several = ParseChannelIO("2.2-2 1-1.1");
  ASSERT_EQ(several.mConfigs.size(), 2u);
  EXPECT_EQ(several.mConfigs[0].mInputBuses, (std::vector<int>{2, 2}));
  EXPECT_EQ(several.mConfigs[1].mOutputBuses, (std::vector<int>{1, 1}));
  // Channels are summed over the buses of one configuration, then the largest sum counts: inputs
  // max(2+2, 1) = 4, outputs max(2, 1+1) = 2.
  EXPECT_EQ(several.mMaxInputChannels, 4);
  EXPECT_EQ(several.mMaxOutputChannels, 2);
}

TEST(ChannelIO, AMalformedTextGivesNoConfiguration)
{
  // One bad part discards everything: "1-1 x" starts with a valid configuration and still yields
  // none.
  for (const char* text : {"", "1", "1-", "-1", "1-1-1", "a-1", "1.-1", "1..1-1", "99999-1", "1-1 x"})
    EXPECT_TRUE(ParseChannelIO(text).mConfigs.empty()) << "'" << text << "'";
}

} // namespace
} // namespace ostrilon
