#pragma once

#include <string>

// The hooks through which a web view reports to its owner, in their slot
// order, each with the framework's default (nothing happens; every navigation
// is allowed). Both web-view hosts declare them from this one list: the
// framework's IWebView and the macOS editor host's MacWebViewHooks, whose
// overrides the editor delegate forwards one for one, so the two cannot drift.
//
// X(return type, name, parameters, default body)
#define OSTRILON_WEB_VIEW_HOOKS(X)                                                                                   \
  X(void, OnEditorViewReady, (), {})                                                                                 \
  X(void, ResetEditorDocument, (), {})                                                                               \
  X(void, SendParameterSnapshot, (), {})                                                                             \
  X(void, OnWebViewNavigationCommitted, (), {})                                                                      \
  X(void, OnWebViewNavigationFinished, (), {})                                                                       \
  /* domain is null when the web view gave none. */                                                                  \
  X(void, OnWebViewNavigationFailed, (const char* domain, int code, bool provisional),                               \
    { (void)domain; (void)code; (void)provisional; })                                                                \
  X(void, OnWebViewContentProcessTerminated, (), {})                                                                 \
  X(void, HandleEditorMessage, (const std::string& message), { (void)message; })                                     \
  /* Whether the web view may go to uri. */                                                                          \
  X(bool, AllowNavigation, (const std::string& uri), { (void)uri; return true; })

// Declares one hook of the list as an overridable member with its default.
#define OSTRILON_DECLARE_WEB_VIEW_HOOK(returnType, name, parameters, body) virtual returnType name parameters body
