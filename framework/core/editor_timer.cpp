#include "framework/core/editor_timer.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrilon {

struct EditorTimer::State
{
  std::recursive_mutex mFireMutex;
  bool mRunning = false;
  bool mRetired = false;
  int mPeriodMs = 50;
  int mElapsedMs = 0;
  // Clocked: the clock, and its time at which the next tick is due.
  EditorTimer::Clock mClock;
  int64_t mDueMs = 0;
  std::function<void()> mTick;
  std::thread::id mThread;
};

namespace {

struct TimerRegistry
{
  std::mutex mMutex;
  std::vector<std::shared_ptr<EditorTimer::State>> mTimers;
};

TimerRegistry& Registry()
{
  static TimerRegistry registry;
  return registry;
}

} // namespace

int64_t EditorTimer::MonotonicMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
    .count();
}

EditorTimer::EditorTimer(int periodMs, std::function<void()> tick)
  : mPeriodMs(std::max(periodMs, 1))
  , mState(std::make_shared<State>())
{
  mState->mPeriodMs = mPeriodMs;
  mState->mTick = std::move(tick);
  mState->mThread = std::this_thread::get_id();
  TimerRegistry& registry = Registry();
  std::lock_guard lock(registry.mMutex);
  registry.mTimers.push_back(mState);
}

EditorTimer::~EditorTimer()
{
  {
    std::lock_guard fire(mState->mFireMutex);
    mState->mRunning = false;
    mState->mRetired = true;
  }
  TimerRegistry& registry = Registry();
  std::lock_guard lock(registry.mMutex);
  std::erase(registry.mTimers, mState);
}

void EditorTimer::Start()
{
  std::lock_guard fire(mState->mFireMutex);
  if (mState->mRetired || mState->mRunning)
    return;
  mState->mRunning = true;
  if (mState->mClock)
    mState->mDueMs = mState->mClock() + mState->mPeriodMs;
}

void EditorTimer::UseClock(Clock clock)
{
  std::lock_guard fire(mState->mFireMutex);
  mState->mClock = std::move(clock);
  if (mState->mClock)
    mState->mDueMs = mState->mClock() + mState->mPeriodMs;
}

void EditorTimer::Stop()
{
  std::lock_guard fire(mState->mFireMutex);
  mState->mRunning = false;
}

bool EditorTimer::IsRunning() const
{
  std::lock_guard fire(mState->mFireMutex);
  return mState->mRunning;
}

namespace {

// A clocked timer's wake-up; the fire mutex is held.
int WakeTimer(EditorTimer::State& state)
{
  const int64_t now = state.mClock();
  if (now < state.mDueMs)
    return 0;
  // The ticks keep the period's rhythm: a tick a little late does not delay
  // the next one, but the next comes half a period later at the earliest.
  // Late by a period or more, the periods missed are not made up: the next
  // tick is a period from now.
  state.mDueMs += state.mPeriodMs;
  if (state.mDueMs <= now)
    state.mDueMs = now + state.mPeriodMs;
  else
    state.mDueMs = std::max(state.mDueMs, now + state.mPeriodMs / 2);
  state.mTick();
  return 1;
}

int AdvanceTimer(EditorTimer::State& state, int elapsedMs)
{
  std::lock_guard fire(state.mFireMutex);
  if (!state.mRunning)
    return 0;
  if (state.mClock)
    return WakeTimer(state);
  int fired = 0;
  state.mElapsedMs += std::max(elapsedMs, 0);
  while (state.mRunning && state.mElapsedMs >= state.mPeriodMs)
  {
    state.mElapsedMs -= state.mPeriodMs;
    state.mTick();
    ++fired;
  }
  return fired;
}

} // namespace

int EditorTimer::Advance(int elapsedMs)
{
  return AdvanceTimer(*mState, elapsedMs);
}

int EditorTimer::Wake()
{
  if (std::this_thread::get_id() != mState->mThread)
    return 0;
  std::lock_guard fire(mState->mFireMutex);
  return mState->mRunning && mState->mClock ? WakeTimer(*mState) : 0;
}

int EditorTimer::RunDueTimers(int elapsedMs)
{
  std::vector<std::shared_ptr<State>> mine;
  {
    TimerRegistry& registry = Registry();
    std::lock_guard lock(registry.mMutex);
    for (const auto& state : registry.mTimers)
    {
      if (state->mThread == std::this_thread::get_id())
        mine.push_back(state);
    }
  }
  int fired = 0;
  for (const auto& state : mine)
    fired += AdvanceTimer(*state, elapsedMs);
  return fired;
}

} // namespace ostrilon
