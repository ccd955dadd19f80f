/*
 * Keeps an intrusive linked list of instances and uses it to pick a free output lane for a new
 * one. AssignLinkGroup pushes the node at the head, publishes its link word and scans the words of
 * the other nodes; UnlinkInstance, which the node's destructor calls, takes it out again. The link
 * words are atomic because parameter changes write them without the registry mutex.
 */
#include "plugin/link_registry.h"

#include "plugin/link_word.h"

#include <array>
#include <cstdint>

namespace ostrilon {

std::mutex& LinkRegistryMutex()
{
  static std::mutex mutex;
  return mutex;
}

LinkRegistry& TheLinkRegistry()
{
  static LinkRegistry registry;
  return registry;
}

int LinkRegistrySize()
{
  std::lock_guard<std::mutex> lock(LinkRegistryMutex());
  int count = 0;
  for (const LinkGroupNode* node = TheLinkRegistry().mHead; node; node = node->mNext)
    ++count;
  return count;
}

LinkAssignment AssignLinkGroup(LinkGroupNode& node, bool isLive, bool restored, int group, int lane)
{
  std::lock_guard<std::mutex> lock(LinkRegistryMutex());
  const LinkAssignment keep{group, lane, false};
  if (node.mRegistered)
    return keep;
  // Set before the host test, so a node outside Live also counts as registered and a repeated call
  // changes nothing.
  node.mRegistered = true;
  if (!isLive)
    return keep;

  LinkRegistry& registry = TheLinkRegistry();
  node.mNext = registry.mHead;
  registry.mHead = &node;
  node.mInList = true;
  node.mLinkWord.exchange(MakeLinkWord(lane, group));

  if (group != 0 || lane != 0 || restored)
    return keep;

  // Lanes 1 to 16 held in each group by the other instances, one bit per lane.
  std::array<uint32_t, kLinkGroupCount + 1> held{};
  for (const LinkGroupNode* other = registry.mHead; other; other = other->mNext)
  {
    if (other == &node)
      continue;
    const int32_t word = other->mLinkWord.load();
    const int otherGroup = LinkWordGroup(word);
    const int otherLane = LinkWordLane(word);
    // Group 0 or lane 0 holds nothing. The limits also keep the array index and the shift in
    // range.
    if (otherGroup >= 1 && otherGroup <= kLinkGroupCount && otherLane >= 1 && otherLane <= kLinkLaneCount)
      held[static_cast<size_t>(otherGroup)] |= 1u << otherLane;
  }

  for (int g = 1; g <= kLinkGroupCount; ++g)
  {
    for (int l = 1; l <= kLinkLaneCount; ++l)
    {
      if ((held[static_cast<size_t>(g)] & (1u << l)) == 0)
      {
        // Published before the mutex is released, so the next scan sees the lane as held. With
        // lanes 1 and 2 of group 1 held, the mask is 6 and the node gets lane 3, word 35.
        node.mLinkWord.exchange(MakeLinkWord(l, g));
        return {g, l, true};
      }
    }
  }

  // Every lane is taken: share the last one.
  node.mLinkWord.exchange(MakeLinkWord(kLinkLaneCount, kLinkGroupCount));
  return {kLinkGroupCount, kLinkLaneCount, true};
}

void UnlinkInstance(LinkGroupNode& node)
{
  std::lock_guard<std::mutex> lock(LinkRegistryMutex());
  if (!node.mInList)
    return;
  // Points at the pointer that leads to the node, so removing the head needs no special case.
  LinkGroupNode** link = &TheLinkRegistry().mHead;
  while (*link && *link != &node)
    link = &(*link)->mNext;
  if (*link)
    *link = node.mNext;
  node.mNext = nullptr;
  node.mInList = false;
}

LinkGroupNode::~LinkGroupNode()
{
  UnlinkInstance(*this);
}

} // namespace ostrilon
