/*
 * Searches a lowercased copy of the reported name for known names, Reaper first.
 */
#include "framework/core/host_id.h"

#include <cctype>
#include <string>

namespace ostrilon {

namespace {

std::string Lowered(std::string_view text)
{
  std::string lowered(text);
  // The unsigned char cast matters for non-ASCII bytes, since std::tolower is undefined for
  // negative values other than EOF.
  for (char& c : lowered)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

} // namespace

HostId IdentifyHost(std::string_view hostName)
{
  const std::string name = Lowered(hostName);
  if (name.find("reaper") != std::string::npos)
    return kHostReaper;
  // Live reports itself as "Live" or "Ableton Live <version>".
  if (name == "live" || name.rfind("live ", 0) == 0 || name.find("ableton live") != std::string::npos)
    return kHostAbletonLive;
  return kHostUnknown;
}

} // namespace ostrilon
