/*
 * Declares a two-level container for automation: IParameterChanges finds or adds a queue for a
 * parameter, and IParamValueQueue holds that parameter's points, each placed by sample offset.
 */
#pragma once

#include "interfaces/vst3/base.h"

// Parameter changes within a block: one queue of (sample offset, normalised
// value) points per changed parameter.

namespace ostrilon::vst3 {

// Lies above kMaxParamId, so it cannot match an identifier within the permitted range.
inline constexpr ParamID kNoParamId = 0xFFFFFFFFu;
inline constexpr ParamID kMaxParamId = 0x7FFFFFFFu;

class IParamValueQueue : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

  virtual ParamID OSTRILON_VST3_CALL getParameterId() = 0;
  virtual int32_t OSTRILON_VST3_CALL getPointCount() = 0;
  virtual tresult OSTRILON_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
  // index is an output: it receives the position of the point in this queue.
  virtual tresult OSTRILON_VST3_CALL addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;

protected:
  ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

  virtual int32_t OSTRILON_VST3_CALL getParameterCount() = 0;
  virtual IParamValueQueue* OSTRILON_VST3_CALL getParameterData(int32_t index) = 0;
  // index is an output too, here the position of the queue in the list.
  virtual IParamValueQueue* OSTRILON_VST3_CALL addParameterData(const ParamID& id, int32_t& index) = 0;

protected:
  ~IParameterChanges() = default;
};

} // namespace ostrilon::vst3
