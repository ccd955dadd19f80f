#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ostrilon {

// A thread of the host's own (a UI thread or an audio thread) that runs the
// jobs handed to it one after another, in the order they were handed over.
//
// A render hands jobs back and forth between threads thousands of times a
// second, each job a few microseconds long. A hand-off between two threads
// that are awake costs well under a microsecond; waking a sleeping one costs
// tens. So a thread that has just gone idle first watches for a short while
// and only then sleeps, as long as watching is likely to pay: a caller waiting
// for the jobs to be done watches when the last job was shorter than the
// watch; the worker waiting for a job sleeps at once after two waits in a row
// that watching did not cover, and tries watching again every fourth wait.
// Where waits are long, little of a core goes to watching.
class WorkerThread
{
public:
  // Longer than the few blocks a render hands over between two ticks of a UI
  // timer, or one tick, take the plug-in; short enough to waste little where
  // they take longer.
  static constexpr std::chrono::microseconds kDefaultWatchTime{100};

  // watchTime: how long an idle thread watches before it sleeps (0: at once).
  explicit WorkerThread(std::chrono::microseconds watchTime = kDefaultWatchTime);
  // Runs the jobs still queued, then ends the thread.
  ~WorkerThread();

  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  void Post(std::function<void()> job);
  // Runs job on the thread and returns when it is done.
  void Call(const std::function<void()>& job);
  // Returns when every job handed over so far has run.
  void Wait();

private:
  void Loop();
  bool AllDone() const;
  // Watches until ready() holds or the watch time is over; true when it holds.
  template <class Ready>
  bool WatchFor(Ready ready) const;

  const std::chrono::microseconds mWatchTime;

  std::mutex mMutex;
  std::condition_variable mWake;
  std::condition_variable mIdle;
  std::deque<std::function<void()>> mJobs;
  // Jobs handed over and jobs run; both only grow, and change under mMutex so
  // that a thread asleep on a condition misses no change.
  std::atomic<uint64_t> mPosted{0};
  std::atomic<uint64_t> mFinished{0};
  // How long the last job ran, in steady clock nanoseconds.
  std::atomic<int64_t> mLastJobNs{0};
  // Waits for a job in a row that watching did not cover (worker only).
  unsigned mMissedWatches = 0;
  std::atomic<bool> mStopping{false};
  std::thread mThread;
};

} // namespace ostrilon
