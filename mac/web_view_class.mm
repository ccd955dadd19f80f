#import "mac/objc_classes.h"

#include "mac/context_menu_filter.h"
#include "mac/key_equivalent_rule.h"

namespace {

// The menu WebKit is about to show, as the filter sees it.
class ContextMenuItems final : public ostrilon::mac::IMacMenu
{
public:
  explicit ContextMenuItems(NSMenu* menu) : mMenu(menu) {}
  int ItemCount() const override { return static_cast<int>([mMenu numberOfItems]); }
  std::string ItemIdentifier(int index) const override
  {
    return ostrilon::mac::Utf8([[mMenu itemAtIndex:index] identifier]);
  }
  void RemoveItem(int index) override { [mMenu removeItemAtIndex:index]; }

private:
  NSMenu* mMenu;
};

} // namespace

@implementation IPlugWkWebView_vVaskorOstrilon_vst3

- (instancetype)initWithFrame:(NSRect)frame configuration:(WKWebViewConfiguration*)configuration
{
  self = [super initWithFrame:frame configuration:configuration];
  if (self)
    mEnableInteraction = YES;
  return self;
}

- (NSView*)hitTest:(NSPoint)point
{
  if (!mEnableInteraction)
    return nil;
  return [super hitTest:point];
}

- (void)setEnableInteraction:(BOOL)enable
{
  mEnableInteraction = enable;
  if (enable)
    return;
  NSArray* areas = [[self trackingAreas] copy];
  for (NSUInteger i = 0; i < [areas count]; ++i)
    [self removeTrackingArea:[areas objectAtIndex:i]];
}

- (void)willOpenMenu:(NSMenu*)menu withEvent:(NSEvent*)event
{
  [super willOpenMenu:menu withEvent:event];
  ContextMenuItems items(menu);
  ostrilon::mac::GuardedPlatformCall("the context menu", [&] { ostrilon::mac::FilterContextMenu(items); });
}

- (BOOL)allowsLinkPreview
{
  return NO;
}

- (BOOL)acceptsFirstResponder
{
  return YES;
}

- (BOOL)performKeyEquivalent:(NSEvent*)event
{
  const bool handled = ostrilon::mac::WebViewHandlesKeyEquivalent(
    [event keyCode], static_cast<uint64_t>([event modifierFlags]), ostrilon::mac::Utf8([event charactersIgnoringModifiers]));
  return handled ? YES : NO;
}

- (void)keyDown:(NSEvent*)event
{
  if (ostrilon::mac::KeyGoesToHost([event keyCode]))
    [[self nextResponder] keyDown:event];
  else
    [super keyDown:event];
}

- (void)keyUp:(NSEvent*)event
{
  if (ostrilon::mac::KeyGoesToHost([event keyCode]))
    [[self nextResponder] keyUp:event];
  else
    [super keyUp:event];
}

@end
