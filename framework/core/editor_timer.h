#pragma once

#include <cstdint>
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
//
// A timer keeps time by what its driver says passed, or, given a clock, by the
// clock: then every call of a driver is only a wake-up at the clock's time,
// and the timer fires once when its next tick is due: a period after the last
// one was due, half a period after the last one fired at the earliest. Drivers
// that call at irregular moments (more often than the period, or late)
// neither make it tick faster nor make it tick several times in a row: a
// period missed is not made up.
class EditorTimer
{
public:
  // Milliseconds of a monotonic clock.
  using Clock = std::function<int64_t()>;
  // The system's monotonic clock.
  static int64_t MonotonicMs();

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
  // Returns the number of ticks fired. A timer with a clock takes it as a
  // wake-up and ignores elapsedMs.
  int Advance(int elapsedMs);

  // From now on the timer keeps time by clock; its next tick is due a period
  // from the clock's present time.
  void UseClock(Clock clock);
  // A wake-up at the clock's time: fires at most once (see above). Fires
  // nothing on a thread other than the one that created the timer, or
  // without a clock. Returns the number of ticks fired.
  int Wake();

  struct State;

private:
  const int mPeriodMs;
  std::shared_ptr<State> mState;
};

} // namespace ostrilon
