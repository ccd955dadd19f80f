/*
 * Collects the parameter changes of one block as a list of queues, each holding the points of one
 * parameter. Both AddChange and addParameterData take a fresh queue from NewQueue; the first
 * mCount entries of mQueues are in use, and those behind them wait to be taken. With limits, the
 * queues and their point storage exist from the constructor on, and a full list or queue refuses
 * more; without limits both grow as needed.
 */
#include "host/parameter_changes.h"

namespace ostrilon {

using namespace vst3;

ParamValueQueue::ParamValueQueue(ParamID id, int32_t pointLimit) : mId(id), mPointLimit(pointLimit)
{
  if (pointLimit > 0)
    mPoints.reserve(static_cast<size_t>(pointLimit));
}

tresult ParamValueQueue::getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value)
{
  if (index < 0 || index >= getPointCount())
    return kInvalidArgument;
  sampleOffset = mPoints[static_cast<size_t>(index)].mOffset;
  value = mPoints[static_cast<size_t>(index)].mValue;
  return kResultOk;
}

tresult ParamValueQueue::addPoint(int32_t sampleOffset, ParamValue value, int32_t& index)
{
  // A refused point leaves index as the caller passed it.
  if (mPointLimit > 0 && getPointCount() >= mPointLimit)
    return kResultFalse;
  mPoints.push_back({sampleOffset, value});
  index = getPointCount() - 1;
  return kResultOk;
}

void ParamValueQueue::Reset(ParamID id)
{
  mId = id;
  mPoints.clear();
}

ParameterChanges::ParameterChanges(int32_t queueLimit, int32_t pointLimit) : mQueueLimit(queueLimit)
{
  for (int32_t i = 0; i < queueLimit; ++i)
    mQueues.emplace_back(new ParamValueQueue(kNoParamId, pointLimit));
}

IParamValueQueue* ParameterChanges::getParameterData(int32_t index)
{
  if (index < 0 || index >= mCount)
    return nullptr;
  return mQueues[static_cast<size_t>(index)].Get();
}

ParamValueQueue* ParameterChanges::NewQueue(ParamID id)
{
  // With a queue limit of 2, the first two calls reset the ready-made queues 0 and 1, and the
  // third returns null.
  if (static_cast<size_t>(mCount) < mQueues.size())
    mQueues[static_cast<size_t>(mCount)]->Reset(id);
  else if (mQueueLimit > 0)
    return nullptr;
  else
    mQueues.emplace_back(new ParamValueQueue(id));
  return mQueues[static_cast<size_t>(mCount++)].Get();
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32_t& index)
{
  for (int32_t i = 0; i < mCount; ++i)
  {
    if (mQueues[static_cast<size_t>(i)]->getParameterId() == id)
    {
      index = i;
      return mQueues[static_cast<size_t>(i)].Get();
    }
  }
  ParamValueQueue* queue = NewQueue(id);
  // A full list gives a null queue and index -1.
  index = queue ? mCount - 1 : -1;
  return queue;
}

void ParameterChanges::AddChange(ParamID id, int32_t offset, double value, bool ownQueue)
{
  int32_t index = 0;
  // A queue of its own skips the search, so one id can then appear in several queues.
  IParamValueQueue* queue = ownQueue ? NewQueue(id) : addParameterData(id, index);
  if (queue)
    queue->addPoint(offset, value, index);
}

void ParameterChanges::Clear()
{
  // Queues a plug-in still holds are its own: only the list's are reused.
  if (mQueueLimit == 0)
    mQueues.clear();
  mCount = 0;
}

} // namespace ostrilon
