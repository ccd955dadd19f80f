#include "plugin/link_group_store.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace ostrilon {

namespace {

bool IsUnitValue(double normalised)
{
  return normalised >= 0.0 && normalised <= 1.0;
}

} // namespace

std::mutex& LinkStoreMutex()
{
  static std::mutex mutex;
  return mutex;
}

LinkGroupStore& TheLinkGroupStore()
{
  static LinkGroupStore store;
  return store;
}

bool LinkGroupStoreEmpty()
{
  std::lock_guard<std::mutex> lock(LinkStoreMutex());
  const LinkGroupStore& store = TheLinkGroupStore();
  for (int slot = 0; slot < kLinkGroupCount; ++slot)
  {
    const LinkGroupSlot& s = store.mSlots[static_cast<size_t>(slot)];
    if (store.mRefCounts[static_cast<size_t>(slot)] != 0 || s.mInitialised)
      return false;
    if (std::any_of(s.mValues.begin(), s.mValues.end(), [](double v) { return v != 0.0; }))
      return false;
  }
  return true;
}

LinkGroupMember::~LinkGroupMember()
{
  // The plug-in leaves before its own members go; this only makes sure that a
  // member never keeps a slot's reference count up once it is gone.
  LeaveLinkGroup();
}

int LinkGroupMember::LinkSlot() const
{
  std::lock_guard<std::mutex> lock(LinkStoreMutex());
  return mLinkSlot;
}

void LinkGroupMember::LeaveLinkGroup()
{
  std::lock_guard<std::mutex> lock(LinkStoreMutex());
  DetachLinkSlot();
  mLinkClosed = true;
}

void LinkGroupMember::DetachLinkSlot()
{
  if (mLinkSlot < 0)
    return;
  LinkGroupStore& store = TheLinkGroupStore();
  const size_t slot = static_cast<size_t>(mLinkSlot);
  if (--store.mRefCounts[slot] == 0)
    store.mSlots[slot] = LinkGroupSlot{};
  mLinkSlot = -1;
}

bool LinkGroupMember::HoldsGroupValue(int index, double plain, double groupValue) const
{
  // Compared as the plain value that the group value stands for: a value
  // that does not survive the round trip through the shape bit for bit then
  // neither counts as an edit nor bounces between the members.
  return std::isfinite(plain)
      && ConstrainLinkedValue(index, plain) == ConstrainLinkedValue(index, LinkedValueFromNormalised(index, groupValue));
}

double LinkGroupMember::NormalisedOrNaN(int index, double plain) const
{
  if (!std::isfinite(plain))
    return std::nan("");
  const double normalised = LinkedValueToNormalised(index, ConstrainLinkedValue(index, plain));
  return std::isfinite(normalised) ? std::clamp(normalised, 0.0, 1.0) : std::nan("");
}

void LinkGroupMember::SyncLinkGroup()
{
  std::lock_guard<std::mutex> lock(LinkStoreMutex());
  if (mLinkClosed)
    return;

  LinkWord().exchange(LinkWordFromValues(OutputLaneValue(), LinkGroupValue()));

  if (mLinkReattach.exchange(false))
    DetachLinkSlot();

  int group = TruncateToRange(LinkGroupValue(), 0, kLinkGroupCount + 1);
  if (group > kLinkGroupCount)
    group = 0;
  const int wanted = group - 1;
  if (mLinkSlot != -1 && mLinkSlot != wanted)
    DetachLinkSlot();
  if (group == 0)
    return;

  // The values as the pass found them: plain as stored (what a store-back
  // expects to replace) and normalised, NaN for anything not finite.
  LinkedValues plain;
  LinkedValues current;
  for (int i = 0; i < kLinkedParamCount; ++i)
  {
    const size_t at = static_cast<size_t>(i);
    plain[at] = LinkedValue(i);
    current[at] = NormalisedOrNaN(i, plain[at]);
  }

  LinkGroupStore& store = TheLinkGroupStore();
  LinkGroupSlot& slot = store.mSlots[static_cast<size_t>(wanted)];

  if (mLinkSlot == wanted)
  {
    std::bitset<kLinkedParamCount> changed;
    for (int i = 0; i < kLinkedParamCount; ++i)
    {
      const size_t at = static_cast<size_t>(i);
      if (HoldsGroupValue(i, plain[at], mLinkSnapshot[at]))
        continue;
      if (!IsUnitValue(current[at]))
        return; // tried again on the next pass
      changed.set(at);
    }
    for (size_t at = 0; at < changed.size(); ++at)
    {
      if (changed.test(at) && slot.mValues[at] != current[at])
        slot.mValues[at] = current[at];
    }
  }
  else
  {
    if (!std::all_of(current.begin(), current.end(), IsUnitValue))
      return;
    if (!slot.mInitialised)
    {
      slot.mValues = current;
      slot.mInitialised = true;
    }
    mLinkSlot = wanted;
    ++store.mRefCounts[static_cast<size_t>(wanted)];
  }

  const LinkedValues& snapshot = slot.mValues;

  // Take the group's values. Every member then holds exactly the plain values
  // that the slot's values stand for. Only values that differ are stored, and
  // only while the parameter still holds what the pass read: a host or state
  // value that landed meanwhile stays, and the next pass hands it to the group.
  // Every value is stored before the engine hears of any, so a coupling
  // between two parameters (Steps and Beats) sees both of the group's values.
  std::bitset<kLinkedParamCount> stored;
  for (int i = 0; i < kLinkedParamCount; ++i)
  {
    const size_t at = static_cast<size_t>(i);
    if (HoldsGroupValue(i, plain[at], snapshot[at]))
      continue;
    const double desired = ConstrainLinkedValue(i, LinkedValueFromNormalised(i, snapshot[at]));
    stored.set(at, ReplaceLinkedValue(i, plain[at], desired));
  }
  for (int i = 0; i < kLinkedParamCount; ++i)
  {
    if (stored.test(static_cast<size_t>(i)))
      ApplyParamToEngine(i);
  }

  for (int i = 0; i < kLinkedParamCount; ++i)
  {
    const double normalised = NormalisedOrNaN(i, LinkedValue(i));
    if (IsUnitValue(normalised))
      MirrorLinkedValue(i, normalised);
  }

  mLinkSnapshot = snapshot;
}

} // namespace ostrilon
