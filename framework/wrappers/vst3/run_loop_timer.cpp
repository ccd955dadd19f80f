/*
 * Lets a host run loop drive an EditorTimer through a separate handler object. Attach finds the
 * run loop and registers the handler, onTimer advances the timer, and Detach cuts the handler off
 * before unregistering it. The handler's mutex orders ticks against that cut, and its reference
 * count lets it outlive the RunLoopTimer.
 */
#include "framework/wrappers/vst3/run_loop_timer.h"

namespace ostrilon {

using namespace vst3;

class RunLoopTimer::Handler final : public ITimerHandler
{
public:
  Handler(EditorTimer* timer, int periodMs) : mTimer(timer), mPeriodMs(periodMs) {}

  tresult OSTRILON_VST3_CALL queryInterface(const TUID _iid, void** obj) override
  {
    if (!obj)
      return kInvalidArgument;
    *obj = nullptr;
    if (!SameUid(_iid, FUnknown::iid) && !SameUid(_iid, ITimerHandler::iid))
      return kNoInterface;
    *obj = static_cast<ITimerHandler*>(this);
    addRef();
    return kResultOk;
  }

  uint32_t OSTRILON_VST3_CALL addRef() override { return mReferences.AddRef(); }

  uint32_t OSTRILON_VST3_CALL release() override
  {
    const uint32_t remaining = mReferences.Release();
    if (remaining == 0)
      delete this;
    return remaining;
  }

  void OSTRILON_VST3_CALL onTimer() override
  {
    try
    {
      // The lock is held throughout Advance, so Disconnect waits for a running tick and later
      // ticks find mTimer null.
      std::lock_guard lock(mMutex);
      if (mTimer)
        mTimer->Advance(mPeriodMs);
    }
    catch (...)
    {
      // A tick that fails is a tick lost; the run loop's thread goes on.
    }
  }

  void Disconnect()
  {
    std::lock_guard lock(mMutex);
    mTimer = nullptr;
  }

private:
  ~Handler() = default;

  std::mutex mMutex;
  EditorTimer* mTimer;
  const int mPeriodMs;
  ReferenceCount mReferences;
};

RunLoopTimer::RunLoopTimer(EditorTimer& timer) : mTimer(timer) {}

RunLoopTimer::~RunLoopTimer()
{
  Detach();
}

bool RunLoopTimer::Attach(FUnknown* context)
{
  if (mRunLoop)
    return true;
  Owned<IRunLoop> runLoop = QueryInterface<IRunLoop>(context);
  if (!runLoop)
    return false;
  Owned<Handler> handler(new Handler(&mTimer, mTimer.PeriodMs()));
  // On refusal nothing has been stored: the local handler reference goes, and Attach can be tried
  // again.
  if (runLoop->registerTimer(handler.Get(), static_cast<uint64_t>(mTimer.PeriodMs())) != kResultOk)
    return false;
  mRunLoop = std::move(runLoop);
  mHandler = std::move(handler);
  return true;
}

void RunLoopTimer::Detach()
{
  if (!mRunLoop)
    return;
  // Disconnecting first makes a tick that arrives during unregistration harmless; the handler
  // reference is dropped only after the run loop has been given its pointer.
  mHandler->Disconnect();
  mRunLoop->unregisterTimer(mHandler.Get());
  mHandler.Reset();
  mRunLoop.Reset();
}

} // namespace ostrilon
