// Declarations for the syntax check only (see ../README.md).
#pragma once

#import <Foundation/Foundation.h>

// The struct stays incomplete, so callers can hand the pointer on, as from NSColor's CGColor to
// CALayer's setBackgroundColor:, but cannot look inside. It is no Objective-C object, so ARC does
// not retain it.
typedef struct CGColor* CGColorRef;

// NSResponder takes NSEvent pointers and NSView returns an NSWindow, both declared further down. A
// forward name is enough for a pointer type; sending a message needs the full interface.
@class NSWindow, NSMenu, NSEvent, NSColor, NSFont;

@interface CALayer : NSObject
- (void)setBackgroundColor:(CGColorRef)color;
@end

@interface NSResponder : NSObject
- (NSResponder*)nextResponder;
- (BOOL)acceptsFirstResponder;
- (void)keyDown:(NSEvent*)event;
- (void)keyUp:(NSEvent*)event;
@end

@interface NSTrackingArea : NSObject
@end

typedef NSUInteger NSAutoresizingMaskOptions;
// The enum has no name on purpose of use: the constants combine to a plain NSUInteger, which C++
// accepts as a mask without a cast. Width and height together give 2 | 16 = 18.
enum : NSUInteger {
  NSViewWidthSizable = 2,
  NSViewHeightSizable = 16,
};

// The underlying type must be signed because NSWindowBelow is -1.
typedef enum : NSInteger {
  NSWindowBelow = -1,
  NSWindowOut = 0,
  NSWindowAbove = 1,
} NSWindowOrderingMode;

// Accessors are plain methods here, not properties. Dot syntax still compiles, since view.frame =
// r resolves to setFrame: and view.frame to frame.
@interface NSView : NSResponder
- (instancetype)initWithFrame:(NSRect)frame;
- (NSRect)frame;
- (void)setFrame:(NSRect)frame;
- (NSRect)bounds;
- (NSWindow*)window;
- (NSArray<NSView*>*)subviews;
- (void)addSubview:(NSView*)view;
- (void)addSubview:(NSView*)view positioned:(NSWindowOrderingMode)place relativeTo:(NSView*)otherView;
- (void)removeFromSuperview;
- (void)setHidden:(BOOL)hidden;
- (void)setWantsLayer:(BOOL)wantsLayer;
- (CALayer*)layer;
- (void)setAutoresizingMask:(NSAutoresizingMaskOptions)mask;
- (void)setNeedsLayout:(BOOL)needsLayout;
- (void)layoutSubtreeIfNeeded;
- (void)layout;
- (NSView*)hitTest:(NSPoint)point;
- (NSArray<NSTrackingArea*>*)trackingAreas;
- (void)removeTrackingArea:(NSTrackingArea*)area;
- (void)willOpenMenu:(NSMenu*)menu withEvent:(NSEvent*)event;
- (BOOL)performKeyEquivalent:(NSEvent*)event;
@end

typedef NSUInteger NSEventModifierFlags;
// Each flag is one bit, so test it with & and not with ==, as an event can carry several. Shift
// with Command is 131072 + 1048576 = 1179648.
enum : NSUInteger {
  NSEventModifierFlagShift = 1 << 17,
  NSEventModifierFlagControl = 1 << 18,
  NSEventModifierFlagOption = 1 << 19,
  NSEventModifierFlagCommand = 1 << 20,
};

// keyCode names a physical key whatever the keyboard layout, while charactersIgnoringModifiers
// depends on the layout. Both are valid only for key events; AppKit raises an exception for
// others.
@interface NSEvent : NSObject <NSCopying>
- (unsigned short)keyCode;
- (NSEventModifierFlags)modifierFlags;
- (NSString*)charactersIgnoringModifiers;
@end

typedef NSString* NSUserInterfaceItemIdentifier;

// The identifier lets code recognise an entry without comparing its title, which changes with the
// language. When removing entries by index, go from the last to the first, because each removal
// moves the later ones down by one.
@interface NSMenuItem : NSObject <NSCopying>
- (NSUserInterfaceItemIdentifier)identifier;
@end

@interface NSMenu : NSObject <NSCopying>
- (NSInteger)numberOfItems;
- (NSMenuItem*)itemAtIndex:(NSInteger)index;
- (void)removeItemAtIndex:(NSInteger)index;
@end

@interface NSWindow : NSResponder
@end

typedef NSInteger NSModalResponse;
// A static constant gives each including file its own copy, so unlike the extern constants it
// needs no definition at link time.
static const NSModalResponse NSModalResponseOK = 1;

// Left empty because it only carries the inheritance: an NSOpenPanel gets its sheet method from
// NSSavePanel and is also an NSWindow.
@interface NSPanel : NSWindow
@end

@interface NSSavePanel : NSPanel
- (void)beginSheetModalForWindow:(NSWindow*)window completionHandler:(void (^)(NSModalResponse result))handler;
@end

@interface NSOpenPanel : NSSavePanel
+ (NSOpenPanel*)openPanel;
- (void)setAllowsMultipleSelection:(BOOL)allows;
- (void)setCanChooseFiles:(BOOL)can;
- (void)setCanChooseDirectories:(BOOL)can;
- (NSArray<NSURL*>*)URLs;
@end

@interface NSWorkspace : NSObject
+ (NSWorkspace*)sharedWorkspace;
- (BOOL)openURL:(NSURL*)url;
@end

typedef NSString* NSPasteboardType;
extern NSPasteboardType const NSPasteboardTypeString;

// Call clearContents before setString:forType:, since it makes the caller the owner of the
// pasteboard; without it the write is refused.
@interface NSPasteboard : NSObject
+ (NSPasteboard*)generalPasteboard;
- (NSInteger)clearContents;
- (BOOL)setString:(NSString*)string forType:(NSPasteboardType)dataType;
@end

@interface NSColor : NSObject <NSCopying>
+ (NSColor*)whiteColor;
+ (NSColor*)colorWithCalibratedRed:(CGFloat)red green:(CGFloat)green blue:(CGFloat)blue alpha:(CGFloat)alpha;
+ (NSColor*)colorWithCalibratedWhite:(CGFloat)white alpha:(CGFloat)alpha;
- (CGColorRef)CGColor;
@end

typedef CGFloat NSFontWeight;
extern const NSFontWeight NSFontWeightMedium;

@interface NSFont : NSObject <NSCopying>
+ (NSFont*)systemFontOfSize:(CGFloat)size;
+ (NSFont*)systemFontOfSize:(CGFloat)size weight:(NSFontWeight)weight;
+ (NSFont*)userFixedPitchFontOfSize:(CGFloat)size;
@end

typedef enum : NSInteger {
  NSTextAlignmentLeft = 0,
  NSTextAlignmentCenter = 2,
} NSTextAlignment;

typedef enum : NSUInteger {
  NSLineBreakByWordWrapping = 0,
} NSLineBreakMode;

typedef enum : NSUInteger {
  NSControlSizeRegular = 0,
} NSControlSize;

// A control does not retain its target, so the target must be kept alive elsewhere. Text fields
// and buttons inherit target, action and font from here.
@interface NSControl : NSView
- (void)setStringValue:(NSString*)value;
- (void)setAlignment:(NSTextAlignment)alignment;
- (void)setFont:(NSFont*)font;
- (void)setLineBreakMode:(NSLineBreakMode)mode;
- (void)setTarget:(id)target;
- (void)setAction:(SEL)action;
@end

@interface NSTextField : NSControl
- (void)setBezeled:(BOOL)bezeled;
- (void)setDrawsBackground:(BOOL)draws;
- (void)setEditable:(BOOL)editable;
- (void)setSelectable:(BOOL)selectable;
- (void)setTextColor:(NSColor*)color;
@end

typedef enum : NSUInteger {
  NSBezelStyleRounded = 1,
} NSBezelStyle;

@interface NSButton : NSControl
- (void)setTitle:(NSString*)title;
- (void)setBezelStyle:(NSBezelStyle)style;
@end

@interface NSText : NSView
- (void)setString:(NSString*)string;
- (void)setEditable:(BOOL)editable;
- (void)setSelectable:(BOOL)selectable;
- (void)setFont:(NSFont*)font;
- (void)setTextColor:(NSColor*)color;
- (void)setBackgroundColor:(NSColor*)color;
@end

@interface NSTextView : NSText
@end

typedef enum : NSUInteger {
  NSNoBorder = 0,
  NSLineBorder = 1,
  NSBezelBorder = 2,
} NSBorderType;

// The document view may be any NSView, which an NSTextView is through NSText. The background is an
// NSColor here, whereas a layer takes a CGColorRef.
@interface NSScrollView : NSView
- (void)setHasVerticalScroller:(BOOL)has;
- (void)setBorderType:(NSBorderType)type;
- (void)setDrawsBackground:(BOOL)draws;
- (void)setBackgroundColor:(NSColor*)color;
- (void)setDocumentView:(NSView*)view;
@end

typedef enum : NSUInteger {
  NSProgressIndicatorStyleBar = 0,
  NSProgressIndicatorStyleSpinning = 1,
} NSProgressIndicatorStyle;

@interface NSProgressIndicator : NSView
- (void)setStyle:(NSProgressIndicatorStyle)style;
- (void)setControlSize:(NSControlSize)size;
- (void)setDisplayedWhenStopped:(BOOL)displayed;
- (void)startAnimation:(id)sender;
- (void)stopAnimation:(id)sender;
@end
