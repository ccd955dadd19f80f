#pragma once

#include <functional>
#include <memory>

namespace ostrilon {

// A periodic timer on the thread that created it, standing in for the
// platform's UI-thread timer. The thread's own event loop (the host, here)
// advances time with RunDueTimers; only timers created on the calling thread fire.
//
// A timer is created stopped. Its owner starts it once the owner is fully
// built and stops it before the owner's teardown begins, so a tick never reaches
// a half-built or half-destroyed object. Stop waits for a tick that is running
// on another thread; a tick that stops its own timer finishes normally.
class EditorTimer
{
public:
  EditorTimer(int periodMs, std::function<void()> tick);
  ~EditorTimer();

  EditorTimer(const EditorTimer&) = delete;
  EditorTimer& operator=(const EditorTimer&) = delete;

  void Start();
  void Stop();
  bool IsRunning() const;
  int PeriodMs() const { return mPeriodMs; }

  // Advances the clock of every timer created on the calling thread by elapsedMs
  // and fires each running timer once per period that elapsed. Returns the
  // number of ticks fired.
  static int RunDueTimers(int elapsedMs);
  // Advances this timer's clock by elapsedMs, whatever thread calls: the
  // platform's timer (on Linux the host's run loop) calls it on its UI thread.
  // Returns the number of ticks fired.
  int Advance(int elapsedMs);

  struct State;

private:
  const int mPeriodMs;
  std::shared_ptr<State> mState;
};

} // namespace ostrilon
