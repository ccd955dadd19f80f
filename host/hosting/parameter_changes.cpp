/*
 * Holds a block's automation as a list of queues, each with its points in the order added. Queues
 * are handed out as plain pointers without an added reference, so callers borrow them from the
 * list, and Clear drops the list's hold on them.
 */
#include "host/hosting/parameter_changes.h"

namespace ostrilon {

using namespace vst3;

tresult ParamValueQueue::getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value)
{
  // A bad index leaves both outputs untouched.
  if (index < 0 || index >= getPointCount())
    return kInvalidArgument;
  sampleOffset = mPoints[static_cast<size_t>(index)].mOffset;
  value = mPoints[static_cast<size_t>(index)].mValue;
  return kResultOk;
}

tresult ParamValueQueue::addPoint(int32_t sampleOffset, ParamValue value, int32_t& index)
{
  mPoints.push_back({sampleOffset, value});
  index = getPointCount() - 1;
  return kResultOk;
}

IParamValueQueue* ParameterChanges::getParameterData(int32_t index)
{
  if (index < 0 || index >= getParameterCount())
    return nullptr;
  return mQueues[static_cast<size_t>(index)].Get();
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32_t& index)
{
  // The first queue with the id wins, even if AddChange made several.
  for (size_t i = 0; i < mQueues.size(); ++i)
  {
    if (mQueues[i]->getParameterId() == id)
    {
      index = static_cast<int32_t>(i);
      return mQueues[i].Get();
    }
  }
  mQueues.emplace_back(new ParamValueQueue(id));
  index = getParameterCount() - 1;
  return mQueues.back().Get();
}

void ParameterChanges::AddChange(ParamID id, int32_t offset, double value, bool ownQueue)
{
  int32_t index = 0;
  IParamValueQueue* queue = nullptr;
  if (ownQueue)
  {
    mQueues.emplace_back(new ParamValueQueue(id));
    queue = mQueues.back().Get();
  }
  else
  {
    queue = addParameterData(id, index);
  }
  // The point's index overwrites the queue's; neither is used afterwards.
  queue->addPoint(offset, value, index);
}

void ParameterChanges::Clear()
{
  mQueues.clear();
}

} // namespace ostrilon
