#import "mac/objc_classes.h"

using ostrilon::mac::GuardedPlatformCall;
using ostrilon::mac::MacWebViewHost;
using ostrilon::mac::Utf8;

@implementation IPlugWkWebViewUIDelegate_vVaskorOstrilon_vst3

- (instancetype)initWithIWebView:(MacWebViewHost*)webView
{
  self = [super init];
  if (self)
    mIWebView = webView;
  return self;
}

- (void)webView:(WKWebView*)webView
  runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
            initiatedByFrame:(WKFrameInfo*)frame
           completionHandler:(void (^)(NSArray<NSURL*>*))completionHandler
{
  (void)frame;
  NSWindow* window = [webView window];
  // A sheet needs a window; without one the page is told nothing was chosen.
  if (!window)
  {
    completionHandler(nil);
    return;
  }
  NSOpenPanel* panel = [NSOpenPanel openPanel];
  [panel setAllowsMultipleSelection:[parameters allowsMultipleSelection]];
  [panel setCanChooseFiles:YES];
  [panel setCanChooseDirectories:NO];
  [panel beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse result) {
                  completionHandler(result == NSModalResponseOK ? [panel URLs] : nil);
                }];
}

- (WKWebView*)webView:(WKWebView*)webView
  createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
             forNavigationAction:(WKNavigationAction*)navigationAction
                  windowFeatures:(WKWindowFeatures*)windowFeatures
{
  (void)webView;
  (void)configuration;
  (void)windowFeatures;
  MacWebViewHost* host = mIWebView;
  if (!host)
    return nil;
  NSURL* url = [[navigationAction request] URL];
  const std::string address = Utf8([url absoluteString]);
  GuardedPlatformCall("a new-window request", [&] { host->NewWindowRequested(url ? &address : nullptr); });
  // The editor never makes a second web view.
  return nil;
}

@end
