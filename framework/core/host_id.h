#pragma once

#include <string_view>

namespace ostrilon {

// Hosts the framework recognises by name. kHostUninit until a host is identified.
enum HostId : int
{
  kHostUninit = -1,
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostAbletonLive = 9,
};

// Matches a host's reported name against the host table, ignoring case.
HostId IdentifyHost(std::string_view hostName);

} // namespace ostrilon
