#include "host/hosting/host_application.h"

#include "framework/wrappers/vst3/utf16_text.h"

#include <algorithm>

namespace ostrilon {

using namespace vst3;

HostApplication::~HostApplication() = default;

tresult HostApplication::getName(String128 name)
{
  if (!name)
    return kInvalidArgument;
  Utf8ToUtf16(mName, name, 128);
  return kResultOk;
}

tresult HostApplication::createInstance(TUID cid, TUID _iid, void** obj)
{
  (void)cid;
  (void)_iid;
  if (obj)
    *obj = nullptr;
  return kNotImplemented;
}

tresult HostApplication::registerEventHandler(IEventHandler* handler, int fd)
{
  (void)handler;
  (void)fd;
  return kNotImplemented;
}

tresult HostApplication::unregisterEventHandler(IEventHandler* handler)
{
  (void)handler;
  return kNotImplemented;
}

tresult HostApplication::registerTimer(ITimerHandler* handler, uint64_t milliseconds)
{
  if (!handler || milliseconds == 0)
    return kInvalidArgument;
  std::lock_guard lock(mTimersMutex);
  mTimers.push_back({Owned<ITimerHandler>::Share(handler), milliseconds, 0});
  return kResultOk;
}

tresult HostApplication::unregisterTimer(ITimerHandler* handler)
{
  std::lock_guard lock(mTimersMutex);
  const auto found = std::find_if(mTimers.begin(), mTimers.end(), [handler](const Timer& t) { return t.mHandler.Get() == handler; });
  if (found == mTimers.end())
    return kInvalidArgument;
  // The handler goes after the list is consistent again: its release may run anything.
  Owned<ITimerHandler> removed = std::move(found->mHandler);
  mTimers.erase(found);
  return kResultOk;
}

int HostApplication::AdvanceTime(int elapsedMs)
{
  std::lock_guard lock(mTimersMutex);
  int calls = 0;
  // A handler may unregister itself (or another) while it is called: go by
  // index and look again after every call.
  for (size_t i = 0; i < mTimers.size(); ++i)
  {
    mTimers[i].mElapsed += static_cast<uint64_t>(std::max(elapsedMs, 0));
    while (i < mTimers.size() && mTimers[i].mElapsed >= mTimers[i].mInterval)
    {
      mTimers[i].mElapsed -= mTimers[i].mInterval;
      // Held for the call: the handler may unregister itself from inside it.
      const Owned<ITimerHandler> handler = mTimers[i].mHandler;
      handler->onTimer();
      ++calls;
    }
  }
  return calls;
}

int64_t HostApplication::MsUntilNextTimer() const
{
  std::lock_guard lock(mTimersMutex);
  int64_t next = -1;
  for (const Timer& timer : mTimers)
  {
    // A timer that has fallen behind is due at once.
    const uint64_t left = timer.mElapsed >= timer.mInterval ? 0 : timer.mInterval - timer.mElapsed;
    const int64_t due = static_cast<int64_t>(std::min<uint64_t>(left, INT64_MAX));
    if (next < 0 || due < next)
      next = due;
  }
  return next;
}

int HostApplication::TimerCount() const
{
  std::lock_guard lock(mTimersMutex);
  return static_cast<int>(mTimers.size());
}

} // namespace ostrilon
