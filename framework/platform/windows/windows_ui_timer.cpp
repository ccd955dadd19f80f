#include "framework/platform/windows/windows_ui_timer.h"

#include <map>
#include <mutex>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace ostrilon {

struct WindowsUiTimer::Link
{
  // Held while a tick runs, so that Detach on another thread waits for it; a
  // tick that detaches its own timer takes it again on the same thread.
  std::recursive_mutex mMutex;
  EditorTimer* mTimer = nullptr;
  int mPeriodMs = 0;
  UINT_PTR mId = 0;
  DWORD mThread = 0;
};

namespace {

// The system names a thread's timer only by its identifier.
struct LinkRegistry
{
  std::mutex mMutex;
  std::map<UINT_PTR, std::shared_ptr<WindowsUiTimer::Link>> mLinks;
};

LinkRegistry& Registry()
{
  static LinkRegistry registry;
  return registry;
}

void Forget(UINT_PTR id)
{
  KillTimer(nullptr, id);
  LinkRegistry& registry = Registry();
  const std::lock_guard lock(registry.mMutex);
  registry.mLinks.erase(id);
}

void CALLBACK OnSystemTimer(HWND, UINT, UINT_PTR id, DWORD)
{
  std::shared_ptr<WindowsUiTimer::Link> link;
  {
    LinkRegistry& registry = Registry();
    const std::lock_guard lock(registry.mMutex);
    const auto found = registry.mLinks.find(id);
    if (found != registry.mLinks.end())
      link = found->second;
  }
  if (!link)
  {
    KillTimer(nullptr, id);
    return;
  }
  const std::lock_guard lock(link->mMutex);
  if (!link->mTimer)
  {
    Forget(id); // detached on another thread
    return;
  }
  try
  {
    link->mTimer->Advance(link->mPeriodMs);
  }
  catch (...)
  {
    // A tick that fails is a tick lost; the host's message loop goes on.
  }
}

} // namespace

WindowsUiTimer::WindowsUiTimer(EditorTimer& timer) : mTimer(timer) {}

WindowsUiTimer::~WindowsUiTimer()
{
  Detach();
}

bool WindowsUiTimer::Attach()
{
  if (mLink)
    return true;
  auto link = std::make_shared<Link>();
  link->mTimer = &mTimer;
  link->mPeriodMs = mTimer.PeriodMs();
  link->mThread = GetCurrentThreadId();
  // No tick can come before the link is registered: ticks run on this thread.
  link->mId = SetTimer(nullptr, 0, static_cast<UINT>(link->mPeriodMs), OnSystemTimer);
  if (link->mId == 0)
    return false;
  {
    LinkRegistry& registry = Registry();
    const std::lock_guard lock(registry.mMutex);
    registry.mLinks[link->mId] = link;
  }
  mLink = std::move(link);
  return true;
}

void WindowsUiTimer::Detach()
{
  if (!mLink)
    return;
  {
    const std::lock_guard lock(mLink->mMutex);
    mLink->mTimer = nullptr;
  }
  // Only the thread that started a thread's timer can end it.
  if (mLink->mThread == GetCurrentThreadId())
    Forget(mLink->mId);
  mLink.reset();
}

} // namespace ostrilon
