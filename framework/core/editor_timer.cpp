#include "framework/core/editor_timer.h"

#include <algorithm>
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
  if (!mState->mRetired)
    mState->mRunning = true;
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

int AdvanceTimer(EditorTimer::State& state, int elapsedMs)
{
  std::lock_guard fire(state.mFireMutex);
  if (!state.mRunning)
    return 0;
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
