#import "mac/objc_classes.h"

#include "mac/web_view_configuration.h"

#include <memory>

namespace ostrilon::mac {

namespace {

std::shared_ptr<void> Hold(id object)
{
  return std::make_shared<StrongObject>(StrongObject{object});
}

// The editor's WKWebView.
class MacWebView final : public IMacWebView
{
public:
  MacWebView(IPlugWkWebView_vVaskorOstrilon_vst3* view, WKUserContentController* controller)
    : mView(view), mController(controller)
  {
  }

  void* Handle() override { return (__bridge void*)mView; }
  void LoadHtmlString(const std::string& html) override { [mView loadHTMLString:ToNSString(html) baseURL:nil]; }
  void EvaluateScript(const std::string& script, std::function<void(const ScriptOutcome&)> done) override
  {
    [mView evaluateJavaScript:ToNSString(script)
            completionHandler:^(id result, NSError* error) {
              ScriptOutcome outcome;
              if (error)
              {
                outcome.mFailed = true;
                outcome.mError = Utf8([error description]);
              }
              else if (result)
                outcome.mResult = Utf8([NSString stringWithFormat:@"%@", result]);
              GuardedPlatformCall("a script's completion", [&] { done(outcome); });
            }];
  }
  void SetFrame(const MacRect& frame) override
  {
    [mView setFrame:NSMakeRect(frame.mX, frame.mY, frame.mWidth, frame.mHeight)];
  }
  void SetPageZoom(double zoom) override
  {
    if (@available(macOS 11.0, *))
      [mView setPageZoom:zoom];
  }
  void DetachDelegates() override
  {
    [mView setNavigationDelegate:nil];
    [mView setUIDelegate:nil];
  }
  void StopLoading() override { [mView stopLoading]; }
  void RemoveScriptMessageHandler(const std::string& name) override
  {
    [mController removeScriptMessageHandlerForName:ToNSString(name)];
  }
  void RemoveFromSuperview() override { [mView removeFromSuperview]; }

private:
  IPlugWkWebView_vVaskorOstrilon_vst3* mView;
  WKUserContentController* mController;
};

class MacWebKit final : public IMacWebKit
{
public:
  MacWebViewParts CreateWebView(const MacRect& frame, const WebViewConfigurationPlan& plan,
                                MacWebViewHost& owner) override
  {
    WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
    WKPreferences* preferences = [[WKPreferences alloc] init];
    WKUserContentController* controller = [[WKUserContentController alloc] init];
    [configuration setUserContentController:controller];
    for (const KeySetting& setting : plan.mConfigurationKeys)
      [configuration setValue:(setting.mValue ? @YES : @NO) forKey:ToNSString(setting.mKey)];

    IPlugScriptMessageHandler_vVaskorOstrilon_vst3* handler =
      [[IPlugScriptMessageHandler_vVaskorOstrilon_vst3 alloc] initWithIWebView:&owner];
    [controller addScriptMessageHandler:handler name:ToNSString(plan.mMessageHandlerName)];

    for (const KeySetting& setting : plan.mPreferenceKeys)
      [preferences setValue:(setting.mValue ? @YES : @NO) forKey:ToNSString(setting.mKey)];
    [configuration setPreferences:preferences];
    if (!plan.mCustomScheme.empty())
      [configuration setURLSchemeHandler:handler forURLScheme:ToNSString(plan.mCustomScheme)];

    for (const UserScriptPlan& script : plan.mUserScripts)
    {
      const WKUserScriptInjectionTime time = script.mTime == InjectionTime::DocumentStart
                                               ? WKUserScriptInjectionTimeAtDocumentStart
                                               : WKUserScriptInjectionTimeAtDocumentEnd;
      [controller addUserScript:[[WKUserScript alloc] initWithSource:ToNSString(script.mSource)
                                                       injectionTime:time
                                                    forMainFrameOnly:script.mMainFrameOnly ? YES : NO]];
    }

    IPlugWkWebView_vVaskorOstrilon_vst3* webView = [[IPlugWkWebView_vVaskorOstrilon_vst3 alloc]
      initWithFrame:NSMakeRect(frame.mX, frame.mY, frame.mWidth, frame.mHeight)
      configuration:configuration];
    for (const KeySetting& setting : plan.mWebViewKeys)
      [webView setValue:(setting.mValue ? @YES : @NO) forKey:ToNSString(setting.mKey)];
    [webView setAllowsMagnification:plan.mAllowsMagnification ? YES : NO];

    IPlugWkWebViewDelegate_vVaskorOstrilon_vst3* navigationDelegate =
      [[IPlugWkWebViewDelegate_vVaskorOstrilon_vst3 alloc] initWithIWebView:&owner];
    IPlugWkWebViewUIDelegate_vVaskorOstrilon_vst3* uiDelegate =
      [[IPlugWkWebViewUIDelegate_vVaskorOstrilon_vst3 alloc] initWithIWebView:&owner];
    [webView setNavigationDelegate:navigationDelegate];
    [webView setUIDelegate:uiDelegate];

    MacWebViewParts parts;
    parts.mView = std::make_unique<MacWebView>(webView, controller);
    parts.mConfiguration = Hold(configuration);
    parts.mMessageHandler = Hold(handler);
    parts.mNavigationDelegate = Hold(navigationDelegate);
    parts.mUiDelegate = Hold(uiDelegate);
    return parts;
  }

  bool HasPageZoom() const override
  {
    if (@available(macOS 11.0, *))
      return true;
    return false;
  }

  bool HasDownloadResponses() const override
  {
    if (@available(macOS 11.3, *))
      return true;
    return false;
  }
};

} // namespace

IMacWebKit& SharedMacWebKit()
{
  static MacWebKit webKit;
  return webKit;
}

} // namespace ostrilon::mac
