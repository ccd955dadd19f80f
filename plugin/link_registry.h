#pragma once

#include "plugin/link_group_node.h"

#include <mutex>

namespace ostrilon {

// The process-wide list of the instances that run in Ableton Live, newest
// first. It exists only to find a free output lane for a new instance.
// The head and every node's next, registered and in-list fields are guarded
// by LinkRegistryMutex, which is never held together with LinkStoreMutex.
struct LinkRegistry
{
  LinkGroupNode* mHead = nullptr;
};

std::mutex& LinkRegistryMutex();
LinkRegistry& TheLinkRegistry();

// Number of nodes in the registry (takes the mutex).
int LinkRegistrySize();

struct LinkAssignment
{
  int mGroup = 0;
  int mLane = 0;
  bool mAssigned = false;
};

// Registers the node once. In Ableton Live the node enters the registry and,
// unless it already carries a group or a lane or was restored from a state,
// takes the lowest free lane of the first group that has one (group 32, lane 16
// when every lane of every group is held). Returns the group and lane to use.
LinkAssignment AssignLinkGroup(LinkGroupNode& node, bool isLive, bool restored, int group, int lane);

// Removes the node from the registry when it is in it.
void UnlinkInstance(LinkGroupNode& node);

} // namespace ostrilon
