#pragma once

#include "host/hosting/headless_host.h"
#include "host/hosting/worker_thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrilon {

// Several plug-in instances in one process, held the way a DAW holds them:
// each instance has its own UI thread (it is created there, its editor timer
// fires there, and it is normally destroyed there) and its own audio thread
// that runs its blocks. Each instance has its own host options, so one process
// can play different hosts at once. Instances are numbered from 0 in the order
// they were added; a removed instance keeps its number.
class MultiInstanceHost
{
public:
  explicit MultiInstanceHost(vst3::IPluginFactory& factory);
  // Removes every instance that is left, each on its UI thread.
  ~MultiInstanceHost();

  MultiInstanceHost(const MultiInstanceHost&) = delete;
  MultiInstanceHost& operator=(const MultiInstanceHost&) = delete;

  // Creates an instance on a new UI thread. Its number, or -1 with the reason in error.
  int Add(const HeadlessHost::Options& options, std::string* error = nullptr);
  // Waits for the instance's audio thread, then destroys the instance on its UI thread.
  void Remove(int instance);
  // Destroys the instance on the calling thread while its UI thread goes on
  // with whatever it was given (a host that tears an instance down elsewhere).
  // Only PostUiTime jobs may still be pending: other jobs reach the instance.
  void RemoveHere(int instance);

  int Count() const { return static_cast<int>(mInstances.size()); }
  bool Has(int instance) const;
  HeadlessHost& Host(int instance);

  // Runs job on the instance's UI or audio thread and waits for it.
  void OnUiThread(int instance, const std::function<void(HeadlessHost&)>& job);
  void OnAudioThread(int instance, const std::function<void(HeadlessHost&)>& job);
  // Hands job over without waiting; Wait(instance) waits for both threads.
  void PostUi(int instance, std::function<void(HeadlessHost&)> job);
  void PostAudio(int instance, std::function<void(HeadlessHost&)> job);
  // Lets the instance's UI clock advance elapsedMs on its UI thread, firing its
  // editor timer; the job touches nothing but the thread's timers, so it may
  // still run while the instance is being destroyed elsewhere.
  void PostUiTime(int instance, int elapsedMs);
  void Wait(int instance);

  // Every instance in turn, waited for one by one.
  void AdvanceUiTime(int instance, int elapsedMs);
  // All instances at once, each on its own threads; returns when all are done.
  void AdvanceAllUiTime(int elapsedMs);
  void ProcessAllBlocks(int frames = -1);

  // Plays samples on every instance in blocks of frames samples (the last one
  // shorter), as a DAW renders a song with the UI threads running beside it.
  // The UI clocks follow the song's time, counted from here in whole
  // milliseconds at sampleRate. Each audio thread gets its blocks in batches,
  // and the UI threads are woken only when the first of their timers is due:
  // after the block that reaches its time and before the next block, where a
  // UI clock advanced after every block would have called it too. progress,
  // when given, hears on the calling thread how many samples are done.
  void Play(int64_t samples, int frames, double sampleRate, const std::function<void(int64_t)>& progress = {});

private:
  struct Instance
  {
    std::unique_ptr<WorkerThread> mUi;
    std::unique_ptr<WorkerThread> mAudio;
    std::unique_ptr<HeadlessHost> mHost;
  };

  Instance& At(int instance);
  // Hands every instance's audio thread blocks of at most frames samples
  // until samples have passed; returns at once.
  void PostAllSamples(int64_t samples, int frames);
  // Once every audio thread is done, lets every UI clock advance elapsedMs;
  // returns when all are done.
  void AdvanceAllUiTimeAfterBlocks(int elapsedMs);
  // The milliseconds until the first UI timer of any instance is due, -1 when
  // no instance has one.
  int64_t MsUntilFirstUiTimer();

  vst3::IPluginFactory& mFactory;
  std::vector<Instance> mInstances;
};

} // namespace ostrilon
