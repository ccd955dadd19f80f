#pragma once

#include "plugin/link_word.h"
#include "plugin/parameter_ids.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace ostrilon {

// Parameters 0 to 351 (every per-lane parameter) are shared by the members of
// a link group; "Link group" and "Output lane" stay each instance's own.
static_assert(kLinkedParamCount == 352);

using LinkedValues = std::array<double, kLinkedParamCount>;

// The shared values of one link group, normalised to [0, 1] in index order.
struct LinkGroupSlot
{
  LinkedValues mValues{};
  bool mInitialised = false;
};

// The 32 slots of the process (group g uses slot g - 1) and the number of
// instances attached to each. Everything here, and each member's slot index,
// is read and written only under LinkStoreMutex.
struct LinkGroupStore
{
  std::array<LinkGroupSlot, kLinkGroupCount> mSlots{};
  std::array<int, kLinkGroupCount> mRefCounts{};
};

std::mutex& LinkStoreMutex();
LinkGroupStore& TheLinkGroupStore();

// True when no slot has members or values (takes the mutex).
bool LinkGroupStoreEmpty();

// One instance's side of the link-group exchange. The plug-in supplies access
// to its parameters; the exchange itself, its slot index and its snapshot of
// the group live here.
class LinkGroupMember
{
public:
  LinkGroupMember() = default;
  virtual ~LinkGroupMember();
  LinkGroupMember(const LinkGroupMember&) = delete;
  LinkGroupMember& operator=(const LinkGroupMember&) = delete;

  // One exchange pass, run first in every UI pump pass: pushes the values
  // changed here since the last pass into the group's slot, then takes the
  // group's values. Attaches, detaches or moves between slots as "Link group"
  // asks. Holds LinkStoreMutex for the whole pass.
  void SyncLinkGroup();

  // Detaches for good: the instance is going away. Later passes do nothing,
  // so a pump that still runs cannot attach it again.
  void LeaveLinkGroup();

  // Makes the next pass detach and attach again (after a state restore).
  void RequestLinkReattach() { mLinkReattach.exchange(true); }

  // The slot this instance is attached to, -1 for none (takes the mutex).
  int LinkSlot() const;

protected:
  // The current plain value of parameter index (0 to 351), as stored.
  virtual double LinkedValue(int index) const = 0;
  // The parameter's constraint: rounded to its step when stepped, clamped to its range.
  virtual double ConstrainLinkedValue(int index, double plain) const = 0;
  // The parameter's shape, both ways (no constraint, no clamp).
  virtual double LinkedValueToNormalised(int index, double plain) const = 0;
  virtual double LinkedValueFromNormalised(int index, double normalised) const = 0;
  // Stores desired only if the parameter still holds expected.
  virtual bool ReplaceLinkedValue(int index, double expected, double desired) = 0;
  // Lets the engine follow a value that arrived through the group.
  virtual void ApplyParamToEngine(int index) = 0;
  // Shows a value to the host's edit controller, where the format has one.
  virtual void MirrorLinkedValue(int /*index*/, double /*normalised*/) {}

  // The plain "Link group" and "Output lane" values, and the instance's link word.
  virtual double LinkGroupValue() const = 0;
  virtual double OutputLaneValue() const = 0;
  virtual std::atomic<int32_t>& LinkWord() = 0;

private:
  // Both need LinkStoreMutex held by the caller.
  void DetachLinkSlot();
  // Whether the parameter already holds what the group value stands for.
  bool HoldsGroupValue(int index, double plain, double groupValue) const;
  // The value constrained, normalised and clamped to [0, 1]; NaN when not finite.
  double NormalisedOrNaN(int index, double plain) const;

  bool mLinkClosed = false;

public:
  // The slot values this instance applied last.
  LinkedValues mLinkSnapshot{};
  // The slot this instance is attached to, -1 none. Both only under LinkStoreMutex.
  int32_t mLinkSlot = -1;
  // Set after a state restore: the next pass detaches and attaches again.
  std::atomic<bool> mLinkReattach{false};
};

} // namespace ostrilon
