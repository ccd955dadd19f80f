#import "mac/objc_classes.h"

#include "mac/url_scheme_files.h"

#include <optional>

using ostrilon::mac::GuardedPlatformCall;
using ostrilon::mac::ToNSString;
using ostrilon::mac::Utf8;

@implementation IPlugScriptMessageHandler_vVaskorOstrilon_vst3

- (instancetype)initWithIWebView:(ostrilon::mac::MacWebViewHost*)webView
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

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
{
  (void)userContentController;
  if (!mIWebView)
    return;
  const std::string name = Utf8([message name]);
  id body = [message body];
  // A body the serialiser cannot write (not an object or array, NaN) is dropped.
  NSData* data = [NSJSONSerialization isValidJSONObject:body]
                   ? [NSJSONSerialization dataWithJSONObject:body options:NSJSONWritingPrettyPrinted error:nil]
                   : nil;
  ostrilon::mac::MacWebViewHost* host = mIWebView;
  GuardedPlatformCall("a page message", [&] {
    if (!data)
    {
      host->ScriptMessageReceived(name, nullptr);
      return;
    }
    const std::string json(static_cast<const char*>([data bytes]), static_cast<size_t>([data length]));
    host->ScriptMessageReceived(name, &json);
  });
}

- (NSURL*)changeURLScheme:(NSURL*)url toScheme:(NSString*)scheme
{
  if (!mIWebView)
    return nil;
  const std::optional<std::string> address =
    ostrilon::mac::ChangeUrlScheme(Utf8([url absoluteString]), mIWebView->CustomScheme(), Utf8(scheme));
  return address ? [NSURL URLWithString:ToNSString(*address)] : nil;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask
{
  (void)webView;
  NSURL* url = [[urlSchemeTask request] URL];
  NSURL* fileURL = [self changeURLScheme:url toScheme:@"file"];
  NSString* path = fileURL ? [fileURL path] : nil;
  NSData* data = path ? [NSData dataWithContentsOfFile:path] : nil;
  if (!data)
  {
    [urlSchemeTask didReceiveResponse:[[NSHTTPURLResponse alloc] initWithURL:url
                                                                  statusCode:404
                                                                 HTTPVersion:@"HTTP/1.1"
                                                                headerFields:nil]];
    [urlSchemeTask didFinish];
    return;
  }
  NSDictionary* headers = @{
    @"Content-Length" : [NSString stringWithFormat:@"%lu", static_cast<unsigned long>([data length])],
    @"Content-Type" : ToNSString(ostrilon::mac::ContentTypeForFile(Utf8(path))),
  };
  [urlSchemeTask didReceiveResponse:[[NSHTTPURLResponse alloc] initWithURL:url
                                                                statusCode:200
                                                               HTTPVersion:@"HTTP/1.1"
                                                              headerFields:headers]];
  [urlSchemeTask didReceiveData:data];
  [urlSchemeTask didFinish];
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask
{
  (void)webView;
  (void)urlSchemeTask;
}

@end
