// The macOS editor's AppKit and WebKit classes. Each method converts its
// arguments and calls the C++ classes of this folder, which make every
// decision (see objc_methods.md). Objective-C++ only.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include "mac/mac_editor_delegate.h"
#include "mac/mac_platform.h"
#include "mac/mac_web_view_host.h"

#include <exception>
#include <string>

// The editor's web view: trims the context menu, shows no link previews,
// answers key equivalents by a fixed table and hands the space bar to the host.
@interface IPlugWkWebView_vVaskorOstrilon_vst3 : WKWebView
{
  BOOL mEnableInteraction;
}
- (void)setEnableInteraction:(BOOL)enable;
@end

// Carries every page message (posted under "callback") to the web view's owner.
@interface IPlugScriptMessageHandler_vVaskorOstrilon_vst3 : NSObject <WKScriptMessageHandler, WKURLSchemeHandler>
{
  ostrilon::mac::MacWebViewHost* mIWebView;
}
- (instancetype)initWithIWebView:(ostrilon::mac::MacWebViewHost*)webView;
- (NSURL*)changeURLScheme:(NSURL*)url toScheme:(NSString*)scheme;
@end

// Navigation and download delegate.
@interface IPlugWkWebViewDelegate_vVaskorOstrilon_vst3 : NSObject <WKNavigationDelegate, WKDownloadDelegate>
{
  ostrilon::mac::MacWebViewHost* mIWebView;
}
@property(nonatomic, strong) NSURL* downloadDestinationURL;
- (instancetype)initWithIWebView:(ostrilon::mac::MacWebViewHost*)webView;
@end

// File panels as sheets; new windows go to the user's browser.
@interface IPlugWkWebViewUIDelegate_vVaskorOstrilon_vst3 : NSObject <WKUIDelegate>
{
  ostrilon::mac::MacWebViewHost* mIWebView;
}
- (instancetype)initWithIWebView:(ostrilon::mac::MacWebViewHost*)webView;
@end

// The editor's root view in the host's view: holds the web view and the
// (switched-off) loading overlay.
@interface IPlugWkWebViewEditorDelegateHelper_vVaskorOstrilon_vst3 : NSView
- (instancetype)initWithEditorDelegate:(ostrilon::mac::MacEditorDelegate*)delegate;
- (void)ensureLoadingOverlay;
- (void)cancelLoadingTimer;
- (void)updateNativeLoadingState:(int64_t)state timeout:(int64_t)timeoutMs details:(const char*)details;
- (void)loadTimedOut:(NSTimer*)timer;
- (void)copyDebugInfo:(id)sender;
@end

namespace ostrilon::mac {

inline std::string Utf8(NSString* text)
{
  const char* utf8 = text ? [text UTF8String] : nullptr;
  return utf8 ? std::string(utf8) : std::string();
}

inline NSString* ToNSString(const std::string& text)
{
  NSString* string = [NSString stringWithUTF8String:text.c_str()];
  return string ? string : @"";
}

// WebKit and AppKit call these classes from their own code: nothing thrown
// by the plug-in may travel into them. What was caught goes to the system log.
template <typename Body>
void GuardedPlatformCall(const char* what, Body&& body) noexcept
{
  try
  {
    body();
  }
  catch (const std::exception& error)
  {
    NSLog(@"VaskorOstrilon: %s failed: %s", what, error.what());
  }
  catch (...)
  {
    NSLog(@"VaskorOstrilon: %s failed", what);
  }
}

// The process's platform services.
IMacWorkspace& SharedMacWorkspace();
IMacWebKit& SharedMacWebKit();
IMacViews& SharedMacViews();

// Keeps an Objective-C object alive for as long as a C++ owner holds it.
struct StrongObject
{
  id mObject;
};

} // namespace ostrilon::mac
