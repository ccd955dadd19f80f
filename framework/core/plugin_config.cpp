/*
 * Works out the input and output channel counts by parsing the channel string on each call; "1-2"
 * gives 1 and 2.
 */
#include "framework/core/plugin_config.h"

#include <cctype>

namespace ostrilon {

namespace {

// Reads the decimal number before (side 0) or after (side 1) the '-' of "in-out".
int ChannelCount(const std::string& io, int side)
{
  const size_t dash = io.find('-');
  if (dash == std::string::npos)
    return 0;
  const size_t begin = side == 0 ? 0 : dash + 1;
  const size_t end = side == 0 ? dash : io.size();
  if (begin == end)
    return 0;
  int count = 0;
  for (size_t i = begin; i < end; ++i)
  {
    // Checking count before multiplying bounds it at 1000 * 10 + 9 = 10009, so the int cannot
    // overflow.
    if (!std::isdigit(static_cast<unsigned char>(io[i])) || count > 1000)
      return 0;
    count = count * 10 + (io[i] - '0');
  }
  return count;
}

} // namespace

int PluginConfig::InputChannels() const
{
  return ChannelCount(mChannelIO, 0);
}

int PluginConfig::OutputChannels() const
{
  return ChannelCount(mChannelIO, 1);
}

} // namespace ostrilon
