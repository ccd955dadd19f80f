#pragma once

#include <string>
#include <vector>

namespace ostrilon::mac {

enum class InjectionTime
{
  DocumentStart,
  DocumentEnd,
};

// A WKUserScript; every script of the editor runs in the main frame only.
struct UserScriptPlan
{
  std::string mSource;
  InjectionTime mTime = InjectionTime::DocumentStart;
  bool mMainFrameOnly = true;

  friend bool operator==(const UserScriptPlan&, const UserScriptPlan&) = default;
};

// A key-value setting of a WebKit object (setValue:forKey:).
struct KeySetting
{
  std::string mKey;
  bool mValue = false;

  friend bool operator==(const KeySetting&, const KeySetting&) = default;
};

// How the web view and its configuration are set up, step by step in the
// order the platform applies it.
struct WebViewConfigurationPlan
{
  // Settings of the WKWebViewConfiguration itself.
  std::vector<KeySetting> mConfigurationKeys;
  // Name of the script message handler in the user content controller.
  std::string mMessageHandlerName;
  // Settings of the WKPreferences given to the configuration.
  std::vector<KeySetting> mPreferenceKeys;
  // The scheme the script message handler answers; empty for none.
  std::string mCustomScheme;
  // The user scripts, in the order they are added.
  std::vector<UserScriptPlan> mUserScripts;
  // Settings of the web view.
  std::vector<KeySetting> mWebViewKeys;
  bool mAllowsMagnification = false;
};

// The configuration of the editor's web view. The page gets no access to
// local files and no script access to the pasteboard: the editor needs
// neither, and a document that reached the web view by a path other than the
// editor's own load must not get them either.
WebViewConfigurationPlan MakeWebViewConfigurationPlan(bool opaqueBackground, bool developerExtras,
                                                      const std::string& customScheme);

} // namespace ostrilon::mac
