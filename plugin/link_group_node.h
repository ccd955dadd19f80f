#pragma once

#include <atomic>
#include <cstdint>

namespace ostrilon {

// An instance's entry in the process-wide list of instances running in
// Ableton Live. The link word packs the instance's output lane and link group
// (see link_word.h); the owning instance rewrites it by exchange on whichever
// thread changes those parameters. The other fields belong to the registry and
// are touched only under LinkRegistryMutex.
struct LinkGroupNode
{
  LinkGroupNode() = default;
  ~LinkGroupNode(); // UnlinkInstance
  LinkGroupNode(const LinkGroupNode&) = delete;
  LinkGroupNode& operator=(const LinkGroupNode&) = delete;

  LinkGroupNode* mNext = nullptr;
  std::atomic<int32_t> mLinkWord{0};
  bool mRegistered = false;
  bool mInList = false;
};

} // namespace ostrilon
