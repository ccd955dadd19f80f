/*
 * Runs several plug-in instances side by side, each with its own UI thread and audio thread. A
 * host is created on its UI thread, and work reaches it as jobs that are either posted or called
 * and waited for. Removal empties an instance's slot but keeps it in mInstances, so the other
 * indices stay valid; loops over the instances therefore ask Has first.
 */
#include "host/multi_instance_host.h"

#include "framework/editor_timer.h"

#include <stdexcept>
#include <utility>

namespace ostrilon {

MultiInstanceHost::MultiInstanceHost(vst3::IPluginFactory& factory)
  : mFactory(factory)
{
}

MultiInstanceHost::~MultiInstanceHost()
{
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
  // Call returns only after the job has run, so capturing these locals by reference is sound.
  instance.mUi->Call([&] { instance.mHost = HeadlessHost::Create(mFactory, options, &reason); });
  if (!instance.mHost)
  {
    if (error)
      *error = reason;
    // The local instance goes out of scope here, which ends both of its threads.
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
  // Posted audio jobs hold a plain pointer to the host, so they must finish before it is
  // destroyed.
  held.mAudio->Wait();
  // Jobs run in order, so UI jobs posted earlier still find the host alive.
  held.mUi->Call([&held] { held.mHost.reset(); });
  held.mAudio.reset();
  held.mUi.reset();
}

void MultiInstanceHost::RemoveHere(int instance)
{
  Instance& held = At(instance);
  held.mAudio->Wait();
  // Unlike in Remove, the host is destroyed on the calling thread.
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
  HeadlessHost* host = held.mHost.get();
  // The job takes the host's address rather than a reference to the slot, and owns its callable,
  // because it may run after this method has returned.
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
  // Audio first: UI jobs that audio jobs post meanwhile are then covered by the second wait.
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
  // Posting to every instance before waiting for one lets their UI threads work at the same time.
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
  // Blocks are rendered in parallel too; the second loop returns once the slowest instance has
  // finished.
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

} // namespace ostrilon
