/*
 * Answers the parts of the VST 3 interfaces that need nothing from a particular plug-in.
 * queryInterface hands out the matching base of the one object, and all those bases share a single
 * reference count. The unit calls describe one root unit without programs, and the connection
 * calls only check their argument. Derived classes join in through QueryFurtherInterface and
 * BeforeFinalRelease.
 */
#include "framework/wrappers/vst3/single_component_effect.h"

#include "framework/wrappers/vst3/vst3_boundary.h"

namespace ostrilon {

using namespace vst3;

tresult SingleComponentEffect::queryInterface(const TUID _iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  if (!_iid)
    return kNoInterface;
  // FUnknown and IPluginBase are reachable through more than one base, so the IComponent path is
  // fixed for both. A host that compares FUnknown pointers to identify an object then gets the
  // same one each time.
  if (SameUid(_iid, FUnknown::iid) || SameUid(_iid, IPluginBase::iid) || SameUid(_iid, IComponent::iid))
    *obj = static_cast<IComponent*>(this);
  else if (SameUid(_iid, IAudioProcessor::iid))
    *obj = static_cast<IAudioProcessor*>(this);
  else if (SameUid(_iid, IEditController::iid))
    *obj = static_cast<IEditController*>(this);
  else if (SameUid(_iid, IProcessContextRequirements::iid))
    *obj = static_cast<IProcessContextRequirements*>(this);
  else if (SameUid(_iid, IUnitInfo::iid))
    *obj = static_cast<IUnitInfo*>(this);
  else if (SameUid(_iid, IConnectionPoint::iid))
    *obj = static_cast<IConnectionPoint*>(this);
  else
    *obj = AtVst3Boundary<void*>("queryInterface", nullptr, [&] { return QueryFurtherInterface(_iid); });
  if (!*obj)
    return kNoInterface;
  // The one reference for the caller is added here for every branch, so QueryFurtherInterface must
  // not add its own.
  addRef();
  return kResultOk;
}

uint32_t SingleComponentEffect::addRef()
{
  return mReferences.AddRef();
}

uint32_t SingleComponentEffect::release()
{
  const uint32_t remaining = mReferences.Release();
  if (remaining == 0)
  {
    AtVst3Boundary<int>("release", 0, [&] {
      // This has to run before delete: once the base destructor runs, the derived part is gone and
      // a virtual call would no longer reach its override.
      BeforeFinalRelease();
      delete this;
      return 0;
    });
  }
  return remaining;
}

int32_t SingleComponentEffect::getUnitCount()
{
  return 1;
}

tresult SingleComponentEffect::getUnitInfo(int32_t unitIndex, UnitInfo& info)
{
  if (unitIndex != 0)
    return kInvalidArgument;
  // Clearing the structure first leaves no old host data in it; a refused index leaves info
  // untouched.
  info = UnitInfo{};
  info.id = kRootUnitId;
  info.parentUnitId = kNoParentUnitId;
  CopyToString16(info.name, 128, "Root");
  info.programListId = kNoProgramListId;
  return kResultOk;
}

int32_t SingleComponentEffect::getProgramListCount()
{
  return 0;
}

tresult SingleComponentEffect::getProgramListInfo(int32_t listIndex, ProgramListInfo& info)
{
  (void)listIndex;
  (void)info;
  // The list count is 0, so no list index can be valid.
  return kInvalidArgument;
}

tresult SingleComponentEffect::getProgramName(ProgramListID listId, int32_t programIndex, String128 name)
{
  (void)listId;
  (void)programIndex;
  (void)name;
  return kInvalidArgument;
}

tresult SingleComponentEffect::getProgramInfo(ProgramListID listId, int32_t programIndex, FIDString attributeId,
                                              String128 attributeValue)
{
  (void)listId;
  (void)programIndex;
  (void)attributeId;
  (void)attributeValue;
  return kInvalidArgument;
}

tresult SingleComponentEffect::hasProgramPitchNames(ProgramListID listId, int32_t programIndex)
{
  (void)listId;
  (void)programIndex;
  return kResultFalse;
}

tresult SingleComponentEffect::getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                                   String128 name)
{
  (void)listId;
  (void)programIndex;
  (void)midiPitch;
  (void)name;
  return kResultFalse;
}

UnitID SingleComponentEffect::getSelectedUnit()
{
  return kRootUnitId;
}

tresult SingleComponentEffect::selectUnit(UnitID unitId)
{
  return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult SingleComponentEffect::getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex, int32_t channel,
                                            UnitID& unitId)
{
  (void)channel;
  // The bus count comes from the derived class. With 2 buses, indices 0 and 1 map to the root unit
  // and 2 is refused, leaving unitId unchanged.
  if (busIndex < 0 || busIndex >= static_cast<IComponent*>(this)->getBusCount(type, dir))
    return kInvalidArgument;
  unitId = kRootUnitId;
  return kResultOk;
}

tresult SingleComponentEffect::setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data)
{
  (void)listOrUnitId;
  (void)programIndex;
  (void)data;
  return kNotImplemented;
}

tresult SingleComponentEffect::connect(IConnectionPoint* other)
{
  // The other side is not stored, so no reference is held on it and disconnect has nothing to
  // undo.
  return other ? kResultOk : kInvalidArgument;
}

tresult SingleComponentEffect::disconnect(IConnectionPoint* other)
{
  return other ? kResultOk : kInvalidArgument;
}

tresult SingleComponentEffect::notify(IMessage* message)
{
  return message ? kResultOk : kInvalidArgument;
}

} // namespace ostrilon
