#pragma once

#include "interfaces/vst3/parameter_changes.h"
#include "host/hosting/host_object.h"

#include <vector>

namespace ostrilon {

// One parameter's automation points within a block, in the order they were added.
class ParamValueQueue final : public HostObject<vst3::IParamValueQueue>
{
public:
  explicit ParamValueQueue(vst3::ParamID id) : mId(id) {}

  vst3::ParamID OSTRILON_VST3_CALL getParameterId() override { return mId; }
  int32_t OSTRILON_VST3_CALL getPointCount() override { return static_cast<int32_t>(mPoints.size()); }
  vst3::tresult OSTRILON_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset, vst3::ParamValue& value) override;
  vst3::tresult OSTRILON_VST3_CALL addPoint(int32_t sampleOffset, vst3::ParamValue value, int32_t& index) override;

private:
  ~ParamValueQueue() override = default;

  struct Point
  {
    int32_t mOffset;
    double mValue;
  };

  vst3::ParamID mId;
  std::vector<Point> mPoints;
};

// The parameter changes of one block: a queue per changed parameter.
class ParameterChanges final : public HostObject<vst3::IParameterChanges>
{
public:
  ParameterChanges() = default;

  int32_t OSTRILON_VST3_CALL getParameterCount() override { return static_cast<int32_t>(mQueues.size()); }
  vst3::IParamValueQueue* OSTRILON_VST3_CALL getParameterData(int32_t index) override;
  // The queue of id, added when there is none yet.
  vst3::IParamValueQueue* OSTRILON_VST3_CALL addParameterData(const vst3::ParamID& id, int32_t& index) override;

  // One point for id at offset (a queue of its own when asked, as a host that
  // sends each change separately does).
  void AddChange(vst3::ParamID id, int32_t offset, double value, bool ownQueue = false);
  void Clear();
  bool Empty() const { return mQueues.empty(); }

private:
  ~ParameterChanges() override = default;

  std::vector<Owned<ParamValueQueue>> mQueues;
};

} // namespace ostrilon
