#pragma once

namespace ostrilon {

// Why a parameter changed; travels with every change through the parameter-change entry.
enum ParamChangeSource : int
{
  ParamSourceReset = 0,
  ParamSourceHost = 1,
  ParamSourcePresetRecall = 2,
  ParamSourceEditor = 3,
};

} // namespace ostrilon
