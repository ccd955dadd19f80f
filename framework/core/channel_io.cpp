/*
 * Turns the text into bus lists in two steps: whitespace separates the configurations, then
 * ParseSide splits each half of one at the dots. The first malformed part discards everything
 * parsed so far, and an empty text yields the same empty result.
 */
#include "framework/core/channel_io.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <sstream>

namespace ostrilon {

namespace {

constexpr int kMaxBusChannels = 1024;

// The buses of one side, or nothing when the text is not a list of counts.
std::optional<std::vector<int>> ParseSide(const std::string& side)
{
  std::vector<int> buses;
  std::stringstream list(side);
  std::string item;
  while (std::getline(list, item, '.'))
  {
    // The four-digit limit keeps std::stoi from throwing out of range; the empty check rejects
    // "2..2".
    if (item.empty() || item.size() > 4 || !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    const int channels = std::stoi(item);
    if (channels > kMaxBusChannels)
      return std::nullopt;
    buses.push_back(channels);
  }
  // getline yields no empty item after a final dot, so "2." would otherwise pass as "2".
  if (side.empty() || side.back() == '.')
    return std::nullopt;
  // "0" is a side without buses.
  if (buses.size() == 1 && buses[0] == 0)
    buses.clear();
  return buses;
}

int Total(const std::vector<int>& buses)
{
  return std::accumulate(buses.begin(), buses.end(), 0);
}

} // namespace

ChannelIOConfigs ParseChannelIO(const std::string& text)
{
  ChannelIOConfigs parsed;
  std::stringstream configs(text);
  std::string config;
  while (configs >> config)
  {
    const size_t dash = config.find('-');
    if (dash == std::string::npos || config.find('-', dash + 1) != std::string::npos)
      return {};
    const auto inputs = ParseSide(config.substr(0, dash));
    const auto outputs = ParseSide(config.substr(dash + 1));
    if (!inputs || !outputs)
      return {};
    parsed.mConfigs.push_back({*inputs, *outputs});
    // Each maximum is taken on its own: "1-2 2-1" gives 2 and 2, though neither configuration has
    // both.
    parsed.mMaxInputChannels = std::max(parsed.mMaxInputChannels, Total(*inputs));
    parsed.mMaxOutputChannels = std::max(parsed.mMaxOutputChannels, Total(*outputs));
  }
  return parsed;
}

} // namespace ostrilon
