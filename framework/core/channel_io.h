#pragma once

#include <string>
#include <vector>

namespace ostrilon {

// One channel-I/O configuration: the channel count of each input and output bus.
struct IOConfig
{
  std::vector<int> mInputBuses;
  std::vector<int> mOutputBuses;
};

struct ChannelIOConfigs
{
  std::vector<IOConfig> mConfigs;
  // The most channels any configuration has on its input and on its output side.
  int mMaxInputChannels = 0;
  int mMaxOutputChannels = 0;
};

// Parses a channel-I/O text: configurations separated by spaces, each "in-out",
// each side the channel counts of its buses separated by '.' ("2.2-2" is two
// stereo inputs and one stereo output); a side of 0 has no bus. A malformed
// text gives no configuration at all.
ChannelIOConfigs ParseChannelIO(const std::string& text);

} // namespace ostrilon
