/*
 * Stores a block's events in a vector whose size is the capacity, while mCount marks how many are
 * valid, so clearing and refilling reuse the slots.
 */
#include "host/hosting/event_list.h"

namespace ostrilon {

using namespace vst3;

tresult EventList::getEvent(int32_t index, Event& e)
{
  if (index < 0 || index >= mCount)
    return kInvalidArgument;
  e = mEvents[static_cast<size_t>(index)];
  return kResultOk;
}

tresult EventList::addEvent(Event& e)
{
  // Grows before the full check below: 0 slots become 16, then 48.
  if (mGrowable && mCount >= static_cast<int32_t>(mEvents.size()))
    mEvents.resize(mEvents.size() * 2 + 16);
  if (mCount >= static_cast<int32_t>(mEvents.size()))
  {
    ++mRefused;
    return kResultFalse;
  }
  mEvents[static_cast<size_t>(mCount++)] = e;
  return kResultOk;
}

void EventList::Clear()
{
  mCount = 0;
  mRefused = 0;
}

} // namespace ostrilon
