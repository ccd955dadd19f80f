#pragma once

#include "interfaces/vst3/bstream.h"

#include <cstddef>

// Units group parameters for the host; programs are lists of presets per unit.

namespace ostrilon::vst3 {

#pragma pack(push, 16)

struct UnitInfo
{
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo
{
  ProgramListID id;
  String128 name;
  int32_t programCount;
};

#pragma pack(pop)

static_assert(sizeof(UnitInfo) == 268 && alignof(UnitInfo) == 4 && offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && alignof(ProgramListInfo) == 4 &&
              offsetof(ProgramListInfo, programCount) == 260);

class IUnitInfo : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

  virtual int32_t OSTRILON_VST3_CALL getUnitCount() = 0;
  virtual tresult OSTRILON_VST3_CALL getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
  virtual int32_t OSTRILON_VST3_CALL getProgramListCount() = 0;
  virtual tresult OSTRILON_VST3_CALL getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
  virtual tresult OSTRILON_VST3_CALL getProgramName(ProgramListID listId, int32_t programIndex, String128 name) = 0;
  virtual tresult OSTRILON_VST3_CALL getProgramInfo(ProgramListID listId, int32_t programIndex,
                                                    FIDString attributeId, String128 attributeValue) = 0;
  virtual tresult OSTRILON_VST3_CALL hasProgramPitchNames(ProgramListID listId, int32_t programIndex) = 0;
  virtual tresult OSTRILON_VST3_CALL getProgramPitchName(ProgramListID listId, int32_t programIndex,
                                                         int16_t midiPitch, String128 name) = 0;
  virtual UnitID OSTRILON_VST3_CALL getSelectedUnit() = 0;
  virtual tresult OSTRILON_VST3_CALL selectUnit(UnitID unitId) = 0;
  virtual tresult OSTRILON_VST3_CALL getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex,
                                                  int32_t channel, UnitID& unitId) = 0;
  virtual tresult OSTRILON_VST3_CALL setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                                        IBStream* data) = 0;

protected:
  ~IUnitInfo() = default;
};

} // namespace ostrilon::vst3
