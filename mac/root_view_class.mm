#import "mac/objc_classes.h"

#include "mac/editor_root_view.h"

#include <map>
#include <memory>

using ostrilon::mac::EditorRootView;
using ostrilon::mac::IMacOverlayViews;
using ostrilon::mac::IMacTimers;
using ostrilon::mac::MacRect;
using ostrilon::mac::ToNSString;

@interface IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3 ()
- (std::unique_ptr<IMacOverlayViews>)buildOverlayViews;
@end

namespace {

NSRect ToNSRect(const MacRect& rect)
{
  return NSMakeRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

MacRect ToMacRect(NSRect rect)
{
  return MacRect{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// The root view's own NSView operations, for its core.
class RootViewSurface final : public ostrilon::mac::IMacRootViewSurface
{
public:
  explicit RootViewSurface(IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3* view) : mView(view) {}

  void* Handle() override { return (__bridge void*)mView; }
  MacRect Bounds() const override { return ToMacRect([mView bounds]); }
  void SetFrame(const MacRect& frame) override { [mView setFrame:ToNSRect(frame)]; }
  void AddSubview(void* view) override { [mView addSubview:(__bridge NSView*)view]; }
  void AddToParent(void* parent) override { [(__bridge NSView*)parent addSubview:mView]; }
  bool IsInWindow() const override { return [mView window] != nil; }
  MacRect FirstSubviewFrame() const override
  {
    NSArray* subviews = [mView subviews];
    if ([subviews count] == 0)
      return {};
    NSView* first = [subviews objectAtIndex:0];
    return ToMacRect([first frame]);
  }
  std::unique_ptr<IMacOverlayViews> BuildOverlayViews() override { return [mView buildOverlayViews]; }
  void LayOutNow() override
  {
    [mView setNeedsLayout:YES];
    [mView layoutSubtreeIfNeeded];
  }

private:
  __weak IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3* mView;
};

// One-shot timers whose target is the root view (loadTimedOut:), on the main
// run loop in the common modes.
class RootViewTimers final : public IMacTimers
{
public:
  explicit RootViewTimers(IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3* view) : mView(view) {}

  TimerId ScheduleOneShot(double seconds, std::function<void(TimerId)> fired) override
  {
    NSTimer* timer = [NSTimer timerWithTimeInterval:seconds
                                             target:mView
                                           selector:@selector(loadTimedOut:)
                                           userInfo:nil
                                            repeats:NO];
    [[NSRunLoop mainRunLoop] addTimer:timer forMode:NSRunLoopCommonModes];
    const TimerId id = ++mLastId;
    mScheduled[id] = Scheduled{timer, std::move(fired)};
    return id;
  }
  void Invalidate(TimerId timer) override
  {
    const auto found = mScheduled.find(timer);
    if (found == mScheduled.end())
      return;
    [found->second.mTimer invalidate];
    mScheduled.erase(found);
  }
  // The run loop fired timer: its callback runs once.
  void Fired(NSTimer* timer)
  {
    for (auto it = mScheduled.begin(); it != mScheduled.end(); ++it)
    {
      if (it->second.mTimer != timer)
        continue;
      const TimerId id = it->first;
      std::function<void(TimerId)> fired = std::move(it->second.mFired);
      mScheduled.erase(it);
      fired(id);
      return;
    }
  }

private:
  struct Scheduled
  {
    NSTimer* mTimer;
    std::function<void(TimerId)> mFired;
  };

  __weak IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3* mView;
  std::map<TimerId, Scheduled> mScheduled;
  TimerId mLastId = 0;
};

// The overlay's views, owned by the root view.
class OverlayViews final : public IMacOverlayViews
{
public:
  OverlayViews(NSView* overlay, NSProgressIndicator* spinner, NSTextField* title, NSTextField* message,
               NSScrollView* debugScroll, NSTextView* debugText, NSButton* button)
    : mOverlay(overlay), mSpinner(spinner), mTitle(title), mMessage(message), mDebugScroll(debugScroll),
      mDebugText(debugText), mButton(button)
  {
  }

  void SetOverlayHidden(bool hidden) override { [mOverlay setHidden:hidden ? YES : NO]; }
  void SetSpinnerRunning(bool running) override
  {
    if (running)
      [mSpinner startAnimation:nil];
    else
      [mSpinner stopAnimation:nil];
  }
  void SetSpinnerHidden(bool hidden) override { [mSpinner setHidden:hidden ? YES : NO]; }
  void SetTitle(const std::string& text) override { [mTitle setStringValue:ToNSString(text)]; }
  void SetMessage(const std::string& text) override { [mMessage setStringValue:ToNSString(text)]; }
  void SetMessageHidden(bool hidden) override { [mMessage setHidden:hidden ? YES : NO]; }
  void SetDebugText(const std::string& text) override { [mDebugText setString:ToNSString(text)]; }
  void SetDebugHidden(bool hidden) override { [mDebugScroll setHidden:hidden ? YES : NO]; }
  void SetButtonHidden(bool hidden) override { [mButton setHidden:hidden ? YES : NO]; }
  void SetFrames(const MacRect& overlay, const MacRect& spinner, const MacRect& title, const MacRect& message,
                 const MacRect& debugScroll, const MacRect& debugText, const MacRect& button) override
  {
    [mOverlay setFrame:ToNSRect(overlay)];
    [mSpinner setFrame:ToNSRect(spinner)];
    [mTitle setFrame:ToNSRect(title)];
    [mMessage setFrame:ToNSRect(message)];
    [mDebugScroll setFrame:ToNSRect(debugScroll)];
    [mDebugText setFrame:ToNSRect(debugText)];
    [mButton setFrame:ToNSRect(button)];
  }

private:
  __weak NSView* mOverlay;
  __weak NSProgressIndicator* mSpinner;
  __weak NSTextField* mTitle;
  __weak NSTextField* mMessage;
  __weak NSScrollView* mDebugScroll;
  __weak NSTextView* mDebugText;
  __weak NSButton* mButton;
};

NSTextField* MakeLabel(NSColor* colour, NSFont* font)
{
  NSTextField* label = [[NSTextField alloc] initWithFrame:NSZeroRect];
  [label setBezeled:NO];
  [label setDrawsBackground:NO];
  [label setEditable:NO];
  [label setSelectable:NO];
  [label setAlignment:NSTextAlignmentCenter];
  [label setTextColor:colour];
  [label setFont:font];
  return label;
}

} // namespace

@implementation IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3
{
  ostrilon::mac::MacEditorDelegate* mDelegate;
  NSView* mLoadingOverlay;
  NSProgressIndicator* mLoadingSpinner;
  NSTextField* mLoadingTitle;
  NSTextField* mLoadingMessage;
  NSScrollView* mLoadingDebugScroll;
  NSTextView* mLoadingDebugText;
  NSButton* mCopyDebugButton;
  // The timer, the details, the debug text, the state and the timeout are the core's.
  std::unique_ptr<RootViewSurface> mSurface;
  std::unique_ptr<RootViewTimers> mTimers;
  std::unique_ptr<EditorRootView> mCore;
}

- (instancetype)initWithEditorDelegate:(ostrilon::mac::MacEditorDelegate*)delegate
{
  self = [super initWithFrame:NSMakeRect(0, 0, delegate->EditorWidth(), delegate->EditorHeight())];
  if (!self)
    return nil;
  mDelegate = delegate;
  mSurface = std::make_unique<RootViewSurface>(self);
  mTimers = std::make_unique<RootViewTimers>(self);
  mCore = std::make_unique<EditorRootView>(*delegate, *mSurface, *mTimers, ostrilon::mac::SharedMacWorkspace());
  mCore->Open();
  return self;
}

- (void)dealloc
{
  // The core cancels its timer through the timers, so it goes first.
  mCore.reset();
  mTimers.reset();
  mSurface.reset();
}

- (void)removeFromSuperview
{
  if (mCore)
    mCore->WillRemoveFromSuperview();
  [super removeFromSuperview];
}

- (void)ensureLoadingOverlay
{
  mCore->EnsureLoadingOverlay();
}

- (std::unique_ptr<IMacOverlayViews>)buildOverlayViews
{
  mLoadingOverlay = [[NSView alloc] initWithFrame:[self bounds]];
  [mLoadingOverlay setWantsLayer:YES];
  [[mLoadingOverlay layer] setBackgroundColor:[[NSColor colorWithCalibratedRed:0.13 green:0.14 blue:0.16 alpha:1.0] CGColor]];
  [mLoadingOverlay setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
  [mLoadingOverlay setHidden:YES];

  mLoadingSpinner = [[NSProgressIndicator alloc] initWithFrame:NSZeroRect];
  [mLoadingSpinner setStyle:NSProgressIndicatorStyleSpinning];
  [mLoadingSpinner setControlSize:NSControlSizeRegular];
  [mLoadingSpinner setDisplayedWhenStopped:NO];

  mLoadingTitle = MakeLabel([NSColor whiteColor], [NSFont systemFontOfSize:16 weight:NSFontWeightMedium]);
  mLoadingMessage = MakeLabel([NSColor colorWithCalibratedWhite:0.78 alpha:1.0], [NSFont systemFontOfSize:12]);
  [mLoadingMessage setLineBreakMode:NSLineBreakByWordWrapping];

  mLoadingDebugText = [[NSTextView alloc] initWithFrame:NSZeroRect];
  [mLoadingDebugText setEditable:NO];
  [mLoadingDebugText setSelectable:YES];
  [mLoadingDebugText setFont:[NSFont userFixedPitchFontOfSize:10]];
  [mLoadingDebugText setTextColor:[NSColor colorWithCalibratedWhite:0.88 alpha:1.0]];
  NSColor* debugBackground = [NSColor colorWithCalibratedRed:0.10 green:0.11 blue:0.12 alpha:1.0];
  [mLoadingDebugText setBackgroundColor:debugBackground];

  mLoadingDebugScroll = [[NSScrollView alloc] initWithFrame:NSZeroRect];
  [mLoadingDebugScroll setHasVerticalScroller:YES];
  [mLoadingDebugScroll setBorderType:NSBezelBorder];
  [mLoadingDebugScroll setDrawsBackground:YES];
  [mLoadingDebugScroll setBackgroundColor:debugBackground];
  [mLoadingDebugScroll setDocumentView:mLoadingDebugText];

  mCopyDebugButton = [[NSButton alloc] initWithFrame:NSZeroRect];
  [mCopyDebugButton setTitle:@"Copy debug info"];
  [mCopyDebugButton setBezelStyle:NSBezelStyleRounded];
  [mCopyDebugButton setTarget:self];
  [mCopyDebugButton setAction:@selector(copyDebugInfo:)];

  [mLoadingOverlay addSubview:mLoadingSpinner];
  [mLoadingOverlay addSubview:mLoadingTitle];
  [mLoadingOverlay addSubview:mLoadingMessage];
  [mLoadingOverlay addSubview:mLoadingDebugScroll];
  [mLoadingOverlay addSubview:mCopyDebugButton];
  [self addSubview:mLoadingOverlay positioned:NSWindowAbove relativeTo:nil];
  [self setNeedsLayout:YES];
  return std::make_unique<OverlayViews>(mLoadingOverlay, mLoadingSpinner, mLoadingTitle, mLoadingMessage,
                                        mLoadingDebugScroll, mLoadingDebugText, mCopyDebugButton);
}

- (void)layout
{
  [super layout];
  if (mCore)
    mCore->Layout();
}

- (void)cancelLoadingTimer
{
  mCore->CancelLoadingTimer();
}

- (void)updateNativeLoadingState:(int64_t)state timeout:(int64_t)timeoutMs details:(const char*)details
{
  mCore->UpdateNativeLoadingState(state, timeoutMs, details);
}

- (void)loadTimedOut:(NSTimer*)timer
{
  mTimers->Fired(timer);
}

- (void)copyDebugInfo:(id)sender
{
  (void)sender;
  mCore->CopyDebugInfo();
}

@end

namespace ostrilon::mac {

namespace {

// The delegate's hold on its root view.
class RootViewReference final : public IMacRootView
{
public:
  explicit RootViewReference(IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3* view) : mView(view) {}

  void* Handle() override { return (__bridge void*)mView; }
  void AddToParent(void* parent) override { [(__bridge NSView*)parent addSubview:mView]; }
  void SetFrame(const MacRect& frame) override { [mView setFrame:ToNSRect(frame)]; }
  void RemoveFromSuperview() override { [mView removeFromSuperview]; }
  void UpdateNativeLoadingState(int64_t state, int64_t timeoutMs, const char* details) override
  {
    [mView updateNativeLoadingState:state timeout:timeoutMs details:details];
  }

private:
  IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3* mView;
};

// Makes the editor's root views.
class MacViews final : public IMacViews
{
public:
  std::unique_ptr<IMacRootView> CreateRootView(MacEditorDelegate& delegate) override
  {
    return std::make_unique<RootViewReference>(
      [[IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3 alloc] initWithEditorDelegate:&delegate]);
  }
};

} // namespace

IMacViews& SharedMacViews()
{
  static MacViews views;
  return views;
}

} // namespace ostrilon::mac
