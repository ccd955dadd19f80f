/*
 * Declares the window side of a plug-in: the view, the frame the host puts around it and the Linux
 * run loop. The host gives the view its frame, attaches it to a native parent and calls removed
 * before that parent goes away. A resize may start on either side: the plug-in asks through
 * resizeView, and the host announces the new size through onSize. On Linux, timers and descriptors
 * call back through handlers registered with IRunLoop.
 */
#pragma once

#include "interfaces/vst3/base.h"

#include <cstddef>

// The editor view the plug-in gives the host, the host's frame around it and,
// on Linux, the host's run loop that the view's timers and descriptors use.

namespace ostrilon::vst3 {

// right and bottom are exclusive edges: left 10 and right 410 give a width of 400. Swapped edges
// give a negative size, as nothing here orders them.
struct ViewRect
{
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  int32_t getWidth() const { return right - left; }
  int32_t getHeight() const { return bottom - top; }
};
static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4 && offsetof(ViewRect, bottom) == 12);

// Compare these type names by content, since the other side passes its own copy at a different
// address.
inline constexpr char kPlatformTypeHWND[] = "HWND";
inline constexpr char kPlatformTypeNSView[] = "NSView";
inline constexpr char kPlatformTypeX11EmbedWindowID[] = "X11EmbedWindowID";
inline constexpr char kEditorViewType[] = "editor";

// Modifiers combine as bits, so shift with alternate arrives as 1 | 2 = 3.
enum KeyModifier : int16_t
{
  kShiftKey = 1 << 0,
  kAlternateKey = 1 << 1,
  kCommandKey = 1 << 2,
  kControlKey = 1 << 3,
};

inline constexpr int16_t kVirtualKeySpace = 7;

// Declared ahead because IPlugView and IPlugFrame name each other.
class IPlugFrame;

class IPlugView : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

  virtual tresult OSTRILON_VST3_CALL isPlatformTypeSupported(FIDString type) = 0;
  // parent: HWND on Windows, the X11 window id on Linux, NSView* on macOS.
  virtual tresult OSTRILON_VST3_CALL attached(void* parent, FIDString type) = 0;
  virtual tresult OSTRILON_VST3_CALL removed() = 0;
  virtual tresult OSTRILON_VST3_CALL onWheel(float distance) = 0;
  virtual tresult OSTRILON_VST3_CALL onKeyDown(char16 key, int16_t keyCode, int16_t modifiers) = 0;
  virtual tresult OSTRILON_VST3_CALL onKeyUp(char16 key, int16_t keyCode, int16_t modifiers) = 0;
  virtual tresult OSTRILON_VST3_CALL getSize(ViewRect* size) = 0;
  virtual tresult OSTRILON_VST3_CALL onSize(ViewRect* newSize) = 0;
  virtual tresult OSTRILON_VST3_CALL onFocus(TBool state) = 0;
  virtual tresult OSTRILON_VST3_CALL setFrame(IPlugFrame* frame) = 0;
  // The answer is a tresult whose success value is zero, so compare it with the constant; used as
  // a bool it would read backwards.
  virtual tresult OSTRILON_VST3_CALL canResize() = 0;
  // rect is input and output: the view may change the proposed size in place.
  virtual tresult OSTRILON_VST3_CALL checkSizeConstraint(ViewRect* rect) = 0;

protected:
  ~IPlugView() = default;
};

class IPlugFrame : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

  virtual tresult OSTRILON_VST3_CALL resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
  ~IPlugFrame() = default;
};

class IPlugViewContentScaleSupport : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

  virtual tresult OSTRILON_VST3_CALL setContentScaleFactor(float factor) = 0;

protected:
  ~IPlugViewContentScaleSupport() = default;
};

// Linux only: the host's run loop, reached through the frame or the factory's
// host context.
class IEventHandler : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

  // fd tells a handler registered for several descriptors which one is ready.
  virtual void OSTRILON_VST3_CALL onFDIsSet(int fd) = 0;

protected:
  ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

  // Carries no timer identity, so work with different intervals needs separate handlers.
  virtual void OSTRILON_VST3_CALL onTimer() = 0;

protected:
  ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown
{
public:
  static constexpr Uid iid = MakeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

  virtual tresult OSTRILON_VST3_CALL registerEventHandler(IEventHandler* handler, int fd) = 0;
  // Takes the handler alone, so pass the same pointer that was registered; a descriptor cannot be
  // named here.
  virtual tresult OSTRILON_VST3_CALL unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult OSTRILON_VST3_CALL registerTimer(ITimerHandler* handler, uint64_t milliseconds) = 0;
  virtual tresult OSTRILON_VST3_CALL unregisterTimer(ITimerHandler* handler) = 0;

protected:
  ~IRunLoop() = default;
};

} // namespace ostrilon::vst3
