/*
 * Counts the switched-on lanes per channel and returns the highest count, never less than 1.
 */
#include "host/command_line/note_voices.h"

#include <algorithm>
#include <array>

namespace ostrilon {

int VoicesPerNote(const std::map<std::string, double>& values)
{
  constexpr int kLanes = 16;
  const auto valueOf = [&values](const std::string& name) {
    const auto found = values.find(name);
    return found == values.end() ? 0.0 : found->second;
  };
  // One counter for each value from 0 to 16 that the clamp below lets through.
  std::array<int, 17> lanesOnChannel{};
  for (int lane = 0; lane < kLanes; ++lane)
  {
    const std::string number = std::to_string(lane);
    // A parameter missing from the map reads as 0, so its lane counts as off.
    if (valueOf("Seq. On " + number) < 0.5)
      continue;
    const int channel = std::clamp(static_cast<int>(valueOf("Chan. " + number)), 0, 16);
    ++lanesOnChannel[static_cast<size_t>(channel)];
  }
  return std::max(1, *std::max_element(lanesOnChannel.begin(), lanesOnChannel.end()));
}

} // namespace ostrilon
