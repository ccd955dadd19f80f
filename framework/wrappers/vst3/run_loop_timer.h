#pragma once

#include "framework/core/editor_timer.h"
#include "interfaces/vst3/owned.h"
#include "interfaces/vst3/plug_view.h"

#include <atomic>
#include <mutex>

namespace ostrilon {

// On Linux the UI thread belongs to the host: a plug-in's periodic UI work is
// a timer registered with the host's run loop. A RunLoopTimer drives one
// EditorTimer from such a run loop: Attach registers it at the timer's period,
// and each call the run loop makes advances the timer by that period. Detach
// unregisters it and guarantees that no tick reaches the timer afterwards.
// The handler the run loop holds is its own reference-counted object, so the
// run loop never keeps the plug-in alive.
class RunLoopTimer
{
public:
  explicit RunLoopTimer(EditorTimer& timer);
  ~RunLoopTimer();

  RunLoopTimer(const RunLoopTimer&) = delete;
  RunLoopTimer& operator=(const RunLoopTimer&) = delete;

  // Registers with the run loop that context answers (if any); a timer already
  // attached stays with its run loop. False when there is none or it refused.
  bool Attach(vst3::FUnknown* context);
  void Detach();
  bool IsAttached() const { return static_cast<bool>(mRunLoop); }

private:
  class Handler;

  EditorTimer& mTimer;
  vst3::Owned<vst3::IRunLoop> mRunLoop;
  vst3::Owned<Handler> mHandler;
};

} // namespace ostrilon
