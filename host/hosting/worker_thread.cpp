#include "host/hosting/worker_thread.h"

#include <utility>

namespace ostrilon {

namespace {

// Tells the core that this thread is waiting on memory another core writes.
inline void PauseWhileWatching()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

int64_t NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
    .count();
}

} // namespace

template <class Ready>
bool WorkerThread::WatchFor(Ready ready) const
{
  // The thread keeps its core while it watches: one that gave it away would
  // queue behind whatever else the machine runs and notice the hand-off late,
  // where a sleeper that is woken runs at once.
  const auto deadline = std::chrono::steady_clock::now() + mWatchTime;
  for (unsigned look = 0;; ++look)
  {
    if (ready())
      return true;
    if (look % 64 == 0 && std::chrono::steady_clock::now() >= deadline)
      return false;
    PauseWhileWatching();
  }
}

WorkerThread::WorkerThread(std::chrono::microseconds watchTime)
  : mWatchTime(watchTime)
  , mThread([this] { Loop(); })
{
}

WorkerThread::~WorkerThread()
{
  {
    std::lock_guard lock(mMutex);
    mStopping.store(true);
  }
  mWake.notify_one();
  mThread.join();
}

void WorkerThread::Post(std::function<void()> job)
{
  {
    std::lock_guard lock(mMutex);
    mJobs.push_back(std::move(job));
    mPosted.fetch_add(1);
  }
  mWake.notify_one();
}

void WorkerThread::Call(const std::function<void()>& job)
{
  if (std::this_thread::get_id() == mThread.get_id())
  {
    job();
    return;
  }
  Post(job);
  Wait();
}

bool WorkerThread::AllDone() const
{
  // Both counts only grow and finished never passes posted: equal counts read
  // in this order mean that everything handed over when finished was read had run.
  const uint64_t finished = mFinished.load();
  return finished == mPosted.load();
}

void WorkerThread::Wait()
{
  const bool shortJobs = mLastJobNs.load() < std::chrono::nanoseconds(mWatchTime).count();
  if (shortJobs && WatchFor([this] { return AllDone(); }))
    return;
  std::unique_lock lock(mMutex);
  mIdle.wait(lock, [this] { return AllDone(); });
}

void WorkerThread::Loop()
{
  uint64_t taken = 0;
  for (;;)
  {
    const auto ready = [this, taken] { return mPosted.load() != taken || mStopping.load(); };
    if (!ready())
    {
      const bool watch = mMissedWatches < 2 || mMissedWatches % 4 == 0;
      mMissedWatches = watch && WatchFor(ready) ? 0 : mMissedWatches + 1;
    }
    std::function<void()> job;
    {
      std::unique_lock lock(mMutex);
      mWake.wait(lock, [this] { return !mJobs.empty() || mStopping.load(); });
      if (mJobs.empty())
        return;
      job = std::move(mJobs.front());
      mJobs.pop_front();
    }
    ++taken;
    const int64_t startNs = NowNs();
    job();
    job = nullptr; // what the job holds goes before the job counts as done
    mLastJobNs.store(NowNs() - startNs);
    {
      std::lock_guard lock(mMutex);
      mFinished.fetch_add(1);
    }
    mIdle.notify_all();
  }
}

} // namespace ostrilon
