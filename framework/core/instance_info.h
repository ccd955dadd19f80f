#pragma once

namespace ostrilon {

// The framework's record of how an instance is being created. The VST 3 path
// passes it empty; a format wrapper may carry its own context in it.
struct InstanceInfo
{
  void* mContext = nullptr;
};

} // namespace ostrilon
