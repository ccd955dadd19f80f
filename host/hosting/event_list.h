#pragma once

#include "interfaces/vst3/events.h"
#include "host/hosting/host_object.h"

#include <vector>

namespace ostrilon {

// A host's list of events for one block. The list a plug-in writes into has a
// fixed capacity: a full list refuses more (and counts what it refused). The
// list the host fills for the plug-in grows as the host adds to it.
class EventList final : public HostObject<vst3::IEventList>
{
public:
  explicit EventList(int32_t capacity, bool growable = false)
    : mEvents(static_cast<size_t>(capacity > 0 ? capacity : 0)), mGrowable(growable)
  {
  }

  int32_t OSTRILON_VST3_CALL getEventCount() override { return mCount; }
  vst3::tresult OSTRILON_VST3_CALL getEvent(int32_t index, vst3::Event& e) override;
  vst3::tresult OSTRILON_VST3_CALL addEvent(vst3::Event& e) override;

  void Clear();
  int32_t RefusedCount() const { return mRefused; }
  const vst3::Event& At(int32_t index) const { return mEvents[static_cast<size_t>(index)]; }

private:
  ~EventList() override = default;

  std::vector<vst3::Event> mEvents;
  int32_t mCount = 0;
  int32_t mRefused = 0;
  bool mGrowable;
};

} // namespace ostrilon
