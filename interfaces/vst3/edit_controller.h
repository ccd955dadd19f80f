/*
 * Declares the parameter and editor side of a plug-in, together with the host interfaces it
 * reports to. The host enumerates parameters by index but addresses them by ParamID afterwards,
 * with values crossing in normalised form from 0 to 1. User edits travel from the controller to
 * the host through IComponentHandler, and host changes come back through setParamNormalized. The
 * handler must be set before edits can be reported.
 */
#pragma once

#include "interfaces/vst3/bstream.h"
#include "interfaces/vst3/plug_view.h"
#include "interfaces/vst3/plugin_factory.h"

#include <cstddef>

// The edit controller (parameters, their texts, the controller's state and the
// view) and the host's component handler that receives edits.

namespace ostrilon::vst3 {

// Zero, so a zero-initialised ParameterInfo belongs to the root unit.
inline constexpr UnitID kRootUnitId = 0;
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;

#pragma pack(push, 16)

struct ParameterInfo
{
  enum ParameterFlags : int32_t
  {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    // Equals 65536, so the flags field needs more than 16 bits.
    kIsBypass = 1 << 16,
  };

  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  // Counts steps, not values: 0 means continuous, 1 a switch, and 3 gives four positions at 0,
  // 1/3, 2/3 and 1.
  int32_t stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32_t flags;
};

#pragma pack(pop)

static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8);
// Each string adds 256 bytes (4, 260, 516, 772), and stepCount fills 772 to 776, so the 8-byte
// default value lands aligned without padding.
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
              offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784 &&
              offsetof(ParameterInfo, flags) == 788);

// Bits combine in one restartComponent call: latency and title changes together pass 8 | 16 = 24.
enum RestartFlags : int32_t
{
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
  kMidiCCAssignmentChanged = 1 << 5,
  kNoteExpressionChanged = 1 << 6,
  kIoTitlesChanged = 1 << 7,
  kPrefetchableSupportChanged = 1 << 8,
  kRoutingInfoChanged = 1 << 9,
  kKeyswitchChanged = 1 << 10,
  kParamIDMappingChanged = 1 << 11,
};

class IComponentHandler : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

  virtual tresult OSTRILON_VST3_CALL beginEdit(ParamID id) = 0;
  // Belongs between beginEdit and endEdit for the same id, which lets the host treat a whole drag
  // as one gesture.
  virtual tresult OSTRILON_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult OSTRILON_VST3_CALL endEdit(ParamID id) = 0;
  virtual tresult OSTRILON_VST3_CALL restartComponent(int32_t flags) = 0;

protected:
  ~IComponentHandler() = default;
};

// Derives from FUnknown, not from IComponentHandler, so it has to be obtained through
// queryInterface; casting a handler pointer would call through the wrong virtual table.
class IComponentHandler2 : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);

  virtual tresult OSTRILON_VST3_CALL setDirty(TBool state) = 0;
  virtual tresult OSTRILON_VST3_CALL requestOpenEditor(FIDString name) = 0;
  virtual tresult OSTRILON_VST3_CALL startGroupEdit() = 0;
  virtual tresult OSTRILON_VST3_CALL finishGroupEdit() = 0;

protected:
  ~IComponentHandler2() = default;
};

class IEditController : public IPluginBase
{
public:
  static constexpr Uid iid = MakeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

  // Receives the component's saved bytes, whereas setState takes the controller's own. Reading
  // advances a stream, so a host reusing one must first seek back to where the state begins.
  virtual tresult OSTRILON_VST3_CALL setComponentState(IBStream* state) = 0;
  virtual tresult OSTRILON_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult OSTRILON_VST3_CALL getState(IBStream* state) = 0;
  virtual int32_t OSTRILON_VST3_CALL getParameterCount() = 0;
  virtual tresult OSTRILON_VST3_CALL getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
  // string decays to a pointer here, so sizeof gives the pointer's size, not the 256 bytes of a
  // String128.
  virtual tresult OSTRILON_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                           String128 string) = 0;
  // No length is passed, so string must be null-terminated.
  virtual tresult OSTRILON_VST3_CALL getParamValueByString(ParamID id, char16* string,
                                                           ParamValue& valueNormalized) = 0;
  // Returns the value itself, leaving no result code to report an unknown id. For a linear range
  // of 0 to 200, 0.25 becomes 50.
  virtual ParamValue OSTRILON_VST3_CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue OSTRILON_VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue OSTRILON_VST3_CALL getParamNormalized(ParamID id) = 0;
  virtual tresult OSTRILON_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
  // A handler kept after this call needs its own reference, which an Owned holds.
  virtual tresult OSTRILON_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
  // Returns a new reference, or null.
  virtual IPlugView* OSTRILON_VST3_CALL createView(FIDString name) = 0;

protected:
  ~IEditController() = default;
};

class IEditController2 : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);

  virtual tresult OSTRILON_VST3_CALL setKnobMode(int32_t mode) = 0;
  // A non-zero onlyCheck asks whether help is available without opening it.
  virtual tresult OSTRILON_VST3_CALL openHelp(TBool onlyCheck) = 0;
  virtual tresult OSTRILON_VST3_CALL openAboutBox(TBool onlyCheck) = 0;

protected:
  ~IEditController2() = default;
};

} // namespace ostrilon::vst3
