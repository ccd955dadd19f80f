#include "host/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace ostrilon {
namespace {

// Both ways a thread waits: sleeping at once, and watching first.
const std::chrono::microseconds kWatchTimes[] = {std::chrono::microseconds{0}, WorkerThread::kDefaultWatchTime};

// The counters below are plain on purpose: only the worker touches them, and
// the caller reads them after Wait, so any hand-off that does not order the two
// is a data race that the thread sanitizer reports.
TEST(WorkerThread, JobsFromManyThreadsRunInTheirOrderAndWaitSeesThemAll)
{
  for (const auto watch : kWatchTimes)
  {
    SCOPED_TRACE(watch.count());
    constexpr int kPosters = 4;
    constexpr int kJobs = 500;
    WorkerThread worker(watch);
    std::vector<int> last(kPosters, -1);
    int run = 0;
    bool outOfOrder = false;
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster)
    {
      posters.emplace_back([&, poster] {
        for (int job = 0; job < kJobs; ++job)
        {
          worker.Post([&, poster, job] {
            outOfOrder = outOfOrder || last[static_cast<size_t>(poster)] != job - 1;
            last[static_cast<size_t>(poster)] = job;
            ++run;
          });
        }
      });
    }
    for (std::thread& poster : posters)
      poster.join();
    worker.Wait();
    EXPECT_EQ(run, kPosters * kJobs);
    EXPECT_FALSE(outOfOrder);

    // A job that hands over another: Wait returns when both have run.
    int followUps = 0;
    worker.Post([&] { worker.Post([&] { ++followUps; }); });
    worker.Wait();
    EXPECT_EQ(followUps, 1);

    // Call from the worker itself runs at once instead of waiting for itself.
    int inner = 0;
    worker.Call([&] { worker.Call([&] { ++inner; }); });
    EXPECT_EQ(inner, 1);
  }
}

// Round trips one at a time: the worker has gone back to waiting (watching,
// or asleep when it does not watch) whenever the next job comes; a wake-up
// lost on the way hangs the test.
TEST(WorkerThread, EveryHandOffReachesAWaitingWorker)
{
  for (const auto watch : kWatchTimes)
  {
    SCOPED_TRACE(watch.count());
    WorkerThread worker(watch);
    int run = 0;
    for (int round = 0; round < 2000; ++round)
      worker.Call([&] { ++run; });
    EXPECT_EQ(run, 2000);
  }
}

TEST(WorkerThread, RunsEveryQueuedJobBeforeItEnds)
{
  for (const auto watch : kWatchTimes)
  {
    SCOPED_TRACE(watch.count());
    int run = 0;
    {
      WorkerThread worker(watch);
      worker.Post([] { std::this_thread::yield(); });
      for (int job = 0; job < 100; ++job)
        worker.Post([&run] { ++run; });
    }
    EXPECT_EQ(run, 100);
  }
}

// What a job captured (a plug-in's reference, say) is gone once Wait returns.
// The capture lingers on its way out, so a worker that let it go only after
// counting the job as done would be seen still holding it.
TEST(WorkerThread, WhatAJobCapturedIsReleasedBeforeWaitReturns)
{
  struct Lingering
  {
    explicit Lingering(std::atomic<bool>* released) : mReleased(released) {}
    Lingering(const Lingering&) = delete;
    Lingering& operator=(const Lingering&) = delete;
    std::atomic<bool>* mReleased;
    ~Lingering()
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      mReleased->store(true);
    }
  };
  for (const auto watch : kWatchTimes)
  {
    SCOPED_TRACE(watch.count());
    std::atomic<bool> released{false};
    WorkerThread worker(watch);
    {
      auto capture = std::make_shared<Lingering>(&released);
      worker.Post([capture] { (void)capture; });
    }
    worker.Wait();
    EXPECT_TRUE(released.load());
  }
}

} // namespace
} // namespace ostrilon
