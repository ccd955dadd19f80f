#import "mac/objc_classes.h"

using ostrilon::mac::GuardedPlatformCall;
using ostrilon::mac::MacWebViewHost;
using ostrilon::mac::Utf8;

namespace {

// The error's domain as text, or null when WebKit gave none.
struct ErrorDomain
{
  explicit ErrorDomain(NSError* error) : mText(Utf8([error domain])), mGiven([error domain] != nil) {}
  const char* Get() const { return mGiven ? mText.c_str() : nullptr; }

  std::string mText;
  bool mGiven;
};

} // namespace

@implementation IPlugWkWebViewDelegate_vVaskorOstrilon_vst3

- (instancetype)initWithIWebView:(MacWebViewHost*)webView
{
  self = [super init];
  if (self)
    mIWebView = webView;
  return self;
}

- (void)dealloc
{
  mIWebView = nullptr;
}

- (void)webView:(WKWebView*)webView
  decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                  decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler
{
  (void)webView;
  bool allow = false;
  if (mIWebView)
  {
    // A request without a target frame would open a new window: it counts as
    // a top-level navigation.
    WKFrameInfo* target = [navigationAction targetFrame];
    const ostrilon::mac::NavigationAction action{
      Utf8([[[navigationAction request] URL] absoluteString]), target ? [target isMainFrame] == YES : true,
      static_cast<ostrilon::mac::NavigationType>([navigationAction navigationType])};
    MacWebViewHost* host = mIWebView;
    GuardedPlatformCall("a navigation decision", [&] { allow = host->DecideNavigationAction(action); });
  }
  decisionHandler(allow ? WKNavigationActionPolicyAllow : WKNavigationActionPolicyCancel);
}

- (void)webView:(WKWebView*)webView
  decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                    decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler
{
  (void)webView;
  ostrilon::mac::ResponseDecision decision = ostrilon::mac::ResponseDecision::Cancel;
  if (mIWebView)
  {
    NSURLResponse* response = [navigationResponse response];
    const ostrilon::mac::NavigationResponse question{Utf8([[response URL] absoluteString]), Utf8([response MIMEType])};
    MacWebViewHost* host = mIWebView;
    GuardedPlatformCall("a response decision", [&] { decision = host->DecideNavigationResponse(question); });
  }
  WKNavigationResponsePolicy policy = WKNavigationResponsePolicyCancel;
  if (decision == ostrilon::mac::ResponseDecision::Allow)
    policy = WKNavigationResponsePolicyAllow;
  else if (decision == ostrilon::mac::ResponseDecision::Download)
  {
    if (@available(macOS 11.3, *))
      policy = WKNavigationResponsePolicyDownload;
    else
      policy = WKNavigationResponsePolicyAllow;
  }
  decisionHandler(policy);
}

- (void)webView:(WKWebView*)webView
  navigationResponse:(WKNavigationResponse*)navigationResponse
   didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3))
{
  (void)webView;
  (void)navigationResponse;
  [download setDelegate:self];
}

- (void)webView:(WKWebView*)webView didStartProvisionalNavigation:(WKNavigation*)navigation
{
  (void)navigation;
  if (!mIWebView)
    return;
  const bool fromCurrentDelegate = [webView navigationDelegate] == self;
  MacWebViewHost* host = mIWebView;
  GuardedPlatformCall("a navigation start", [&] { host->ProvisionalNavigationStarted(fromCurrentDelegate); });
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation
{
  (void)webView;
  (void)navigation;
  MacWebViewHost* host = mIWebView;
  if (host)
    GuardedPlatformCall("a navigation commit", [&] { host->NavigationCommitted(); });
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation
{
  (void)webView;
  (void)navigation;
  MacWebViewHost* host = mIWebView;
  if (host)
    GuardedPlatformCall("a finished navigation", [&] { host->NavigationFinished(); });
}

- (void)webView:(WKWebView*)webView
  didFailProvisionalNavigation:(WKNavigation*)navigation
                     withError:(NSError*)error
{
  (void)webView;
  (void)navigation;
  MacWebViewHost* host = mIWebView;
  if (!host)
    return;
  const ErrorDomain domain(error);
  const int code = static_cast<int>([error code]);
  GuardedPlatformCall("a failed navigation", [&] { host->NavigationFailed(domain.Get(), code, true); });
}

- (void)webView:(WKWebView*)webView didFailNavigation:(WKNavigation*)navigation withError:(NSError*)error
{
  (void)webView;
  (void)navigation;
  MacWebViewHost* host = mIWebView;
  if (!host)
    return;
  const ErrorDomain domain(error);
  const int code = static_cast<int>([error code]);
  GuardedPlatformCall("a failed navigation", [&] { host->NavigationFailed(domain.Get(), code, false); });
}

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView
{
  (void)webView;
  MacWebViewHost* host = mIWebView;
  if (host)
    GuardedPlatformCall("the end of the content process", [&] { host->ContentProcessTerminated(); });
}

- (void)download:(WKDownload*)download
  decideDestinationUsingResponse:(NSURLResponse*)response
               suggestedFilename:(NSString*)suggestedFilename
               completionHandler:(void (^)(NSURL*))completionHandler API_AVAILABLE(macos(11.3))
{
  (void)download;
  (void)response;
  std::string destination;
  MacWebViewHost* host = mIWebView;
  if (host)
  {
    const std::string suggested = Utf8(suggestedFilename);
    GuardedPlatformCall("a download destination", [&] { destination = host->DownloadDestination(suggested); });
  }
  // Without a destination WebKit gets none and the download ends.
  NSURL* url = destination.empty() ? nil : [NSURL fileURLWithPath:ostrilon::mac::ToNSString(destination)];
  self.downloadDestinationURL = url;
  completionHandler(url);
}

- (void)download:(WKDownload*)download didReceiveData:(int64_t)length API_AVAILABLE(macos(11.3))
{
  (void)download;
  MacWebViewHost* host = mIWebView;
  if (host)
    GuardedPlatformCall("download progress", [&] { host->DownloadProgress(length); });
}

- (void)downloadDidFinish:(WKDownload*)download API_AVAILABLE(macos(11.3))
{
  (void)download;
  const std::string destination = Utf8([self.downloadDestinationURL path]);
  MacWebViewHost* host = mIWebView;
  if (host)
    GuardedPlatformCall("a finished download", [&] { host->DownloadFinished(destination); });
  self.downloadDestinationURL = nil;
}

- (void)download:(WKDownload*)download
  didFailWithError:(NSError*)error
        resumeData:(NSData*)resumeData API_AVAILABLE(macos(11.3))
{
  (void)download;
  (void)error;
  (void)resumeData;
  const std::string destination = Utf8([self.downloadDestinationURL path]);
  MacWebViewHost* host = mIWebView;
  if (host)
    GuardedPlatformCall("a failed download", [&] { host->DownloadFailed(destination); });
  self.downloadDestinationURL = nil;
}

@end
