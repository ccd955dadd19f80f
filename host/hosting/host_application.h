#pragma once

#include "interfaces/vst3/host_application.h"
#include "interfaces/vst3/plug_view.h"
#include "host/hosting/host_object.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ostrilon {

// The context the host hands to a plug-in's initialize: its name, and the UI
// thread's run loop, on which plug-ins register their timers. The run loop's
// clock moves only when the host advances it; each timer fires once per
// interval that passed, on the thread that advances the clock.
class HostApplication final : public HostObject<vst3::IHostApplication, vst3::IRunLoop>
{
public:
  explicit HostApplication(std::string name) : mName(std::move(name)) {}

  // IHostApplication
  vst3::tresult OSTRILON_VST3_CALL getName(vst3::String128 name) override;
  // The host makes no objects for plug-ins (messages are for plug-ins in two parts).
  vst3::tresult OSTRILON_VST3_CALL createInstance(vst3::TUID cid, vst3::TUID _iid, void** obj) override;

  // IRunLoop
  vst3::tresult OSTRILON_VST3_CALL registerEventHandler(vst3::IEventHandler* handler, int fd) override;
  vst3::tresult OSTRILON_VST3_CALL unregisterEventHandler(vst3::IEventHandler* handler) override;
  vst3::tresult OSTRILON_VST3_CALL registerTimer(vst3::ITimerHandler* handler, uint64_t milliseconds) override;
  vst3::tresult OSTRILON_VST3_CALL unregisterTimer(vst3::ITimerHandler* handler) override;

  // Advances the run loop's clock; returns how many timer calls were made.
  // An unregister from another thread waits for a call in progress.
  int AdvanceTime(int elapsedMs);
  int TimerCount() const;
  // How far the clock must advance before the next timer call is due; -1
  // while no timer is registered.
  int64_t MsUntilNextTimer() const;

private:
  ~HostApplication() override;

  struct Timer
  {
    Owned<vst3::ITimerHandler> mHandler;
    uint64_t mInterval;
    uint64_t mElapsed;
  };

  std::string mName;
  mutable std::recursive_mutex mTimersMutex;
  std::vector<Timer> mTimers;
};

} // namespace ostrilon
