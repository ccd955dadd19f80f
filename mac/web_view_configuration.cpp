/*
 * Turns three choices into a plan of plain data and calls no WebKit function itself;
 * mConfigurationKeys stays empty, so the plan asks for no key-value setting on the configuration
 * object.
 */
#include "mac/web_view_configuration.h"

#include "mac/injected_scripts.h"

namespace ostrilon::mac {

WebViewConfigurationPlan MakeWebViewConfigurationPlan(bool opaqueBackground, bool developerExtras,
                                                      const std::string& customScheme)
{
  WebViewConfigurationPlan plan;
  plan.mMessageHandlerName = kScriptMessageHandlerName;
  if (developerExtras)
    plan.mPreferenceKeys.push_back({"developerExtrasEnabled", true});
  plan.mCustomScheme = customScheme;
  // The message function must exist before the ping script calls it.
  plan.mUserScripts = {
    {kMessageFunctionScript, InjectionTime::DocumentStart, true},
    {kViewportMetaScript, InjectionTime::DocumentEnd, true},
    {kJsReadyPingScript, InjectionTime::DocumentStart, true},
  };
  // Only a transparent view gets an entry; an opaque one keeps WebKit's own default.
  if (!opaqueBackground)
    plan.mWebViewKeys.push_back({"drawsBackground", false});
  plan.mAllowsMagnification = false;
  return plan;
}

} // namespace ostrilon::mac
