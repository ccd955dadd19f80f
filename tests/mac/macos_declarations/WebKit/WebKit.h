// Declarations for the syntax check only (see ../README.md).
#pragma once

#import <AppKit/AppKit.h>

// The protocols below take these classes as parameters before their interfaces appear, and
// WKWebView's interface in turn names the protocols.
@class WKWebView, WKNavigation, WKScriptMessage, WKUserContentController, WKDownload;

// WKNavigationTypeOther is -1, so the underlying type must be signed, and a table indexed by this
// value would need a separate case for it.
typedef enum : NSInteger {
  WKNavigationTypeLinkActivated = 0,
  WKNavigationTypeFormSubmitted = 1,
  WKNavigationTypeBackForward = 2,
  WKNavigationTypeReload = 3,
  WKNavigationTypeFormResubmitted = 4,
  WKNavigationTypeOther = -1,
} WKNavigationType;

typedef enum : NSInteger {
  WKNavigationActionPolicyCancel = 0,
  WKNavigationActionPolicyAllow = 1,
  // The attribute sits on the enumerator, so naming it outside an @available check draws a warning
  // when the deployment target is older than 11.3. Cancel and Allow need no check.
  WKNavigationActionPolicyDownload API_AVAILABLE(macos(11.3)) = 2,
} WKNavigationActionPolicy;

// The numbers equal those of the action policy, but C++ treats the two enums as different types,
// so neither decision handler accepts the other's value.
typedef enum : NSInteger {
  WKNavigationResponsePolicyCancel = 0,
  WKNavigationResponsePolicyAllow = 1,
  WKNavigationResponsePolicyDownload API_AVAILABLE(macos(11.3)) = 2,
} WKNavigationResponsePolicy;

typedef enum : NSInteger {
  WKUserScriptInjectionTimeAtDocumentStart = 0,
  WKUserScriptInjectionTimeAtDocumentEnd = 1,
} WKUserScriptInjectionTime;

@interface WKPreferences : NSObject
@end

@interface WKFrameInfo : NSObject <NSCopying>
- (BOOL)isMainFrame;
@end

@interface WKNavigation : NSObject
@end

@interface WKNavigationAction : NSObject
- (NSURLRequest*)request;
- (WKNavigationType)navigationType;
- (WKFrameInfo*)targetFrame;
// targetFrame is nil when the navigation asks for a new window. A message to nil returns NO, so
// isMainFrame alone cannot tell that request from one of a subframe.
@end

@interface WKNavigationResponse : NSObject
- (NSURLResponse*)response;
@end

@interface WKWindowFeatures : NSObject
@end

@interface WKOpenPanelParameters : NSObject
- (BOOL)allowsMultipleSelection;
@end

@interface WKScriptMessage : NSObject
- (id)body;
- (NSString*)name;
// The body is whatever the page posted, converted to a Foundation object: a string, number,
// dictionary or other. Check its class before using it as an NSString.
@end

@protocol WKScriptMessageHandler <NSObject>
@required
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message;
@end

@protocol WKURLSchemeTask <NSObject>
- (NSURLRequest*)request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
// The calls have a fixed order: one response, then data in any number of pieces, then didFinish.
// WebKit raises an exception for a call out of order or after the task was stopped.
@end

@protocol WKURLSchemeHandler <NSObject>
@required
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
// Both are required. After the stop call the handler must send nothing more to that task, so work
// still under way has to remember that it was stopped.
@end

@interface WKUserScript : NSObject <NSCopying>
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
@end

@interface WKUserContentController : NSObject
- (void)addUserScript:(WKUserScript*)userScript;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler name:(NSString*)name;
- (void)removeScriptMessageHandlerForName:(NSString*)name;
// The controller retains its message handler. If the handler also owns the web view, that is a
// cycle until removeScriptMessageHandlerForName: is called. Adding a second handler under a used
// name raises an exception.
@end

@interface WKWebViewConfiguration : NSObject <NSCopying>
- (WKUserContentController*)userContentController;
- (void)setUserContentController:(WKUserContentController*)controller;
- (WKPreferences*)preferences;
- (void)setPreferences:(WKPreferences*)preferences;
- (void)setURLSchemeHandler:(id<WKURLSchemeHandler>)urlSchemeHandler forURLScheme:(NSString*)urlScheme;
// Finish the setup before creating the web view, which copies the configuration; a scheme handler
// set later has no effect on it. Schemes that WebKit handles itself, such as https, raise an
// exception.
@end

@protocol WKNavigationDelegate <NSObject>
@optional
- (void)webView:(WKWebView*)webView
  decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                  decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
  decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                    decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
- (void)webView:(WKWebView*)webView didStartProvisionalNavigation:(WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didFailProvisionalNavigation:(WKNavigation*)navigation withError:(NSError*)error;
- (void)webView:(WKWebView*)webView didFailNavigation:(WKNavigation*)navigation withError:(NSError*)error;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView;
- (void)webView:(WKWebView*)webView
  navigationResponse:(WKNavigationResponse*)navigationResponse
   didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3));
// All of these are optional, so a misspelt method compiles and is simply not called. Each decision
// handler must be called exactly once. A navigation that fails before its commit reports
// didFailProvisionalNavigation, one that fails after it didFailNavigation.
@end

API_AVAILABLE(macos(11.3))
@protocol WKDownloadDelegate <NSObject>
@required
- (void)download:(WKDownload*)download
  decideDestinationUsingResponse:(NSURLResponse*)response
               suggestedFilename:(NSString*)suggestedFilename
               completionHandler:(void (^)(NSURL* destination))completionHandler;
// The destination question above must be answered, and a nil destination cancels the download.
// These two only report how it ended.
@optional
- (void)downloadDidFinish:(WKDownload*)download;
- (void)download:(WKDownload*)download didFailWithError:(NSError*)error resumeData:(NSData*)resumeData;
@end

API_AVAILABLE(macos(11.3))
@interface WKDownload : NSObject
- (void)setDelegate:(id<WKDownloadDelegate>)delegate;
@end

@protocol WKUIDelegate <NSObject>
@optional
- (WKWebView*)webView:(WKWebView*)webView
  createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
             forNavigationAction:(WKNavigationAction*)navigationAction
                  windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webView:(WKWebView*)webView
  runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
            initiatedByFrame:(WKFrameInfo*)frame
           completionHandler:(void (^)(NSArray<NSURL*>* URLs))completionHandler;
// The panel's handler must be called even when the user cancels, then with nil. Returning nil from
// the first method opens no new web view.
@end

@interface WKWebView : NSView
- (instancetype)initWithFrame:(NSRect)frame configuration:(WKWebViewConfiguration*)configuration;
- (WKWebViewConfiguration*)configuration;
- (id<WKNavigationDelegate>)navigationDelegate;
- (void)setNavigationDelegate:(id<WKNavigationDelegate>)delegate;
- (id<WKUIDelegate>)UIDelegate;
- (void)setUIDelegate:(id<WKUIDelegate>)delegate;
- (WKNavigation*)loadHTMLString:(NSString*)string baseURL:(NSURL*)baseURL;
- (void)evaluateJavaScript:(NSString*)javaScriptString completionHandler:(void (^)(id result, NSError* error))completionHandler;
- (void)stopLoading;
- (void)setAllowsMagnification:(BOOL)allows;
- (BOOL)allowsLinkPreview;
- (void)setPageZoom:(CGFloat)pageZoom API_AVAILABLE(macos(11.0));
// evaluateJavaScript returns at once and its handler runs later on the main thread, so it can
// arrive after the owner has closed the view. Both delegates are held weakly, so something else
// must keep them alive.
@end
