#pragma once

#include <atomic>
#include <cstdint>

namespace ostrilon {

// An instance's entry in the process-wide list of instances that can be given a
// link group automatically. The link word packs the output lane (bits 0 to 4)
// and the link group (bits 5 and up): group 32 with lane 16 is 1040. The owning
// instance rewrites the word by exchange on whichever thread changes those
// parameters; next, registered and in list belong to the registry and are
// touched only under LinkRegistryMutex.
struct LinkGroupNode
{
  LinkGroupNode() = default;
  // Leaves the registry (UnlinkInstance), so an instance whose construction
  // fails after its node was built leaves no dangling entry either.
  ~LinkGroupNode();
  LinkGroupNode(const LinkGroupNode&) = delete;
  LinkGroupNode& operator=(const LinkGroupNode&) = delete;

  LinkGroupNode* mNext = nullptr;
  std::atomic<int32_t> mLinkWord{0};
  bool mRegistered = false;
  bool mInList = false;
};

constexpr int32_t MakeLinkWord(int32_t outputLane, int32_t linkGroup)
{
  return outputLane | (linkGroup << 5);
}

} // namespace ostrilon
