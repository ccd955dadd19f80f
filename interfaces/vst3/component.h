/*
 * Declares the contract through which a host drives a plug-in's processing object. The host picks
 * a bus by media type, direction and index, reads it with getBusInfo and switches it with
 * activateBus, while saved state passes through an IBStream. Method order fixes the virtual table
 * and field order fixes the structs, so reordering either breaks modules already built against
 * them.
 */
#pragma once

#include "interfaces/vst3/bstream.h"
#include "interfaces/vst3/plugin_factory.h"

#include <cstddef>

// The processing component: its buses, activation and state.

namespace ostrilon::vst3 {

enum MediaTypes : int32_t
{
  kAudio = 0,
  kEvent = 1,
  kNumMediaTypes = 2,
};

enum BusDirections : int32_t
{
  kInput = 0,
  kOutput = 1,
};

enum BusTypes : int32_t
{
  kMain = 0,
  kAux = 1,
};

enum IoModes : int32_t
{
  kSimple = 0,
  kAdvanced = 1,
  kOfflineProcessing = 2,
};

#pragma pack(push, 16)

struct BusInfo
{
  enum BusFlags : uint32_t
  {
    kDefaultActive = 1 << 0,
    kIsControlVoltage = 1 << 1,
  };

  MediaType mediaType;
  BusDirection direction;
  int32_t channelCount;
  String128 name;
  BusType busType;
  uint32_t flags;
};

struct RoutingInfo
{
  MediaType mediaType;
  int32_t busIndex;
  int32_t channel;
};

#pragma pack(pop)

// Three 4-byte fields put name at 12, its 128 UTF-16 units take 256 bytes up to 268, and two more
// 4-byte fields end at 276.
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12 && alignof(RoutingInfo) == 4);

class IComponent : public IPluginBase
{
public:
  static constexpr Uid iid = MakeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

  virtual tresult OSTRILON_VST3_CALL getControllerClassId(TUID classId) = 0;
  virtual tresult OSTRILON_VST3_CALL setIoMode(IoMode mode) = 0;
  virtual int32_t OSTRILON_VST3_CALL getBusCount(MediaType type, BusDirection dir) = 0;
  // index runs from 0 to getBusCount(type, dir) - 1, counted separately for each pair of type and
  // direction.
  virtual tresult OSTRILON_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) = 0;
  virtual tresult OSTRILON_VST3_CALL getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult OSTRILON_VST3_CALL activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) = 0;
  virtual tresult OSTRILON_VST3_CALL setActive(TBool state) = 0;
  virtual tresult OSTRILON_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult OSTRILON_VST3_CALL getState(IBStream* state) = 0;

protected:
  ~IComponent() = default;
};

} // namespace ostrilon::vst3
