/*
 * Passes jobs through one mutex-guarded queue to a single thread: Post wakes Loop, and Loop wakes
 * Wait once the queue is empty and no job is running.
 */
#include "host/worker_thread.h"

#include <utility>

namespace ostrilon {

WorkerThread::WorkerThread()
  : mThread([this] { Loop(); })
{
}

WorkerThread::~WorkerThread()
{
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mWake.notify_one();
  mThread.join();
}

void WorkerThread::Post(std::function<void()> job)
{
  {
    std::lock_guard lock(mMutex);
    mJobs.push_back(std::move(job));
  }
  mWake.notify_one();
}

void WorkerThread::Call(const std::function<void()>& job)
{
  // A job that uses Call would otherwise wait for mBusy to clear, which happens only after that
  // same job returns.
  if (std::this_thread::get_id() == mThread.get_id())
  {
    job();
    return;
  }
  Post(job);
  Wait();
}

void WorkerThread::Wait()
{
  std::unique_lock lock(mMutex);
  mIdle.wait(lock, [this] { return mJobs.empty() && !mBusy; });
}

void WorkerThread::Loop()
{
  std::unique_lock lock(mMutex);
  for (;;)
  {
    mWake.wait(lock, [this] { return !mJobs.empty() || mStopping; });
    if (mJobs.empty())
      return;
    std::function<void()> job = std::move(mJobs.front());
    mJobs.pop_front();
    mBusy = true;
    // The mutex is free while a job runs, so the job itself can Post.
    lock.unlock();
    job();
    lock.lock();
    mBusy = false;
    if (mJobs.empty())
      mIdle.notify_all();
  }
}

} // namespace ostrilon
