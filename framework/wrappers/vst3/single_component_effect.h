#pragma once

#include "interfaces/vst3/all.h"
#include "interfaces/vst3/owned.h"

namespace ostrilon {

// The component and the edit controller both have a state, and both
// interfaces name its operations setState and getState. These two adapters
// give each interface's pair its own name, so one object can answer both.
class ComponentStateSlots : public vst3::IComponent
{
public:
  vst3::tresult OSTRILON_VST3_CALL setState(vst3::IBStream* state) final { return SetComponentState(state); }
  vst3::tresult OSTRILON_VST3_CALL getState(vst3::IBStream* state) final { return GetComponentState(state); }

protected:
  ~ComponentStateSlots() = default;
  virtual vst3::tresult SetComponentState(vst3::IBStream* state) = 0;
  virtual vst3::tresult GetComponentState(vst3::IBStream* state) = 0;
};

class ControllerStateSlots : public vst3::IEditController
{
public:
  vst3::tresult OSTRILON_VST3_CALL setState(vst3::IBStream* state) final { return SetControllerState(state); }
  vst3::tresult OSTRILON_VST3_CALL getState(vst3::IBStream* state) final { return GetControllerState(state); }

protected:
  ~ControllerStateSlots() = default;
  virtual vst3::tresult SetControllerState(vst3::IBStream* state) = 0;
  virtual vst3::tresult GetControllerState(vst3::IBStream* state) = 0;
};

// Component, audio processor, edit controller and process-context
// requirements in one reference-counted object, which also answers the unit
// queries (one root unit, no programs) and connection points (a host that
// connects the object with itself gets its answer; there is nothing to send).
// The object starts with one reference and deletes itself when the last one
// is released.
class SingleComponentEffect : public ComponentStateSlots,
                              public vst3::IAudioProcessor,
                              public ControllerStateSlots,
                              public vst3::IProcessContextRequirements,
                              public vst3::IUnitInfo,
                              public vst3::IConnectionPoint
{
public:
  SingleComponentEffect() = default;
  virtual ~SingleComponentEffect() = default;

  SingleComponentEffect(const SingleComponentEffect&) = delete;
  SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

  // FUnknown
  vst3::tresult OSTRILON_VST3_CALL queryInterface(const vst3::TUID _iid, void** obj) override;
  uint32_t OSTRILON_VST3_CALL addRef() override;
  uint32_t OSTRILON_VST3_CALL release() override;

  // IUnitInfo
  int32_t OSTRILON_VST3_CALL getUnitCount() override;
  vst3::tresult OSTRILON_VST3_CALL getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) override;
  int32_t OSTRILON_VST3_CALL getProgramListCount() override;
  vst3::tresult OSTRILON_VST3_CALL getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) override;
  vst3::tresult OSTRILON_VST3_CALL getProgramName(vst3::ProgramListID listId, int32_t programIndex,
                                                  vst3::String128 name) override;
  vst3::tresult OSTRILON_VST3_CALL getProgramInfo(vst3::ProgramListID listId, int32_t programIndex,
                                                  vst3::FIDString attributeId,
                                                  vst3::String128 attributeValue) override;
  vst3::tresult OSTRILON_VST3_CALL hasProgramPitchNames(vst3::ProgramListID listId, int32_t programIndex) override;
  vst3::tresult OSTRILON_VST3_CALL getProgramPitchName(vst3::ProgramListID listId, int32_t programIndex,
                                                       int16_t midiPitch, vst3::String128 name) override;
  vst3::UnitID OSTRILON_VST3_CALL getSelectedUnit() override;
  vst3::tresult OSTRILON_VST3_CALL selectUnit(vst3::UnitID unitId) override;
  vst3::tresult OSTRILON_VST3_CALL getUnitByBus(vst3::MediaType type, vst3::BusDirection dir, int32_t busIndex,
                                                int32_t channel, vst3::UnitID& unitId) override;
  vst3::tresult OSTRILON_VST3_CALL setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                                      vst3::IBStream* data) override;

  // IConnectionPoint
  vst3::tresult OSTRILON_VST3_CALL connect(vst3::IConnectionPoint* other) override;
  vst3::tresult OSTRILON_VST3_CALL disconnect(vst3::IConnectionPoint* other) override;
  vst3::tresult OSTRILON_VST3_CALL notify(vst3::IMessage* message) override;

protected:
  // Runs once, right before the last release deletes the object.
  virtual void BeforeFinalRelease() {}
  // Interfaces of a derived class beyond those above: the interface pointer
  // for iid (without a reference added), or null.
  virtual void* QueryFurtherInterface(const vst3::TUID _iid) { (void)_iid; return nullptr; }

private:
  vst3::ReferenceCount mReferences;
};

} // namespace ostrilon
