#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ostrilon {

// A thread of the host's own (a UI thread or an audio thread) that runs the
// jobs handed to it one after another, in the order they were handed over.
class WorkerThread
{
public:
  WorkerThread();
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

  std::mutex mMutex;
  std::condition_variable mWake;
  std::condition_variable mIdle;
  std::deque<std::function<void()>> mJobs;
  bool mBusy = false;
  bool mStopping = false;
  std::thread mThread;
};

} // namespace ostrilon
