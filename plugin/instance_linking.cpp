/*
 * Connects the plug-in's parameters to instance linking. Once the host is known, HandleHostLookup
 * may take a group and lane from AssignLinkGroup and store them. The short overrides after it are
 * the parameter access that SyncLinkGroup works through. They run while it holds LinkStoreMutex,
 * which is not recursive, so none of them may call LinkSlot or otherwise lock it.
 */
#include "plugin/vaskor_ostrilon.h"

#include "plugin/link_registry.h"
#include "plugin/link_word.h"

namespace ostrilon {

void VaskorOstrilon::HandleHostLookup()
{
  const HostId host = GetHost();
  if (host == kHostUninit || host == kHostUnknown)
    return;
  const LinkAssignment assignment =
    AssignLinkGroup(mLinkNode, host == kHostAbletonLive, mStateRestored.load(),
                    TruncateToRange(ParamValue(kLinkGroup), 0, kLinkGroupCount),
                    TruncateToRange(ParamValue(kOutputLane), 0, kLinkLaneCount));
  if (!assignment.mAssigned)
    return;
  // The host learns the new values from its edit controller, not as edits.
  GetParam(kLinkGroup)->Set(assignment.mGroup);
  GetParam(kOutputLane)->Set(assignment.mLane);
  // Runs after both values are stored, so the handler never meets the new lane beside the old
  // group.
  HandleParameterChange(kOutputLane);
  SetControllerParameter(kLinkGroup, GetParam(kLinkGroup)->GetNormalized());
  SetControllerParameter(kOutputLane, GetParam(kOutputLane)->GetNormalized());
}

double VaskorOstrilon::LinkedValue(int index) const
{
  return GetParam(index)->Value();
}

double VaskorOstrilon::ConstrainLinkedValue(int index, double plain) const
{
  return GetParam(index)->Constrain(plain);
}

double VaskorOstrilon::LinkedValueToNormalised(int index, double plain) const
{
  return GetParam(index)->ToNormalized(plain);
}

double VaskorOstrilon::LinkedValueFromNormalised(int index, double normalised) const
{
  return GetParam(index)->FromNormalized(normalised);
}

bool VaskorOstrilon::ReplaceLinkedValue(int index, double expected, double desired)
{
  // SyncLinkGroup passes a parameter on to the engine only when this returns true.
  return GetParam(index)->SetIfUnchanged(expected, desired);
}

void VaskorOstrilon::MirrorLinkedValue(int index, double normalised)
{
  SetControllerParameter(index, normalised);
}

double VaskorOstrilon::LinkGroupValue() const
{
  return ParamValue(kLinkGroup);
}

double VaskorOstrilon::OutputLaneValue() const
{
  return ParamValue(kOutputLane);
}

std::atomic<int32_t>& VaskorOstrilon::LinkWord()
{
  // The same node is handed to AssignLinkGroup. Lane 3 in group 2 packs as 3 + 2 * 32 = 67.
  return mLinkNode.mLinkWord;
}

} // namespace ostrilon
