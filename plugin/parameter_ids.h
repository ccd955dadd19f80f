#pragma once

namespace ostrilon {

// Parameter indices. The twelve per-lane settings sit at lane × kLaneStride +
// offset; the ten per-lane blocks at block start + lane; then the two
// instance-wide parameters.
inline constexpr int kLaneStride = 12;
inline constexpr int kParamLaneCount = 16;

enum LaneSetting : int
{
  kLaneSteps = 0,
  kLaneBeats,
  kLaneShift,
  kLaneChannel,
  kLaneMode,
  kLaneRate,
  kLaneMsgNum,
  kLaneMsgVal,
  kLaneMsgLen,
  kLaneLFOSpeed,
  kLaneLFOAmount,
  kLaneSeqOn,
};

enum ParamIndex : int
{
  kSoloStart = 192,
  kStepMaskLowStart = 208,
  kStepMaskHighStart = 224,
  kCustomPatternStart = 240,
  kAccentMaskLowStart = 256,
  kAccentMaskHighStart = 272,
  kCustomStoredStart = 288,
  kTransposeStart = 304,
  kLFOMinStart = 320,
  kLFOMaxStart = 336,
  kLinkGroup = 352,
  kOutputLane = 353,
  kParamCount = 354,
};

// Parameters 0 .. kLinkedParamCount − 1 are the per-lane ones a link group shares.
inline constexpr int kLinkedParamCount = kLinkGroup;
inline constexpr int kLaneBlockCount = 10;

constexpr int LaneParam(int lane, LaneSetting setting)
{
  return lane * kLaneStride + setting;
}

} // namespace ostrilon
