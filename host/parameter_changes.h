#pragma once

#include "framework/vst3/parameter_changes.h"
#include "host/host_object.h"

#include <vector>

namespace ostrilon {

// One parameter's automation points within a block, in the order they were added.
class ParamValueQueue final : public HostObject<vst3::IParamValueQueue>
{
public:
  // With a point limit the room is made up front and a point beyond it is refused.
  explicit ParamValueQueue(vst3::ParamID id, int32_t pointLimit = 0);

  vst3::ParamID OSTRILON_VST3_CALL getParameterId() override { return mId; }
  int32_t OSTRILON_VST3_CALL getPointCount() override { return static_cast<int32_t>(mPoints.size()); }
  vst3::tresult OSTRILON_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset, vst3::ParamValue& value) override;
  vst3::tresult OSTRILON_VST3_CALL addPoint(int32_t sampleOffset, vst3::ParamValue value, int32_t& index) override;

  // Empty again, for id.
  void Reset(vst3::ParamID id);

private:
  ~ParamValueQueue() override = default;

  struct Point
  {
    int32_t mOffset;
    double mValue;
  };

  vst3::ParamID mId;
  int32_t mPointLimit;
  std::vector<Point> mPoints;
};

// The parameter changes of one block: a queue per changed parameter.
class ParameterChanges final : public HostObject<vst3::IParameterChanges>
{
public:
  ParameterChanges() = default;
  // Room for queueLimit parameters of pointLimit points each, made up front, as
  // a host makes the list a plug-in fills on its audio thread: adding within it
  // never allocates, and beyond it nothing is added.
  ParameterChanges(int32_t queueLimit, int32_t pointLimit);

  int32_t OSTRILON_VST3_CALL getParameterCount() override { return mCount; }
  vst3::IParamValueQueue* OSTRILON_VST3_CALL getParameterData(int32_t index) override;
  // The queue of id, added when there is none yet.
  vst3::IParamValueQueue* OSTRILON_VST3_CALL addParameterData(const vst3::ParamID& id, int32_t& index) override;

  // One point for id at offset (a queue of its own when asked, as a host that
  // sends each change separately does).
  void AddChange(vst3::ParamID id, int32_t offset, double value, bool ownQueue = false);
  void Clear();
  bool Empty() const { return mCount == 0; }

private:
  ~ParameterChanges() override = default;

  ParamValueQueue* NewQueue(vst3::ParamID id);

  int32_t mQueueLimit = 0;
  int32_t mCount = 0;
  std::vector<Owned<ParamValueQueue>> mQueues;
};

} // namespace ostrilon
