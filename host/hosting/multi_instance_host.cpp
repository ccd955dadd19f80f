/*
 * Runs each plug-in instance on a UI and an audio worker thread by handing them jobs from the
 * calling thread. At() is the gate to an instance, and posted audio jobs carry a raw host pointer,
 * so they have to finish before the host is destroyed. Calls that cover all instances post to each
 * first and wait afterwards, which lets the work overlap. Play builds on these: it posts a batch
 * of blocks, waits, and moves the UI clocks when a timer falls due.
 */
#include "host/hosting/multi_instance_host.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ostrilon {

MultiInstanceHost::MultiInstanceHost(vst3::IPluginFactory& factory)
  : mFactory(factory)
{
}

MultiInstanceHost::~MultiInstanceHost()
{
  // Remove empties a slot without erasing it, so Count() holds still while this loop runs.
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (Has(instance))
      Remove(instance);
  }
}

int MultiInstanceHost::Add(const HeadlessHost::Options& options, std::string* error)
{
  Instance instance;
  instance.mUi = std::make_unique<WorkerThread>();
  instance.mAudio = std::make_unique<WorkerThread>();
  std::string reason;
  instance.mUi->Call([&] { instance.mHost = HeadlessHost::Create(mFactory, options, &reason); });
  if (!instance.mHost)
  {
    if (error)
      *error = reason;
    return -1;
  }
  mInstances.push_back(std::move(instance));
  return Count() - 1;
}

bool MultiInstanceHost::Has(int instance) const
{
  return instance >= 0 && instance < Count() && mInstances[static_cast<size_t>(instance)].mHost != nullptr;
}

MultiInstanceHost::Instance& MultiInstanceHost::At(int instance)
{
  // Out-of-range and removed numbers both throw. The reference returned is good only until the
  // next Add, which may reallocate mInstances.
  if (!Has(instance))
    throw std::out_of_range("no instance " + std::to_string(instance));
  return mInstances[static_cast<size_t>(instance)];
}

HeadlessHost& MultiInstanceHost::Host(int instance)
{
  return *At(instance).mHost;
}

void MultiInstanceHost::Remove(int instance)
{
  Instance& held = At(instance);
  // Queued audio jobs still point at the host, so they finish before it is destroyed. The emptied
  // slot stays in mInstances, which keeps the other numbers valid.
  held.mAudio->Wait();
  held.mUi->Call([&held] { held.mHost.reset(); });
  held.mAudio.reset();
  held.mUi.reset();
}

void MultiInstanceHost::RemoveHere(int instance)
{
  Instance& held = At(instance);
  // Only the audio queue is drained here; the UI queue may still be running when the host goes.
  held.mAudio->Wait();
  held.mHost.reset();
  held.mAudio.reset();
  held.mUi.reset(); // runs what the UI thread still has, then ends it
}

void MultiInstanceHost::OnUiThread(int instance, const std::function<void(HeadlessHost&)>& job)
{
  Instance& held = At(instance);
  held.mUi->Call([&held, &job] { job(*held.mHost); });
}

void MultiInstanceHost::OnAudioThread(int instance, const std::function<void(HeadlessHost&)>& job)
{
  Instance& held = At(instance);
  held.mAudio->Call([&held, &job] { job(*held.mHost); });
}

void MultiInstanceHost::PostUi(int instance, std::function<void(HeadlessHost&)> job)
{
  Instance& held = At(instance);
  // The job keeps the host's address rather than held: Add may move the Instance, but the host
  // stays where it is on the heap.
  HeadlessHost* host = held.mHost.get();
  held.mUi->Post([host, job = std::move(job)] { job(*host); });
}

void MultiInstanceHost::PostAudio(int instance, std::function<void(HeadlessHost&)> job)
{
  Instance& held = At(instance);
  HeadlessHost* host = held.mHost.get();
  held.mAudio->Post([host, job = std::move(job)] { job(*host); });
}

void MultiInstanceHost::PostUiTime(int instance, int elapsedMs)
{
  // The job holds its own reference to the instance's run loop, which outlives
  // an instance destroyed meanwhile; the plug-in's timer leaves the run loop
  // before the plug-in goes.
  Owned<HostApplication> runLoop = Owned<HostApplication>::Share(&At(instance).mHost->Context());
  At(instance).mUi->Post([runLoop, elapsedMs] { runLoop->AdvanceTime(elapsedMs); });
}

void MultiInstanceHost::Wait(int instance)
{
  Instance& held = At(instance);
  held.mAudio->Wait();
  held.mUi->Wait();
}

void MultiInstanceHost::AdvanceUiTime(int instance, int elapsedMs)
{
  PostUiTime(instance, elapsedMs);
  At(instance).mUi->Wait();
}

void MultiInstanceHost::AdvanceAllUiTime(int elapsedMs)
{
  // Posting to all before waiting for any lets the instances run side by side; one loop doing both
  // would run them in turn.
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (Has(instance))
      PostUiTime(instance, elapsedMs);
  }
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (Has(instance))
      At(instance).mUi->Wait();
  }
}

void MultiInstanceHost::ProcessAllBlocks(int frames)
{
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (Has(instance))
      PostAudio(instance, [frames](HeadlessHost& host) { host.ProcessBlock(frames); });
  }
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (Has(instance))
      At(instance).mAudio->Wait();
  }
}

void MultiInstanceHost::PostAllSamples(int64_t samples, int frames)
{
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (!Has(instance))
      continue;
    PostAudio(instance, [samples, frames](HeadlessHost& host) {
      // 1200 samples in blocks of 512 run as 512, 512 and 176. frames must be above zero, or left
      // never falls.
      for (int64_t left = samples; left > 0; left -= frames)
        host.ProcessBlock(static_cast<int>(std::min<int64_t>(left, frames)));
    });
  }
}

void MultiInstanceHost::AdvanceAllUiTimeAfterBlocks(int elapsedMs)
{
  // Every UI thread gets the full list, so no clock advances until all instances' blocks are done,
  // not just its own.
  std::vector<WorkerThread*> audioThreads;
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (Has(instance))
      audioThreads.push_back(At(instance).mAudio.get());
  }
  // Each UI thread waits for the blocks itself: they reach it without a
  // detour through this thread. No instance goes while this thread waits here.
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (!Has(instance))
      continue;
    HostApplication* runLoop = &Host(instance).Context();
    At(instance).mUi->Post([audioThreads, runLoop, elapsedMs] {
      for (WorkerThread* audio : audioThreads)
        audio->Wait();
      runLoop->AdvanceTime(elapsedMs);
    });
  }
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (Has(instance))
      At(instance).mUi->Wait();
  }
}

int64_t MultiInstanceHost::MsUntilFirstUiTimer()
{
  // The UI threads are idle here: their run loops change only while they run.
  int64_t first = -1;
  for (int instance = 0; instance < Count(); ++instance)
  {
    if (!Has(instance))
      continue;
    const int64_t due = Host(instance).Context().MsUntilNextTimer();
    // A -1 means no timer and is passed over: -1, 30 and 12 give 12.
    if (due >= 0 && (first < 0 || due < first))
      first = due;
  }
  return first;
}

void MultiInstanceHost::Play(int64_t samples, int frames, double sampleRate,
                             const std::function<void(int64_t)>& progress)
{
  // With zero or fewer frames the block loops below would never advance.
  frames = std::max(frames, 1);
  // Times come from the running total, so rounding down does not add up: at 48000 Hz three blocks
  // of 512 are 32 ms, not 3 times 10.
  const auto songMs = [sampleRate](int64_t done) {
    return static_cast<int64_t>(static_cast<double>(done) * 1000.0 / sampleRate);
  };
  const auto clampMs = [](int64_t elapsedMs) {
    return static_cast<int>(std::min<int64_t>(elapsedMs, std::numeric_limits<int>::max()));
  };
  int64_t done = 0;
  int64_t uiMs = 0;
  while (done < samples)
  {
    // A clock that has not moved calls no timer, however soon one is due.
    const int64_t due = MsUntilFirstUiTimer();
    const int64_t wake = due < 0 ? -1 : std::max<int64_t>(due, 1);
    // Whole blocks up to the one that reaches the timer's time, or to the end.
    int64_t end = done;
    // With 512 frames at 48000 Hz, uiMs at 0 and wake at 30, end stops at 1536: 1024 samples are
    // 21 ms, 1536 are 32.
    do
      end += std::min<int64_t>(frames, samples - end);
    while (end < samples && (wake < 0 || songMs(end) - uiMs < wake));
    PostAllSamples(end - done, frames);
    done = end;
    if (wake >= 0 && songMs(done) - uiMs >= wake)
    {
      AdvanceAllUiTimeAfterBlocks(clampMs(songMs(done) - uiMs));
      uiMs = songMs(done);
    }
    else
    {
      // Reached only in the last pass, when the song ends before a timer is due or there is none;
      // the blocks must still finish before progress hears of them.
      for (int instance = 0; instance < Count(); ++instance)
      {
        if (Has(instance))
          At(instance).mAudio->Wait();
      }
    }
    if (progress)
      progress(done);
  }
  // The UI clocks end where the song does.
  if (songMs(done) > uiMs)
    AdvanceAllUiTime(clampMs(songMs(done) - uiMs));
}

} // namespace ostrilon
