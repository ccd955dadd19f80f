/*
 * Gives the parameters their names, defaults, ranges and display texts. DefineParameterTable goes
 * through the lanes, using DefineLaneSetting for the settings in kDefinitionOrder and
 * DefineLaneBlocks for the blocks, then defines the two link parameters. The delegate must already
 * hold a parameter object at each index, since GetParam's result is used directly. Definition
 * order does not move an index; those come from parameter_ids.h.
 */
#include "plugin/parameter_table.h"

#include "framework/core/ieditor_delegate.h"
#include "plugin/parameter_ids.h"

#include <string>

namespace ostrilon {

namespace {

// The per-lane settings in the order they are defined: Rate comes after LFO Amount.
constexpr LaneSetting kDefinitionOrder[] = {kLaneSteps,   kLaneBeats,    kLaneShift,     kLaneChannel,
                                            kLaneMode,    kLaneMsgNum,   kLaneMsgVal,    kLaneMsgLen,
                                            kLaneLFOSpeed, kLaneLFOAmount, kLaneRate,    kLaneSeqOn};

// Names here count lanes from 0, while DefineLaneBlocks counts from 1, so the first lane has
// "Steps 0" and "Solo 1". Stored values are found by exact name, so changing either numbering
// would cut them off from their parameters.
void DefineLaneSetting(IEditorDelegate& delegate, int lane, LaneSetting setting)
{
  IParam& param = *delegate.GetParam(LaneParam(lane, setting));
  const std::string number = std::to_string(lane);
  auto name = [&number](const char* prefix) { return std::string(prefix) + number; };

  switch (setting)
  {
  // The numbers are default, minimum and maximum. Steps and Beats both start at 16, which
  // satisfies the rule that Beats does not exceed Steps.
  case kLaneSteps: param.DefineIntParameter(name("Steps ").c_str(), 16, 2, 32, "", 0, ""); break;
  case kLaneBeats: param.DefineIntParameter(name("Beats ").c_str(), 16, 1, 32, "", 0, ""); break;
  case kLaneShift: param.DefineIntParameter(name("Shift ").c_str(), 0, 0, 31, "", 0, ""); break;
  // Each lane starts on its own channel: lane 0 on 1, lane 15 on 16.
  case kLaneChannel: param.DefineIntParameter(name("Chan. ").c_str(), lane + 1, 1, 16, "", 0, ""); break;
  case kLaneMode:
    // Five modes with values 0 to 4; the texts are attached by value, not by call order. Value 0
    // must remain Note, because ApplyParamToEngine tests for 0 to set the Note mode bit.
    param.DefineEnumParameter(name("Mode ").c_str(), 0, 5, "", 0, "");
    param.SetParameterValueText(0, "Note");
    param.SetParameterValueText(4, "Contr.");
    param.SetParameterValueText(1, "Arp. Up");
    param.SetParameterValueText(2, "Arp. Dwn");
    param.SetParameterValueText(3, "Chord");
    break;
  case kLaneRate: param.DefineIntParameter(name("Rate ").c_str(), 16, 1, 64, "", 0, ""); break;
  case kLaneMsgNum:
    param.DefineEnumParameter(name("Msg. Num. ").c_str(), 100, 128, "", 0, "");
    for (int value = 0; value < 128; ++value)
      param.SetParameterValueText(value, std::to_string(value).c_str());
    break;
  case kLaneMsgVal: param.DefineIntParameter(name("Msg. Val. ").c_str(), 100, 1, 127, "", 0, ""); break;
  // A percentage that ApplyParamToEngine divides by 100, so the engine receives 0.1 to 1.0.
  case kLaneMsgLen: param.DefineIntParameter(name("Msg. Len.").c_str(), 100, 10, 100, "", 0, ""); break;
  case kLaneLFOSpeed:
    param.DefineDoubleParameter(name("LFO  Speed ").c_str(), 10.0, 0.5, 20.0, 0.1, "", 0, "", IParam::kUnitCustom,
                                nullptr);
    break;
  case kLaneLFOAmount: param.DefineIntParameter(name("LFO  Amount ").c_str(), 0, 0, 100, "%", 0, ""); break;
  // Only lane 0 starts switched on.
  case kLaneSeqOn: param.DefineBoolParameter(name("Seq. On ").c_str(), lane == 0, "", 0, "", "off", "on"); break;
  }
}

void DefineLaneBlocks(IEditorDelegate& delegate, int lane)
{
  const std::string number = std::to_string(lane + 1);
  auto param = [&delegate, lane](int blockStart) -> IParam& { return *delegate.GetParam(blockStart + lane); };
  auto name = [&number](const char* prefix) { return std::string(prefix) + number; };

  param(kSoloStart).DefineBoolParameter(name("Solo ").c_str(), false, "", 0, "", "off", "on");
  // 65535 is sixteen set bits, the same width ApplyParamToEngine keeps with 0xFFFF.
  param(kStepMaskLowStart).DefineIntParameter(name("Step mask low ").c_str(), 0, 0, 65535, "", 0, "");
  param(kStepMaskHighStart).DefineIntParameter(name("Step mask high ").c_str(), 0, 0, 65535, "", 0, "");
  param(kCustomPatternStart).DefineBoolParameter(name("Custom pattern ").c_str(), false, "", 0, "", "off", "on");
  param(kAccentMaskLowStart).DefineIntParameter(name("Accent mask low ").c_str(), 0, 0, 65535, "", 0, "");
  param(kAccentMaskHighStart).DefineIntParameter(name("Accent mask high ").c_str(), 0, 0, 65535, "", 0, "");
  param(kCustomStoredStart).DefineBoolParameter(name("Custom stored ").c_str(), false, "", 0, "", "off", "on");
  param(kTransposeStart).DefineIntParameter(name("Transpose ").c_str(), 0, -12, 12, "st", 0, "");
  param(kLFOMinStart).DefineIntParameter(name("LFO  Min ").c_str(), 0, 0, 127, "", 0, "");
  param(kLFOMaxStart).DefineIntParameter(name("LFO  Max ").c_str(), 127, 0, 127, "", 0, "");
}

} // namespace

void DefineParameterTable(IEditorDelegate& delegate)
{
  for (int lane = 0; lane < kParamLaneCount; ++lane)
  {
    for (LaneSetting setting : kDefinitionOrder)
      DefineLaneSetting(delegate, lane, setting);
    DefineLaneBlocks(delegate, lane);
  }
  // Both link parameters default to 0, the pair for which AssignLinkGroup looks for a free lane.
  // The maxima 32 and 16 match kLinkGroupCount and kLinkLaneCount.
  delegate.GetParam(kLinkGroup)->DefineIntParameter("Link group", 0, 0, 32, "", 0, "");
  delegate.GetParam(kOutputLane)->DefineIntParameter("Output lane", 0, 0, 16, "", 0, "");
}

} // namespace ostrilon
