#pragma once

#include "framework/core/editor_timer.h"

#include <memory>

namespace ostrilon {

// Windows hosts give a plug-in no run loop: its periodic UI work is a timer
// of the UI thread itself (SetTimer without a window), whose ticks the host's
// message loop delivers on that thread. A WindowsUiTimer drives one
// EditorTimer that way: Attach starts the system timer on the calling thread,
// and each of its ticks advances the EditorTimer by one period. Detach, from
// any thread, guarantees that no tick reaches the EditorTimer afterwards; a
// system timer of another thread is ended by that thread at its next tick.
class WindowsUiTimer
{
public:
  explicit WindowsUiTimer(EditorTimer& timer);
  ~WindowsUiTimer();

  WindowsUiTimer(const WindowsUiTimer&) = delete;
  WindowsUiTimer& operator=(const WindowsUiTimer&) = delete;

  // False when the system has no timer left; a timer already attached stays.
  bool Attach();
  void Detach();
  bool IsAttached() const { return mLink != nullptr; }

  struct Link;

private:
  EditorTimer& mTimer;
  std::shared_ptr<Link> mLink;
};

} // namespace ostrilon
